#!/usr/bin/env python3
"""golden.py - golden replays: long key scripts played through tiltblox-sim whose screenshots,
sound log, written files and output line are pinned by SHA-256 in golden.txt.

  golden.py check [REPLAY...]   run the replays and compare them with the manifest
  golden.py pin [REPLAY...]     run the replays and write their values into the manifest
  golden.py diff [REPLAY...]    run them here and with the program of a reference commit, and
                                write what differs (screenshots side by side, sound log diff)

A replay is tests/golden/NAME.keys: a key script in the runner's own format whose comment lines
may carry settings for the run:

  # golden clock HH:MM:SS.hh      the time of day at the start (default 10:00:00.00)
  # golden shots T T ... end      screenshots of the shown page at these ticks and at the end
  # golden until TICK             stop the run at this tick
  # golden after NAME             run in the folder that replay NAME left behind (its files)
  # golden saved LEVEL SCORE BASE  start with a saved game of these three numbers, written as
                                  the game writes it (a checkpoint a player could have made)

Every run starts in a fresh temporary folder holding only copies of the two pictures, or a copy
of the folder of the replay it comes after.
"""
import argparse
import concurrent.futures
import difflib
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
MANIFEST = os.path.join(HERE, "golden.txt")
PICTURES = ("TILTBLOX.OV0", "TILTBLOX.OV1")
GAME_FILES = ("TILTBLOX.SAV", "TILTBLOX.SCR", "TILTTEMP")
ABSENT = "absent"
RUN_SECONDS = 120  # far more than any replay takes, even under the sanitizers


# ---------------------------------------------------------------- replays

class Replay:
    def __init__(self, name):
        self.name = name
        self.path = os.path.join(HERE, name + ".keys")
        self.clock = "10:00:00.00"
        self.shots = []
        self.until = None
        self.after = None
        self.saved = None
        with open(self.path, encoding="ascii") as script:
            for number, line in enumerate(script, 1):
                fields = line.split()
                if len(fields) < 2 or fields[0] != "#" or fields[1] != "golden":
                    continue
                where = "%s:%d: " % (self.path, number)
                key, values = (fields[2] if len(fields) > 2 else ""), fields[3:]
                wanted = {"shots": "at least one", "saved": "three"}.get(key, "one")
                if not {"at least one": values, "three": len(values) == 3}.get(wanted, len(values) == 1):
                    raise SystemExit(where + "the setting %s wants %s value(s)" % (key, wanted))
                if key == "clock":
                    self.clock = values[0]
                elif key == "shots":
                    for value in values:
                        if value != "end" and not value.isdigit():
                            raise SystemExit(where + "a shot is a tick or end, not " + value)
                        self.shots.append(value)
                elif key == "until":
                    self.until = values[0]
                elif key == "after":
                    self.after = values[0]
                elif key == "saved":
                    if not all(value.isdigit() for value in values):
                        raise SystemExit(where + "a saved game is three whole numbers")
                    self.saved = [int(value) for value in values]
                else:
                    raise SystemExit(where + "unknown setting " + key)

    def items(self):
        """The names of the pinned items, in manifest order."""
        return (["line", "sound"] + ["shot@" + when for when in self.shots] + list(GAME_FILES))


def replayNames():
    return sorted(name[:-5] for name in os.listdir(HERE) if name.endswith(".keys"))


def chain(name):
    """The replay and those it comes after, first run first."""
    replays, seen = [], set()
    while name is not None:
        if name in seen:
            raise SystemExit("golden: replay %s comes after itself" % name)
        seen.add(name)
        replay = Replay(name)
        replays.insert(0, replay)
        name = replay.after
    return replays


