#!/usr/bin/env python3
# tones_heard.py - usage: tones_heard.py SOUND.raw RATE SOUND_LOG
# Whether the sound a game played (raw 32-bit float samples, mono, at RATE a second, as SDL's
# disk driver writes them) holds the tunes of the headless game's sound log: every note of 21
# units (an L32 note, 52.5 ms) of the log, in order, at its frequency to within a small part
# of a sample's length. Says what it heard; the status is 0 when all of them are
# there (more notes after them do not matter).
import struct
import sys

raw, rate, log = sys.argv[1], int(sys.argv[2]), sys.argv[3]

# The notes of the log, as the browser's audio test picks them: a note that follows a silence
# shorter than 3 units (7.5 ms) runs into the note before it and is passed over.
entries = [line.split() for line in open(log, encoding="latin-1") if line.strip()]
logged = []
for i, (_, kind, frequency, units) in enumerate(entries):
    if kind != "tone" or units != "21":
        continue
    if i > 0 and entries[i - 1][1] == "silence" and int(entries[i - 1][3]) < 3:
        continue
    logged.append(int(frequency))

data = open(raw, "rb").read()
samples = struct.unpack("<%df" % (len(data) // 4), data[: len(data) // 4 * 4])

# Loud stretches, a millisecond at a time: a tone ends once its level has stayed down for
# longer than a millisecond.
block = max(1, rate // 1000)
loud = [max(map(abs, samples[at:at + block])) > 0.05 for at in range(0, len(samples), block)]
stretches, start, quiet = [], -1, 0
for b, up in enumerate(loud):
    if up and start < 0:
        start = b
    if up:
        quiet = 0
    elif start >= 0:
        quiet += 1
        if quiet > 1:
            stretches.append((start * block, (b - quiet + 1) * block))
            start = -1


def frequency_of(first, last):
    # The median period between upward zero crossings: one late buffer does not move it.
    crossings = []
    for i in range(first + 1, min(last, len(samples))):
        a, b = samples[i - 1], samples[i]
        if a < 0 < b:
            crossings.append(i - 1 + a / (a - b))
    periods = sorted(b - a for a, b in zip(crossings, crossings[1:]))
    return rate / periods[len(periods) // 2] if periods else 0.0


heard = [frequency_of(a, b) for a, b in stretches if 0.04 < (b - a) / rate < 0.07]
matched = 0
for want, got in zip(logged, heard):
    if abs(got - want) > want * 0.002:
        break
    matched += 1
print("heard %s Hz for the logged %s" % ([round(f, 1) for f in heard[:len(logged) + 2]], logged))
sys.exit(0 if logged and matched == len(logged) else 1)
