#!/usr/bin/python3
"""The page's font: a monospaced TrueType font cut to the glyphs the program
can show, renamed, as WOFF2, with its license beside it.

  cut-font.py FONT LICENSE CODE_POINTS OUT_FONT OUT_LICENSE

CODE_POINTS holds one hexadecimal code point a line. Every one of them must be
in FONT: a glyph the font lacks would show in another font. The same inputs
give the same bytes on every run: no time stamp is renewed (the font keeps its
own), and WOFF2's compression has no state of its own.

The font's license lets a modified font be shipped only under a name without
"Bitstream" or "Vera"; the cut is named "Sweet Mono" (nor does it carry the
name of the font family it was cut from), its copyright and license notices
are kept as they are.
"""

import sys

from fontTools import subset
from fontTools.ttLib import TTFont

FAMILY = "Sweet Mono"
POSTSCRIPT_NAME = "SweetMono"
# Windows' English names, the only ones the cut keeps.
WINDOWS_ENGLISH = (3, 1, 0x409)


def read_code_points(path):
    with open(path, encoding="ascii") as lines:
        return sorted({int(line, 16) for line in lines if line.strip()})


def cut(font_path, code_points):
    font = TTFont(font_path, recalcTimestamp=False)
    missing = [cp for cp in code_points if cp not in font.getBestCmap()]
    if missing:
        raise SystemExit("cut-font: the font has no glyph for " +
                         ", ".join(f"U+{cp:04X}" for cp in missing))
    source_family = font["name"].getDebugName(1)
    source_version = font["name"].getDebugName(5)
    options = subset.Options()
    # A terminal draws each glyph alone in its cell: no kerning, ligatures or
    # other layout. The hinting is dropped too: browsers on phones and on
    # macOS do not use it, and it is more than a third of the cut.
    options.layout_features = []
    options.drop_tables += ["GSUB", "GPOS", "GDEF", "FFTM"]
    options.hinting = False
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.recalc_timestamp = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=code_points)
    subsetter.subset(font)
    return font, source_family, source_version


def rename(font, source_family, source_version):
    names = font["name"]
    # Every name that names the font; the notices (copyright, trademark,
    # license) and the designers stay.
    for name_id in (1, 3, 4, 16, 17, 18, 21, 22):
        names.removeNames(nameID=name_id)
    names.setName(FAMILY, 1, *WINDOWS_ENGLISH)
    names.setName(f"{POSTSCRIPT_NAME}-{source_version.split()[-1]}-cut", 3, *WINDOWS_ENGLISH)
    names.setName(FAMILY, 4, *WINDOWS_ENGLISH)
    names.setName(POSTSCRIPT_NAME, 6, *WINDOWS_ENGLISH)
    names.setName(f"{source_family} {source_version.split()[-1]}, cut to the glyphs of "
                  "code page 437, without hinting, and renamed as its license asks.",
                  10, *WINDOWS_ENGLISH)


def main(argv):
    if len(argv) != 6:
        raise SystemExit("usage: cut-font.py FONT LICENSE CODE_POINTS OUT_FONT OUT_LICENSE")
    font_path, license_path, code_points_path, out_font, out_license = argv[1:]
    font, source_family, source_version = cut(font_path, read_code_points(code_points_path))
    rename(font, source_family, source_version)
    font.flavor = "woff2"
    font.save(out_font, reorderTables=True)
    with open(license_path, encoding="utf-8") as source:
        license_text = source.read()
    with open(out_license, "w", encoding="utf-8", newline="\n") as out:
        out.write(f"{FAMILY} ({out_font.rsplit('/', 1)[-1]}) is {source_family} "
                  f"{source_version.split()[-1]}, modified:\n"
                  "cut to the glyphs of code page 437, its hinting and layout tables removed,\n"
                  "and renamed, as the license below asks of a modified font.\n"
                  "Its copyright and license:\n\n")
        out.write(license_text)


if __name__ == "__main__":
    main(sys.argv)