def runOne(sim, replay, folder, keep):
    """Runs one replay in folder; copies what it produced into keep; returns its values."""
    if replay.saved:
        with open(os.path.join(folder, "TILTBLOX.SAV"), "wb") as saved:
            saved.write(b"".join(b" %d \r\n" % value for value in replay.saved))
    arguments = [sim, "--clock", replay.clock, "--keys", replay.path,
                 "--sound", os.path.join(keep, "sound.log")]
    for when in replay.shots:
        arguments += ["--shot", "%s:%s" % (when, os.path.join(keep, "shot@%s.png" % when))]
    if replay.until:
        arguments += ["--until", replay.until]
    try:
        done = subprocess.run(arguments, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=RUN_SECONDS)
    except subprocess.TimeoutExpired:
        done = subprocess.CompletedProcess(arguments, -1, b"", b"the run did not end within %d s" % RUN_SECONDS)
    line = done.stdout.decode("ascii", "replace").strip()
    if done.returncode != 0:
        line += " status=%d" % done.returncode
    error = done.stderr.decode("ascii", "replace").strip()
    if error:
        line += " error=" + error.replace("\n", " | ")
    with open(os.path.join(keep, "line.txt"), "w") as out:
        out.write(line + "\n")
    values = {"line": line, "sound": fileHash(os.path.join(keep, "sound.log"))}
    for when in replay.shots:
        values["shot@" + when] = pictureHash(os.path.join(keep, "shot@%s.png" % when))
    for name in GAME_FILES:
        source = os.path.join(folder, name)
        values[name] = fileHash(source)
        target = os.path.join(keep, name)
        if os.path.exists(target):
            os.remove(target)
        if os.path.exists(source):
            shutil.copyfile(source, target)
    return values


def runReplay(sim, pictures, name, out):
    """Runs a replay (after the ones it comes after) and returns its values; its outputs stay
    in out/NAME."""
    folder = tempfile.mkdtemp(prefix="tiltblox-golden-")
    try:
        for picture in PICTURES:
            shutil.copyfile(os.path.join(pictures, picture), os.path.join(folder, picture))
        values = None
        for replay in chain(name):
            keep = os.path.join(out, replay.name)
            if replay.name != name:
                keep = os.path.join(out, name, "before", replay.name)
            shutil.rmtree(keep, ignore_errors=True)
            os.makedirs(keep)
            values = runOne(sim, replay, folder, keep)
        return values
    finally:
        shutil.rmtree(folder, ignore_errors=True)


# ---------------------------------------------------------------- hashes and pictures

def fileHash(path):
    if not os.path.exists(path):
        return ABSENT
    with open(path, "rb") as data:
        return hashlib.sha256(data.read()).hexdigest()


def readPng(path):
    """Decodes an 8-bit palette PNG (as the runner writes them) into (width, height, palette,
    rows of colour indexes)."""
    with open(path, "rb") as data:
        png = data.read()
    if png[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + " is not a PNG file")
    pos, idat, palette, header = 8, b"", b"", None
    while pos + 8 <= len(png):
        size, kind = struct.unpack(">I4s", png[pos:pos + 8])
        body = png[pos + 8:pos + 8 + size]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        pos += 12 + size
    width, height, depth, colourType = header[:4]
    if depth != 8 or colourType != 3 or header[6] != 0:
        raise ValueError(path + ": only 8-bit palette pictures without interlace are read")
    raw = zlib.decompress(idat)
    rows, previous, pos = [], bytes(width), 0
    for _ in range(height):
        kind, line = raw[pos], raw[pos + 1:pos + 1 + width]
        pos += 1 + width
        if kind != 0:
            line = unfilter(kind, bytearray(line), previous)
        rows.append(bytes(line))
        previous = line
    return width, height, palette, rows


def unfilter(kind, line, previous):
    for x in range(len(line)):
        left = line[x - 1] if x else 0
        up = previous[x]
        corner = previous[x - 1] if x else 0
        if kind == 1:
            predicted = left
        elif kind == 2:
            predicted = up
        elif kind == 3:
            predicted = (left + up) // 2
        else:
            p = left + up - corner
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
            predicted = left if pa <= pb and pa <= pc else up if pb <= pc else corner
        line[x] = (line[x] + predicted) & 255
    return line


def channels(palette):
    """Three byte tables that turn colour indexes into red, green and blue values."""
    padded = palette + bytes(768 - len(palette))
    return [bytes(padded[3 * i + c] for i in range(256)) for c in range(3)]


def rgbRows(path):
    width, height, palette, rows = readPng(path)
    red, green, blue = channels(palette)
    out = []
    for row in rows:
        rgb = bytearray(3 * width)
        rgb[0::3], rgb[1::3], rgb[2::3] = row.translate(red), row.translate(green), row.translate(blue)
        out.append(bytes(rgb))
    return width, height, out


