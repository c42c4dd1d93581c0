#!/usr/bin/env python3
"""Makes the interface's five static TrueType faces from the variable fonts.

    make_fonts.py --comfortaa <variable woff2> --doto <variable woff2> --out <folder>

Each face is the variable font instantiated at one weight (every other axis at
its default), named as a static face of its family, and written as TTF. The
output depends only on the inputs and the fontTools version: timestamps are
kept from the source, so a rebuild gives the same bytes.
"""

import argparse
import os
import sys

from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

# (source, weight, file name, family, style)
FACES = [
    ("comfortaa", 400, "Comfortaa-Regular.ttf", "Comfortaa", "Regular"),
    ("comfortaa", 500, "Comfortaa-Medium.ttf", "Comfortaa", "Medium"),
    ("comfortaa", 600, "Comfortaa-SemiBold.ttf", "Comfortaa", "SemiBold"),
    ("doto", 700, "Doto-Bold.ttf", "Doto", "Bold"),
    ("doto", 500, "Doto-Medium.ttf", "Doto", "Medium"),
]

FS_SELECTION_BOLD = 1 << 5
FS_SELECTION_REGULAR = 1 << 6
MAC_STYLE_BOLD = 1 << 0


def set_name(name_table, name_id, text):
    name_table.removeNames(nameID=name_id)
    name_table.setName(text, name_id, 3, 1, 0x409)


def feature_params_present(font):
    for tag in ("GSUB", "GPOS"):
        if tag in font and font[tag].table.FeatureList is not None:
            for record in font[tag].table.FeatureList.FeatureRecord:
                if record.Feature.FeatureParams is not None:
                    return True
    return False


def make_face(varfont_path, weight, family, style):
    font = TTFont(varfont_path, recalcTimestamp=False)
    if "fvar" not in font:
        sys.exit(f"{varfont_path}: not a variable font")
    axes = {axis.axisTag: axis for axis in font["fvar"].axes}
    if "wght" not in axes:
        sys.exit(f"{varfont_path}: no weight axis")
    wght = axes["wght"]
    if not wght.minValue <= weight <= wght.maxValue:
        sys.exit(f"{varfont_path}: weight {weight} outside {wght.minValue}..{wght.maxValue}")
    location = {tag: axis.defaultValue for tag, axis in axes.items()}
    location["wght"] = weight

    face = instancer.instantiateVariableFont(font, location)
    face.flavor = None

    # A static face needs no style attributes; their names go with them unless
    # a layout feature names something.
    if "STAT" in face:
        del face["STAT"]
        if not feature_params_present(face):
            for record in list(face["name"].names):
                if record.nameID >= 256:
                    face["name"].removeNames(nameID=record.nameID)

    ribbi = style in ("Regular", "Bold")
    name = face["name"]
    set_name(name, 1, family if ribbi else f"{family} {style}")
    set_name(name, 2, style if ribbi else "Regular")
    set_name(name, 4, f"{family} {style}")
    set_name(name, 6, f"{family}-{style}")
    version = name.getDebugName(5) or "Version 1.000"
    set_name(name, 3, f"{version.replace('Version ', '')};{family}-{style}")
    if ribbi:
        name.removeNames(nameID=16)
        name.removeNames(nameID=17)
    else:
        set_name(name, 16, family)
        set_name(name, 17, style)

    os2 = face["OS/2"]
    os2.usWeightClass = weight
    selection = os2.fsSelection & ~(FS_SELECTION_BOLD | FS_SELECTION_REGULAR)
    selection |= FS_SELECTION_BOLD if style == "Bold" else FS_SELECTION_REGULAR
    os2.fsSelection = selection
    mac_style = face["head"].macStyle & ~MAC_STYLE_BOLD
    face["head"].macStyle = mac_style | (MAC_STYLE_BOLD if style == "Bold" else 0)
    return face


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--comfortaa", required=True)
    parser.add_argument("--doto", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    sources = {"comfortaa": args.comfortaa, "doto": args.doto}
    os.makedirs(args.out, exist_ok=True)
    for source, weight, file_name, family, style in FACES:
        face = make_face(sources[source], weight, family, style)
        path = os.path.join(args.out, file_name)
        face.save(path + ".tmp", reorderTables=True)
        os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
