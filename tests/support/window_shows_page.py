#!/usr/bin/env python3
# window_shows_page.py - usage: window_shows_page.py WINDOW.ppm PAGE.ppm [BEFORE.ppm]
# With BEFORE (the page a step started from), only what the step drew is compared: the page
# pixels that differ from BEFORE.
# Whether a screenshot of the game window shows the page of the reference picture: the page
# fills the largest 4:3 area in the middle of the window; each game pixel is read at its
# middle there.
import sys

def ppm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    assert fields[0] == b"P6" and fields[3] == b"255", "not a P6 picture"
    return int(fields[1]), int(fields[2]), data[at + 1:]

w, h, window = ppm(sys.argv[1])
pw, ph, page = ppm(sys.argv[2])
before = ppm(sys.argv[3])[2] if len(sys.argv) > 3 else None
if w * 3 > h * 4:
    ah, aw = h, (h * 4 + 1) // 3
else:
    aw, ah = w, (w * 3 + 2) // 4
ax, ay = (w - aw) // 2, (h - ah) // 2
differ = 0
compared = 0
for y in range(ph):
    wy = ay + int((y + 0.5) * ah / ph)
    for x in range(pw):
        wx = ax + int((x + 0.5) * aw / pw)
        a = window[(wy * w + wx) * 3:(wy * w + wx) * 3 + 3]
        b = page[(y * pw + x) * 3:(y * pw + x) * 3 + 3]
        if before is not None and before[(y * pw + x) * 3:(y * pw + x) * 3 + 3] == b:
            continue
        compared += 1
        if any(abs(p - q) > 8 for p, q in zip(a, b)):
            differ += 1
print(f"window {w} x {h}: {differ} of {compared} page pixels differ")
sys.exit(0 if differ == 0 and compared > 0 else 1)
