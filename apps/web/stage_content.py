#!/usr/bin/env python3
"""Lays out the browser build's data: the packaged content's listing, with every picture as an
empty file (the page fetches a picture's bytes when the game first decodes it), and the pictures
themselves beside the page. Touches STAMP only when something changed, so the link reruns then.

usage: stage_content.py PACKS_DIR FONT_FILE STAGE_DIR PICTURES_DIR STAMP
"""
import os
import shutil
import sys

PICTURES = {".png", ".jpg", ".jpeg", ".webp", ".bmp", ".svg"}


def put(path, data):
    """Writes data to path unless it holds that already; True when it wrote."""
    if os.path.isfile(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return False
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    return True


def main():
    packs, font, stage, pictures, stamp = sys.argv[1:6]
    changed = False
    wanted_stage, wanted_pictures = set(), set()
    for root, dirs, files in os.walk(packs):
        dirs.sort()
        for name in sorted(files):
            src = os.path.join(root, name)
            rel = os.path.relpath(src, packs)
            with open(src, "rb") as f:
                data = f.read()
            listed = os.path.join(stage, "kelbix", "image_packs", rel)
            wanted_stage.add(listed)
            if os.path.splitext(name)[1].lower() in PICTURES:
                changed |= put(listed, b"")
                served = os.path.join(pictures, "image_packs", rel)
                wanted_pictures.add(served)
                changed |= put(served, data)
            else:
                changed |= put(listed, data)
    # One name whichever font is bundled: the game opens it by that name.
    font_dst = os.path.join(stage, "fonts", "game.ttf")
    wanted_stage.add(font_dst)
    with open(font, "rb") as f:
        changed |= put(font_dst, f.read())
    # What the source no longer has goes from the data too.
    for top, wanted in ((stage, wanted_stage), (pictures, wanted_pictures)):
        for root, _, files in os.walk(top):
            for name in files:
                path = os.path.join(root, name)
                if path not in wanted:
                    os.remove(path)
                    changed = True
    if changed or not os.path.exists(stamp):
        with open(stamp, "w") as f:
            f.write("%d files\n" % (len(wanted_stage) + len(wanted_pictures)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
