#!/usr/bin/env python3
# makecorpus.py - writes the seed inputs of the fuzz targets into fuzz/corpus/: small valid
# and damaged pictures, saved games, score boards and key scripts.
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "fuzz", "corpus")
BOARD_KEY = b"Tb7kWq2X"  # the board file's field scramble key


def put(folder, name, data):
    path = os.path.join(OUT, folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- pictures

def header(planes=4, line=80, first=0x0A, page=0, x=0, y=0):
    h = bytearray(128)
    h[0] = first
    h[1], h[2], h[3] = 5, 1, 1
    h[65] = planes & 0xFF
    h[66] = line & 0xFF
    h[67] = (line >> 8) & 0xFF
    # Bytes the loader does not read; the fuzz entry takes the page and position from them.
    h[68] = page
    h[70] = x // 5 & 0xFF if x >= 0 else (256 + (x // 5)) & 0xFF
    h[71] = x % 5
    h[72] = (y // 3) & 0xFF
    return bytes(h)


def runs(value, count):
    """count data bytes of one value as runs of up to 63."""
    out = bytearray()
    while count > 0:
        n = min(63, count)
        out += bytes([0xC0 | n, value])
        count -= n
    return bytes(out)


def singles(values):
    out = bytearray()
    for v in values:
        out += bytes([0xC1, v]) if v >= 0xC0 else bytes([v])
    return bytes(out)


def pictures():
    page_bytes = 350 * 4 * 80
    stripes = bytearray()
    for row in range(350):
        for plane in range(4):
            stripes += runs((row * 4 + plane) * 37 & 0xBF, 80)
    valid = header() + bytes(stripes)
    put("picture", "valid-stripes.pcx", valid)
    put("picture", "empty.pcx", b"")
    put("picture", "first-byte-only.pcx", b"\x0a")
    put("picture", "header-64-bytes.pcx", header()[:64])
    put("picture", "header-127-bytes.pcx", header()[:127])
    put("picture", "header-only.pcx", header())
    put("picture", "wrong-first-byte.pcx", header(first=0x0B) + runs(0xFF, 200))
    put("picture", "wrong-first-byte-zero.pcx", header(first=0x00) + runs(0xFF, 200))
    for planes in (0, 1, 3, 255):
        put("picture", "planes-%d.pcx" % planes, header(planes=planes) + runs(0x5A, 1000))
    for line in (0, 1, 79, 81, 65535):
        put("picture", "line-bytes-%d.pcx" % line, header(line=line) + runs(0xA5, 700) + singles(range(0, 250, 3)))
    # A run of 5 bytes crossing the end of a plane line, then one crossing the end of plane 3.
    put("picture", "run-across-plane-line.pcx", header() + runs(0x00, 78) + bytes([0xC5, 0xFF]))
    put("picture", "run-across-row.pcx", header() + runs(0x11, 317) + bytes([0xC6, 0xF0]) + runs(0x22, 10))
    put("picture", "single-run-c5.pcx", header() + bytes([0xC5, 0xFF]))
    # Runs through the last row and on past the bottom of the page.
    put("picture", "run-across-last-row.pcx", header() + runs(0x3C, page_bytes - 20) + bytes([0xFF, 0x81]) + runs(0x7E, 500))
    put("picture", "marker-c0.pcx", header() + bytes([0xC0, 0x55]) + singles([1, 2, 3]) + bytes([0xC0, 0xC0, 0xC3, 0x0F]))
    put("picture", "ends-after-marker.pcx", header() + runs(0x99, 100) + bytes([0xC7]))
    put("picture", "ends-after-marker-c0.pcx", header() + bytes([0xC0]))
    put("picture", "data-bytes-above-c0.pcx", header() + singles([0xC0, 0xC5, 0xFF, 0xFE, 0x3F, 0x00]))
    put("picture", "trailing-junk.pcx", valid + bytes(range(256)) * 4)
    put("picture", "odd-column.pcx", header(x=3) + runs(0xF0, 2000))
    put("picture", "left-of-page.pcx", header(x=-45) + runs(0xCC, 2000))
    put("picture", "right-of-page.pcx", header(x=600, y=30) + runs(0x33, 2000))
    put("picture", "above-page.pcx", header(y=-60) + runs(0x69, 40000))
    put("picture", "near-bottom.pcx", header(y=345, page=1) + runs(0x96, 4000))
    put("picture", "title-page.pcx", header(page=1) + bytes(stripes[:4000]))
    put("picture", "wide-line-on-page-1.pcx", header(line=300, page=1) + runs(0xE7, 5000))


# ---------------------------------------------------------------- saved games

def saved_games():
    cases = {
        "level-4.sav": b" 4 \r\n 2730 \r\n 0 \r\n",
        "level-1.sav": b" 1 \r\n 600 \r\n 0 \r\n",
        "bonus-base.sav": b" 12 \r\n 15730 \r\n 15000 \r\n",
        "highest-level.sav": b" 9999 \r\n 999999999999999 \r\n 5000 \r\n",
        "zeros.sav": b" 0 \r\n 0 \r\n 0 \r\n",
        "line-feeds-only.sav": b" 4 \n 2730 \n 0 \n",
        "no-last-line-end.sav": b" 4 \r\n 2730 \r\n 0 ",
        "two-lines.sav": b" 4 \r\n 2730 \r\n",
        "one-line.sav": b" 4 \r\n",
        "empty.sav": b"",
        "negative.sav": b"-4 \r\n-2730 \r\n 0 \r\n",
        "decimal-point.sav": b" 4.5 \r\n 2730.25 \r\n 0 \r\n",
        "letters.sav": b" four \r\n score \r\n 0 \r\n",
        "leading-zeros.sav": b" 0004 \r\n 02730 \r\n 00 \r\n",
        "sixteen-digits.sav": b" 4 \r\n 1234567890123456 \r\n 0 \r\n",
        "level-10000.sav": b" 10000 \r\n 2730 \r\n 0 \r\n",
        "bonus-base-2500.sav": b" 4 \r\n 2730 \r\n 2500 \r\n",
        "fourth-line.sav": b" 4 \r\n 2730 \r\n 0 \r\n 99 \r\n",
        "many-blanks.sav": b"     4      \r\n  2730   \r\n   0\r\n",
        "no-blanks.sav": b"4\r\n2730\r\n0\r\n",
        "nul-bytes.sav": b" 4\x00 \r\n 27\x0030 \r\n 0 \r\n",
        "comma.sav": b" 4, 5 \r\n 2730 \r\n 0 \r\n",
        "tab.sav": b"\t4 \r\n 2730 \r\n 0 \r\n",
        "long-line.sav": b" 4 \r\n " + b"9" * 5000 + b" \r\n 0 \r\n",
        "binary.sav": bytes(range(256)),
        "carriage-returns.sav": b" 4 \r\r\n 2730 \r\r\n 0 \r\r\n",
    }
    for name, data in cases.items():
        put("savedgame", name, data)


# ---------------------------------------------------------------- score boards

def scramble(text):
    data = text.encode("latin-1") if isinstance(text, str) else text
    return bytes(b ^ BOARD_KEY[i % 8] ^ 128 for i, b in enumerate(data))


def board(entries, header_fields=("1", "5", "3", "0"), end=b"\r\n"):
    lines = [b",".join(scramble(f) for f in header_fields)]
    for entry in entries:
        lines.append(b",".join(scramble(f) for f in entry))
    return end.join(lines) + end


def score_boards():
    default = [("___", "0", "0")] * 5
    full = [("ABC", " 9", "12000"), ("xy ", "7", "9000"), ("Q  ", "5", "5000"), ("???", " 3", "2000"), ("___", "0", "0")]
    cases = {
        "new.scr": board(default),
        "full.scr": board(full),
        "ties.scr": board([("AAA", "4", "100"), ("BBB", "3", "50"), ("CCC", "3", "50"), ("DDD", "2", "30"), ("EEE", "1", "30")]),
        "high-scores.scr": board([("ZZZ", "99", "9999999999999999")] * 5),
        "long-scores-damaged-entry.scr": board([("ZZZ", "99", "9999999999999999")] * 4 + [("ZZZ", "99")]),
        "other-header.scr": board(full, header_fields=("7", "1", "2", "3")),
        "line-feeds-only.scr": board(full, end=b"\n"),
        "missing-entry.scr": board(full[:3]),
        "header-only.scr": board([]),
        "no-header.scr": board(full, header_fields=()),
        "entry-without-score.scr": board(full[:2] + [("QQQ", "5")] + full[3:]),
        "entry-with-four-fields.scr": board(full[:2] + [("QQQ", "5", "10", "99")] + full[3:]),
        "seven-lines.scr": board(full + [("NEW", "8", "99999")]),
        "not-scrambled.scr": b"1,5,3,0\r\nABC,9,12000\r\nxy ,7,9000\r\nQ  ,5,5000\r\n???,3,2000\r\n___,0,0\r\n",
        "seventeen-digits.scr": board([("ABC", "9", "12345678901234567")] + full[1:]),
        "letters-in-score.scr": board([("ABC", "9", "12e45")] + full[1:]),
        "four-initials.scr": board([("ABCD", "9", "12000")] + full[1:]),
        "blank-inside-initials.scr": board([("A B", "9", "12000")] + full[1:]),
        "empty-fields.scr": board([("", "", "")] + full[1:]),
        "level-with-blanks.scr": board([("ABC", "  9  ", "12000")] + full[1:]),
        "six-digit-level.scr": board([("ABC", "123456", "12000")] + full[1:]),
        "empty.scr": b"",
        "binary.scr": bytes(range(256)) * 2,
        "cut-short.scr": board(full)[:57],
        "quote-and-comma.scr": board([("A\"C", "9", "1,2")] + full[1:]),
        "nul-bytes.scr": board([("A\x00C", "9\x00", "12\x0000")] + full[1:]),
    }
    for name, data in cases.items():
        # The fuzz entry shows the board during play for an even length and after a game
        # with a new entry for an odd one; every case is stored both ways.
        put("scoreboard", name, data)
        put("scoreboard", name.replace(".scr", "-other-mode.scr"), data + b" ")


# ---------------------------------------------------------------- key scripts

def key_scripts():
    cases = {
        "every-form.keys": b"# a comment\n\n0 space\n+18 left\nwait y\n40 right\n+0 enter\nwait kp5\n",
        "every-named-key.keys": b"".join(b"wait " + n + b"\n" for n in
                                        [b"left", b"right", b"up", b"down", b"space", b"enter", b"escape",
                                         b"backspace", b"kp4", b"kp5", b"kp6"]),
        "printable.keys": b"".join(b"+1 " + bytes([c]) + b"\n" for c in range(33, 127)),
        "crlf.keys": b"wait l\r\n+5 d\r\n",
        "tabs.keys": b"\twait\t\tq\t\n+3\ty\n",
        "no-final-line-end.keys": b"wait y",
        "twelve-digits.keys": b"999999999999 n\n+999999999999 y\n",
        "thirteen-digits.keys": b"1000000000000 n\n",
        "plus-alone.keys": b"+ y\n",
        "plus-plus.keys": b"++5 y\n",
        "negative.keys": b"-5 y\n",
        "unknown-key.keys": b"wait shift\n",
        "three-fields.keys": b"wait y n\n",
        "one-field.keys": b"wait\n",
        "empty.keys": b"",
        "only-comments.keys": b"# nothing\n#wait y\n   # indented\n",
        "blank-key.keys": b"wait  \n",
        "control-character.keys": b"wait \x01\n",
        "high-byte.keys": b"wait \xe9\n+1 \xff\n",
        "nul-bytes.keys": b"wait \x00\n\x00 y\n",
        "case-of-names.keys": b"wait Space\nwait ENTER\n",
        "error-on-line-3.keys": b"wait y\n+1 n\nbogus line here\n",
        "long-line.keys": b"wait " + b"x" * 3000 + b"\n",
        "many-keys.keys": b"+1 left\n+1 right\n" * 400,
    }
    for name, data in cases.items():
        put("keyscript", name, data)


def main():
    pictures()
    saved_games()
    score_boards()
    key_scripts()
    return 0


if __name__ == "__main__":
    sys.exit(main())
