#!/usr/bin/env python3
"""Builds the 8 x 14 glyph table of the PC character set from a console font.

Usage: fontgen.py FONT.psf[.gz] OUT.cpp

Reads a PSF1 or PSF2 font with a Unicode table, finds the glyph for each of the 256
codes of code page 437 and writes `font8x14[256][14]`, one byte per glyph row, the
leftmost pixel in the top bit. Glyphs the font does not have are drawn from a close
relative when there is one, else left blank. The output depends only on the font.

Provenance of the glyphs: the build reads Lat15-VGA14.psf.gz from Debian's package
console-setup-linux (source package console-setup), installed as
/usr/share/consolefonts/Lat15-VGA14.psf.gz. Its copyright file,
/usr/share/doc/console-setup-linux/copyright, states: "All console fonts are public
domain by nature." The generated table is therefore public domain as well; see NOTICE.
"""
import gzip
import sys

GLYPH_HEIGHT = 14

# The graphic symbols the PC shows for the control codes 1..31 and 127.
CONTROL_SYMBOLS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
DELETE_SYMBOL = "⌂"

# Stand-ins for characters a Latin console font may lack.
FALLBACKS = {
    "☺": "☻", "◘": "█", "◙": "█", "○": "◦", "►": "▶", "◄": "◀", "▬": "▮",
    "↨": "↕", "∟": "└", "▲": "▴", "▼": "▾", "⌂": "△", "•": "·",
    "│": "|", "─": "-", "ƒ": "f", "ⁿ": "n", "∙": "·", "√": "v", "₧": "P",
    "⌐": "¬", "ε": "€", "∩": "n", "≡": "=", "≥": ">", "≤": "<", "≈": "~",
    "Σ": "E", "σ": "o", "µ": "μ", "τ": "t", "Φ": "Ø", "Θ": "O", "Ω": "O",
    "δ": "d", "∞": "8", "φ": "ø", "α": "a", "ß": "β", "Γ": "r", "π": "n",
    "⌠": "|", "⌡": "|", "÷": ":", "°": "o", "²": "2", "■": "█",
}


# Block elements are plain geometry and can be drawn when the font lacks them.
SYNTHESISED = {
    "▀": [0xFF] * 7 + [0x00] * 7,
    "▄": [0x00] * 7 + [0xFF] * 7,
    "▌": [0xF0] * GLYPH_HEIGHT,
    "▐": [0x0F] * GLYPH_HEIGHT,
    "▓": [0xDD, 0x77] * (GLYPH_HEIGHT // 2),
}


def cp437_char(code):
    if code == 0:
        return None
    if code < 32:
        return CONTROL_SYMBOLS[code - 1]
    if code == 127:
        return DELETE_SYMBOL
    return bytes([code]).decode("cp437")


def read_psf(data):
    """Returns (glyphs, height, width, {code point: glyph index})."""
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 0x01 else 256
        offset = 4
        glyphs = [data[offset + i * height: offset + (i + 1) * height] for i in range(count)]
        table = {}
        if mode & 0x06:
            pos = offset + count * height
            index = 0
            in_sequence = False
            while index < count and pos + 1 < len(data):
                value = data[pos] | (data[pos + 1] << 8)
                pos += 2
                if value == 0xFFFF:
                    index += 1
                    in_sequence = False
                elif value == 0xFFFE:
                    in_sequence = True
                elif not in_sequence:
                    table.setdefault(value, index)
        return glyphs, height, 8, table
    if data[:4] == b"\x72\xb5\x4a\x86":
        def word(i):
            return int.from_bytes(data[i:i + 4], "little")
        header_size, flags, count, size, height, width = (word(8), word(12), word(16), word(20),
                                                          word(24), word(28))
        glyphs = [data[header_size + i * size: header_size + (i + 1) * size] for i in range(count)]
        table = {}
        if flags & 0x01:
            pos = header_size + count * size
            index = 0
            while index < count and pos < len(data):
                end = pos
                while end < len(data) and data[end] != 0xFF:
                    end += 1
                entry = data[pos:end]
                singles = entry.split(b"\xfe")[0]
                for ch in singles.decode("utf-8", errors="ignore"):
                    table.setdefault(ord(ch), index)
                pos = end + 1
                index += 1
        return glyphs, height, width, table
    raise SystemExit("fontgen: not a PSF font")


def glyph_rows(glyph, height, width):
    """The glyph as 14 rows of 8 pixels, centred vertically, cut to the leftmost 8 columns."""
    row_bytes = (width + 7) // 8
    rows = [glyph[r * row_bytes] for r in range(height)]
    if height > GLYPH_HEIGHT:
        top = (height - GLYPH_HEIGHT) // 2
        rows = rows[top:top + GLYPH_HEIGHT]
    elif height < GLYPH_HEIGHT:
        top = (GLYPH_HEIGHT - height) // 2
        rows = [0] * top + rows + [0] * (GLYPH_HEIGHT - height - top)
    return rows


def build_table(glyphs, height, width, table):
    result = []
    missing = []
    for code in range(256):
        ch = cp437_char(code)
        rows = [0] * GLYPH_HEIGHT
        if ch is not None:
            index = table.get(ord(ch))
            if index is None and ch in FALLBACKS:
                index = table.get(ord(FALLBACKS[ch]))
            if index is None and ch in SYNTHESISED:
                rows = list(SYNTHESISED[ch])
            elif index is None:
                missing.append(code)
            else:
                rows = glyph_rows(glyphs[index], height, width)
        result.append(rows)
    return result, missing


def write_source(path, rows_by_code, font_name):
    lines = [
        "// font8x14.cpp - the 8 x 14 glyphs of the PC character set (generated by fontgen.py"
        " from " + font_name + ").",
        '#include "platform/platform.h"',
        "",
        "namespace tiltblox {",
        "",
        "const uint8_t font8x14[256][14] = {",
    ]
    for code, rows in enumerate(rows_by_code):
        body = ", ".join("0x%02X" % r for r in rows)
        lines.append("    {%s},  // 0x%02X" % (body, code))
    lines += ["};", "", "}  // namespace tiltblox", ""]
    with open(path, "w", newline="\n") as out:
        out.write("\n".join(lines))


def main():
    verbose = "--verbose" in sys.argv[1:]
    paths = [a for a in sys.argv[1:] if a != "--verbose"]
    if len(paths) != 2:
        raise SystemExit("usage: fontgen.py [--verbose] FONT.psf[.gz] OUT.cpp")
    font_path, out_path = paths
    with open(font_path, "rb") as f:
        data = f.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    glyphs, height, width, table = read_psf(data)
    rows_by_code, missing = build_table(glyphs, height, width, table)
    if missing and verbose:
        print("fontgen: no glyph for", " ".join("%02X" % c for c in missing))
    write_source(out_path, rows_by_code, font_path.rsplit("/", 1)[-1])


if __name__ == "__main__":
    main()
