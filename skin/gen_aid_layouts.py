#!/usr/bin/env python3
"""Writes the layouts of the publishing aids (skin/layouts/*.ui): the number keypad
"NumberWindow" and the tile of the single-box window's word panel.

Built from the helpers of gen_main_layouts.py; run this script after changing it.
"""
import os

from gen_main_layouts import HERE, button, layout, prop, spoken, widget

# Keys in the order of a telephone keypad, then 0, the point and the back key.
KEYS = ["7", "8", "9", "4", "5", "6", "1", "2", "3", "0", ".", "back"]
CAPTIONS = {"back": "<-"}
SPOKEN = {".": "点", "back": "退格"}


def numberpicker():
    cells = "".join(
        f'<item row="{i // 3}" column="{i % 3}">'
        + button(k, CAPTIONS.get(k, k), said=SPOKEN.get(k)) + "</item>"
        for i, k in enumerate(KEYS))
    margins = "".join(prop(p, "number", 3) for p in
                      ("leftMargin", "topMargin", "rightMargin", "bottomMargin"))
    grid = (f'<layout class="QGridLayout" name="keylayout">{prop("horizontalSpacing", "number", 2)}'
            f'{prop("verticalSpacing", "number", 2)}{margins}{cells}</layout>')
    keys = widget("QWidget", "keys", grid, props=[
        ("styleSheet", "string", "QWidget#keys { background: #F4F7FB; border: 1px solid #7A9CC6; }")])
    props = [("geometry", "rect", (115, 155)), ("windowTitle", "string", "数字键盘")]
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<ui version="4.0">\n<class>NumberWindow</class>\n'
            + widget("QWidget", "NumberWindow", layout("QVBoxLayout", "numberlayout", [keys]),
                     props=props)
            + "\n</ui>\n")


def tile_panel_item():
    # A button as wide as its caption: the panel lays the tiles out in a grid of columns.
    body = (prop("text", "string", "tile")
            + '<property name="sizePolicy"><sizepolicy hsizetype="Fixed" vsizetype="Fixed">'
              '<horstretch>0</horstretch><verstretch>0</verstretch></sizepolicy></property>')
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<ui version="4.0">\n<class>tile_panel_item</class>\n'
            f'<widget class="CRichButton" name="tile_panel_item">{body}</widget>'
            "\n</ui>\n")


def main():
    out = os.path.join(HERE, "layouts")
    files = {"numberpicker.ui": numberpicker(), "tile_panel_item.ui": tile_panel_item()}
    for name, text in files.items():
        with open(os.path.join(out, name), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
