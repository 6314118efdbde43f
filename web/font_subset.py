#!/usr/bin/python3
"""The interface font of the browser build, cut down to the characters the game draws.

The characters are every one in the string literals of the game's sources (its labels,
names, notices and number formats) and printable ASCII (digits and whatever a player
types); characters the font lacks are left out. The glyphs, their metrics and the font's
vertical metrics stay as they are, so each drawn text looks exactly as with the whole font.

    font_subset.py --font FULL.ttf --out SUBSET.ttf [--list CHARS.txt]
                   [--fallback CJK.ttc --fallback-out CJK_SUBSET.ttf] SOURCE...

--list writes the kept code points, one hexadecimal number per line. --fallback cuts the
second font (the one the game draws characters from that the first lacks: the rate
dialog's Chinese text) down to those characters the same way.
"""
import argparse
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# A C++ string literal with an optional encoding prefix; raw strings are separate.
LITERAL = re.compile(r'(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"')
RAW = re.compile(r'(?:u8|u|U|L)?R"([^(\s]*)\((.*?)\)\1"', re.S)
ESCAPE = re.compile(r'\\(x[0-9A-Fa-f]+|u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}|[0-7]{1,3}|.)')
SIMPLE = {'n': '\n', 't': '\t', 'r': '\r', '0': '\0', '\\': '\\', '"': '"', "'": "'", '?': '?', 'a': '\a',
          'b': '\b', 'f': '\f', 'v': '\v'}


def decode(body):
    """The characters of a literal's body: escapes resolved, \\x bytes read as UTF-8."""
    out = bytearray()
    pos = 0
    for m in ESCAPE.finditer(body):
        out += body[pos:m.start()].encode('utf-8')
        e = m.group(1)
        if e[0] == 'x':
            out.append(int(e[1:], 16) & 0xFF)
        elif e[0] in 'uU' and len(e) > 1:
            out += chr(int(e[1:], 16)).encode('utf-8')
        elif e[0] in '01234567':
            out.append(int(e, 8) & 0xFF)
        else:
            out += SIMPLE.get(e, e).encode('utf-8')
        pos = m.end()
    out += body[pos:].encode('utf-8')
    return out.decode('utf-8', errors='ignore')


def strip_comments(text):
    # Comments go, literals stay (a "//" inside a string is no comment).
    return re.sub(r'//[^\n]*|/\*.*?\*/|"(?:[^"\\\n]|\\.)*"', lambda m: m.group(0) if m.group(0)[0] == '"' else ' ',
                  text, flags=re.S)


def characters(sources):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for path in sources:
        with open(path, encoding='utf-8') as f:
            text = strip_comments(f.read())
        for m in RAW.finditer(text):
            chars.update(m.group(2))
        for m in LITERAL.finditer(RAW.sub('""', text)):
            chars.update(decode(m.group(1)))
    return {c for c in chars if ord(c) >= 0x20}


def cut(path, codepoints, out):
    """Writes the font at `path` (the first of a collection) with only `codepoints`."""
    font = TTFont(path, fontNumber=0)
    options = subset.Options()
    # The game's rasteriser reads outlines, metrics and the character map only.
    options.hinting = False
    options.layout_features = []
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6]
    options.notdef_outline = True
    options.recalc_bounds = False  # the font's own bounds: the same line height as the whole font
    sub = subset.Subsetter(options)
    sub.populate(unicodes=codepoints)
    sub.subset(font)
    font.save(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--font', required=True)
    ap.add_argument('--out', required=True)
    ap.add_argument('--list')
    ap.add_argument('--fallback')
    ap.add_argument('--fallback-out')
    ap.add_argument('sources', nargs='+')
    args = ap.parse_args()
    wanted = characters(args.sources)
    cmap = TTFont(args.font).getBestCmap()
    kept = sorted(ord(c) for c in wanted if ord(c) in cmap)
    cut(args.font, kept, args.out)
    missing = sorted(ord(c) for c in wanted if ord(c) not in cmap)
    if args.fallback and args.fallback_out:
        cmap2 = TTFont(args.fallback, fontNumber=0).getBestCmap()
        second = [c for c in missing if c in cmap2]
        cut(args.fallback, second, args.fallback_out)
        kept = sorted(kept + second)
        missing = [c for c in missing if c not in cmap2]
    if args.list:
        with open(args.list, 'w') as f:
            f.writelines(f'{c:04X}\n' for c in kept)
    print(f'font subset: {len(kept)} characters kept'
          + (f', {len(missing)} the font lacks ({" ".join(f"U+{c:04X}" for c in missing[:8])})' if missing else ''),
          file=sys.stderr)


if __name__ == '__main__':
    main()