def pictureHash(path):
    """The hash of what the picture shows (its size and the colour of every pixel), so that a
    change in how the PNG file is packed does not count as a change of the screen."""
    if not os.path.exists(path):
        return ABSENT
    width, height, palette, rows = readPng(path)
    tables = channels(palette)
    digest = hashlib.sha256(b"%dx%d\n" % (width, height))
    for row in rows:
        for table in tables:
            digest.update(row.translate(table))
    return digest.hexdigest()


def writePng(path, width, height, rows):
    """Writes 8-bit RGB rows as a PNG file."""
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    raw = b"".join(b"\0" + row for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def sideBySide(expected, got, target):
    """Writes the expected picture, the new one and a third showing where they differ (the
    differing pixels in magenta over a dimmed copy of the new picture)."""
    w1, h1, rows1 = rgbRows(expected)
    w2, h2, rows2 = rgbRows(got)
    width, height, gap = max(w1, w2), max(h1, h2), 8
    blank = b"\x40\x40\x40"
    out = []
    changed = 0
    for y in range(height):
        a = rows1[y] if y < h1 else b""
        b = rows2[y] if y < h2 else b""
        a += blank * (width - len(a) // 3)
        b += blank * (width - len(b) // 3)
        mark = bytearray()
        for x in range(width):
            pa, pb = a[3 * x:3 * x + 3], b[3 * x:3 * x + 3]
            if pa != pb:
                changed += 1
                mark += b"\xff\x00\xff"
            else:
                mark += bytes(c // 4 for c in pb)
        out.append(a + blank * gap + b + blank * gap + bytes(mark))
    writePng(target, 3 * width + 2 * gap, height, out)
    return changed


# ---------------------------------------------------------------- the manifest

def readManifest():
    pinned = {}
    if not os.path.exists(MANIFEST):
        return pinned
    with open(MANIFEST, encoding="ascii") as manifest:
        for line in manifest:
            if not line.strip() or line.startswith("#"):
                continue
            name, item, value = line.rstrip("\n").split(" ", 2)
            pinned.setdefault(name, {})[item] = value
    return pinned


def writeManifest(pinned):
    lines = ["# Golden replays: what each replay of tests/golden/*.keys shows, plays and writes.",
             "# REPLAY ITEM VALUE: the runner's output line, or the SHA-256 of the sound log, of the",
             "# screen at a tick (its size and pixel colours) or of a file the game left; absent",
             "# when there is none. Written by scripts/golden pin; checked by ctest (golden.*)."]
    for name in sorted(pinned):
        replay = Replay(name)
        for item in replay.items():
            lines.append("%s %s %s" % (name, item, pinned[name][item]))
    with open(MANIFEST, "w", encoding="ascii") as manifest:
        manifest.write("\n".join(lines) + "\n")


# ---------------------------------------------------------------- commands

def differences(replay, expected, got):
    return [(item, expected.get(item, "(not pinned)"), got[item])
            for item in replay.items() if expected.get(item) != got[item]]


def runAll(sim, pictures, names, out):
    """Runs the replays side by side; returns their values by name."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        futures = {name: pool.submit(runReplay, sim, pictures, name, out) for name in names}
        return {name: future.result() for name, future in futures.items()}


def check(arguments):
    pinned = readManifest()
    failed = 0
    names = arguments.replays or replayNames()
    results = runAll(arguments.sim, arguments.pictures, names, arguments.out)
    for name in names:
        got = results[name]
        replay = Replay(name)
        changed = differences(replay, pinned.get(name, {}), got)
        if not changed:
            print("golden replay %s: all %d items as pinned" % (name, len(replay.items())))
            continue
        failed += 1
        print("golden replay %s: %d of %d items differ from tests/golden/golden.txt"
              % (name, len(changed), len(replay.items())))
        for item, before, now in changed:
            print("  %-14s expected %s" % (item, before))
            print("  %-14s      got %s" % ("", now))
        print("  the new outputs are in %s" % os.path.join(arguments.out, name))
        print("  to see what changed: scripts/golden diff %s" % name)
        print("  after an intended change: scripts/golden pin %s" % name)
    return 1 if failed else 0


def pin(arguments):
    before = readManifest()
    names = arguments.replays or replayNames()
    pinned = dict(before) if arguments.replays else {}
    results = runAll(arguments.sim, arguments.pictures, names, arguments.out)
    for name in names:
        got = results[name]
        replay = Replay(name)
        for item, old, now in differences(replay, before.get(name, {}), got):
            print("%s %s: %s -> %s" % (name, item, old, now))
        if got["line"].find(" status=") >= 0 or got["line"].find(" error=") >= 0:
            print("golden: %s: the run failed: %s" % (name, got["line"]))
            return 1
        missing = [item for item in replay.items() if item.startswith("shot@") and got[item] == ABSENT]
        if missing:
            print("golden: %s: no screenshot for %s (the run ended before)" % (name, " ".join(missing)))
            return 1
        pinned[name] = got
    writeManifest(pinned)
    print("pinned %s in %s" % (" ".join(names), MANIFEST))
    return 0


def diff(arguments):
    if not arguments.reference_sim:
        raise SystemExit("golden diff needs --reference-sim and --reference-pictures")
    pinned = readManifest()
    newOut = os.path.join(arguments.out, "new")
    oldOut = os.path.join(arguments.out, "reference")
    report = []
    names = arguments.replays or replayNames()
    news = runAll(arguments.sim, arguments.pictures, names, newOut)
    olds = runAll(arguments.reference_sim, arguments.reference_pictures, names, oldOut)
    for name in names:
        replay = Replay(name)
        got, before = news[name], olds[name]
        expected = pinned.get(name, {})
        stale = [item for item in replay.items() if expected.get(item) != before[item]]
        changed = [item for item in replay.items() if before[item] != got[item]]
        report.append("replay %s: %s" % (name, "unchanged" if not changed else
                                         "%d of %d items changed" % (len(changed), len(replay.items()))))
        if stale:
            report.append("  (the reference does not give the pinned values of: %s)" % " ".join(stale))
        here, there = os.path.join(newOut, name), os.path.join(oldOut, name)
        for item in changed:
            if item == "line":
                report.append("  line: %s -> %s" % (before[item], got[item]))
            elif item == "sound":
                target = os.path.join(here, "sound.diff")
                with open(os.path.join(there, "sound.log")) as a, open(os.path.join(here, "sound.log")) as b:
                    lines = list(difflib.unified_diff(a.readlines(), b.readlines(), "reference/sound.log",
                                                      "new/sound.log", n=2))
                with open(target, "w") as out:
                    out.writelines(lines)
                first = next((l for l in lines if l.startswith("@@")), "").strip()
                report.append("  sound: first difference %s, whole diff in %s" % (first, target))
            elif item.startswith("shot@"):
                a, b = os.path.join(there, item + ".png"), os.path.join(here, item + ".png")
                if os.path.exists(a) and os.path.exists(b):
                    target = os.path.join(here, item + ".diff.png")
                    pixels = sideBySide(a, b, target)
                    report.append("  %s: %d pixels differ; reference | new | difference in %s"
                                  % (item, pixels, target))
                else:
                    report.append("  %s: %s -> %s" % (item, before[item], got[item]))
            else:
                a, b = os.path.join(there, item), os.path.join(here, item)
                show = lambda path: repr(open(path, "rb").read()) if os.path.exists(path) else ABSENT
                report.append("  %s: %s -> %s" % (item, show(a), show(b)))
    print("\n".join(report))
    print("new outputs in %s, the reference's in %s" % (newOut, oldOut))
    return 0


def main():
    parser = argparse.ArgumentParser(description="golden replays of tiltblox-sim")
    parser.add_argument("command", choices=("check", "pin", "diff"))
    parser.add_argument("replays", nargs="*")
    parser.add_argument("--sim", required=True, help="the tiltblox-sim to run")
    parser.add_argument("--pictures", required=True, help="the folder of the generated pictures")
    parser.add_argument("--out", required=True, help="where the outputs of the runs are left")
    parser.add_argument("--reference-sim", help="diff: the tiltblox-sim of the reference")
    parser.add_argument("--reference-pictures", help="diff: the reference's pictures")
    arguments = parser.parse_args()
    for option in ("sim", "pictures", "out", "reference_sim", "reference_pictures"):
        if getattr(arguments, option):
            setattr(arguments, option, os.path.abspath(getattr(arguments, option)))
    known = replayNames()
    for name in arguments.replays:
        if name not in known:
            raise SystemExit("golden: no replay %s (there are: %s)" % (name, " ".join(known)))
    return {"check": check, "pin": pin, "diff": diff}[arguments.command](arguments)


if __name__ == "__main__":
    sys.exit(main())
