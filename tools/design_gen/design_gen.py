#!/usr/bin/env python3
"""Writes the bundled designs and sample notices into a data folder.

    design_gen.py DATA_FOLDER

Designs go to DATA_FOLDER/Template/{Ramecky,Styly,Pozustali}/<name>.kaleno, one
layer each (a style also holds its picture slot in layer 3); samples go to
DATA_FOLDER/Vzory/vzorNN.kaleno, bound to the value fields by placeholders
with their data stored as the fields' values (and beside them as
vzorNN.values.json for kaleno-cli), so that opening a sample fills the fields.
Text items use the shared font styles of their style design. Photographs of
the samples are drawn here as neutral portraits and embedded in the sample."""
import json
import math
import os
import re
import sys

from kaleno_xml import document, png_rgba, style_font
import designs
import samples

PLACEHOLDER = re.compile(r"%([A-Z0-9]+(?:\.[A-Z0-9]+)+)%")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def portrait_png(man, width=320, height=400):
    """A soft studio portrait silhouette: grey background, head and shoulders."""
    cx = width / 2

    def inside(x, y):
        head = ((x - cx) / (62 if man else 66)) ** 2 + ((y - 150) / 82) ** 2 <= 1
        if not man:  # longer hair
            head = head or (((x - cx) / 86) ** 2 + ((y - 175) / 105) ** 2 <= 1 and y > 110)
        neck = abs(x - cx) < 32 and 200 < y < 270
        shoulders = y > 250 and ((x - cx) / 150) ** 2 + ((y - 400) / 150) ** 2 <= 1
        return head or neck or shoulders

    def pixel(x, y):
        # Anti-aliased by 2 x 2 supersampling.
        cover = sum(inside(x + dx, y + dy) for dx in (0.25, 0.75) for dy in (0.25, 0.75)) / 4
        bg = 205 - int(60 * math.hypot(x - cx, y - 140) / 260)
        fg = 70
        g = round(bg * (1 - cover) + fg * cover)
        return (g, g, g, 255)

    return png_rgba(width, height, pixel)


def fill(text, v):
    text = PLACEHOLDER.sub(lambda m: v.get(m.group(1), ""), text)
    return "\n".join(ln.rstrip() for ln in text.split("\n") if ln.strip())


def keep_rows(text, v):
    """The rows of a multi-line text whose placeholders all have a value."""
    rows = [ln for ln in text.split("\n")
            if all(code in v for code in PLACEHOLDER.findall(ln))]
    return "\n".join(rows)


def fit_sample(items, v, photo_name):
    """Fits the designs to one sample: the photograph goes into its slot, rows
    and items the sample leaves empty are dropped (so no field is reported
    missing), and the survivors are placed by their real length. The items
    keep their placeholders."""
    shown = samples.words(v)
    result = []
    for it in items:
        if it.cls == "image" and it.name == "foto":
            it.img = photo_name
        if it.cls == "text":
            it.pri = keep_rows(it.pri, shown)
            if not fill(it.pri, shown).strip():
                continue
        result.append(it)
    # Geometry is worked out on the filled texts.
    filled = {id(it): fill(it.pri, shown) for it in result if it.cls == "text"}
    blocks = [it for it in result if it.cls == "text" and it.name.startswith("pozustali") and
              it.name not in ("pozustali_uvod", "pozustali_doplnek")]
    for it in result:
        if it.name == "pozustali_doplnek" and blocks:
            bottom = max(b.y + (filled[id(b)].count("\n") + 1) * b.font[1] * 1.67 for b in blocks)
            it.y = bottom + 20
    for it in result:
        if it.name == "pozustali_ramecek":
            last = max(b.y + b.h for b in result if b.layer == 4 and b.cls == "text")
            it.h = last + 30 - it.y
    centre_survivors(result, filled)
    return result


def text_bottom(it, text):
    """Where a wrapped text item ends, estimated from an average letter width."""
    em = it.font[1] * 96 / 72
    lines = 0
    for line in text.split("\n"):
        lines += max(1, math.ceil(len(line) * em * 0.5 / it.w))
    return it.y + lines * em * 1.25


def centre_survivors(items, filled):
    """Places the survivors (layer 4) midway between the farewell and the
    closing line, now that their real length is known."""
    farewell = [it for it in items if it.name == "rozlouceni"]
    closing = [it for it in items if it.name == "zaver"]
    block = [it for it in items if it.layer == 4]
    if not farewell or not closing or not block:
        return
    top = min(it.y for it in block)
    bottom = max(text_bottom(it, filled[id(it)]) if it.cls == "text" else it.y + it.h
                 for it in block)
    free_top, free_bottom = text_bottom(farewell[0], filled[id(farewell[0])]), closing[0].y
    if free_top > top:  # the survivors share their column with something else
        return
    shift = free_top + (free_bottom - free_top - (bottom - top)) / 2 - top
    for it in block:
        it.y += min(0, shift)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    for name, make, (w, h) in designs.FRAMES:
        write(os.path.join(root, "Template", "Ramecky", name + ".kaleno"),
              document(make(w, h), w, h, name))
    for name, make, (w, h), fonts in designs.STYLES:
        write(os.path.join(root, "Template", "Styly", name + ".kaleno"),
              document(make(w, h), w, h, name, styles=fonts))
    for name, make, (w, h) in designs.SURVIVORS:
        write(os.path.join(root, "Template", "Pozustali", name + ".kaleno"),
              document(make(w, h), w, h, name, styles=designs.PLAIN))

    for s in samples.SAMPLES:
        _, frame, sheet = designs.find(designs.FRAMES, s["frame"])
        _, style, style_sheet, fonts = designs.find(designs.STYLES, s["style"])
        _, surv, surv_sheet = designs.find(designs.SURVIVORS, s["surv"])
        if not sheet == style_sheet == surv_sheet:
            sys.exit("%s: its designs are made for different sheets" % s["file"])
        w, h = sheet
        landscape = w > h
        items = frame(w, h) + style(w, h) + surv(w, h)
        for it in items:
            if it.style:
                it.font = style_font(fonts[it.style])
        images = []
        photo_name = ""
        if s["photo"]:
            photo_name = "foto_%s.png" % s["file"]
            images.append((photo_name, 320, 400, portrait_png(s["man"])))
        who = ("zesnulý" if s["man"] else "zesnulá") + ", " + \
            ("na šířku" if landscape else "na výšku") + \
            (", s fotografií" if s["photo"] else "")
        v = samples.values(s)
        base = os.path.join(root, "Vzory", s["file"])
        # The data is stored for the value fields and kept beside the sample
        # for kaleno-cli.
        stored = [(samples.FIELD_NAMES[c], text) for c, text in v.items()]
        write(base + ".values.json",
              (json.dumps(v, ensure_ascii=False, indent=2) + "\n").encode("utf-8"))
        items = fit_sample(items, v, photo_name)
        write(base + ".kaleno",
              document(items, w, h, "Vzor parte \u2013 %s (%s)" % (s["name"], who), images,
                       stored, fonts))


if __name__ == "__main__":
    main()
