#!/usr/bin/env python3
"""Placeholder glyph-table generator (replaced by the real one)."""
import sys
with open(sys.argv[2], "w") as out:
    out.write('#include "platform/platform.h"\nnamespace tiltblox { const uint8_t font8x14[256][14] = {}; }\n')
