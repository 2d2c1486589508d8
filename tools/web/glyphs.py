#!/usr/bin/env python3
"""Writes the characters the game can show, for cutting the fonts of the web build.

Usage: glyphs.py OUT FILE...   Printable ASCII (numbers, names and messages built at run time)
and every other character that occurs in the given sources and content files.
"""
import re
import sys


def main(argv):
    if len(argv) < 2:
        print("usage: glyphs.py OUT FILE...", file=sys.stderr)
        return 2
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for path in argv[2:]:
        try:
            with open(path, encoding="utf-8") as f:
                text = f.read()
        except (OSError, UnicodeDecodeError) as e:
            print(f"glyphs.py: {path}: {e}", file=sys.stderr)
            return 2
        # Characters written as escapes in C++ strings count as well.
        text += "".join(chr(int(h, 16)) for h in re.findall(r"\\u([0-9A-Fa-f]{4})", text))
        chars.update(c for c in text if ord(c) > 0x7F and (c.isprintable() or c == "\u00a0"))
    with open(argv[1], "w", encoding="utf-8") as f:
        f.write("".join(sorted(chars)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
