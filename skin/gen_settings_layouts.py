#!/usr/bin/env python3
"""Writes the layouts of the display settings and the keyword editors (skin/layouts/*.ui):
the settings window, its colour picker, the feature-keyword editor and the
highlight-keyword editor.

Built from the helpers of gen_main_layouts.py; run this script after changing it.
"""
import os

from gen_main_layouts import HERE, button, document, layout, prop, spacer, spoken, widget


def caption(name, text, buddy=None):
    # A caption names the control beside it for screen readers (its buddy).
    props = [("text", "string", text)]
    if buddy:
        props.append(("buddy", "cstring", buddy))
    return widget("QLabel", name, props=props)


def grid(name, cells, column_stretch=None, spacing=(8, 6)):
    # `cells`: (row, column, inner) or (row, column, inner, column span).
    stretch = f' columnstretch="{column_stretch}"' if column_stretch else ""
    body = "".join(
        f'<item row="{c[0]}" column="{c[1]}"'
        + (f' colspan="{c[3]}"' if len(c) > 3 else "") + f">{c[2]}</item>" for c in cells)
    return (f'<layout class="QGridLayout" name="{name}"{stretch}>'
            + prop("horizontalSpacing", "number", spacing[0])
            + prop("verticalSpacing", "number", spacing[1])
            + "".join(prop(p, "number", 0) for p in
                      ("leftMargin", "topMargin", "rightMargin", "bottomMargin"))
            + body + "</layout>")


def group(name, title, inner):
    return widget("QGroupBox", name, layout("QVBoxLayout", name + "layout", [inner],
                                            margins=(10, 8, 10, 10)),
                  props=[("title", "string", title)])


def row(name, items, stretch=None, spacing=6):
    return layout("QHBoxLayout", name, items, spacing=spacing, stretch=stretch)


def column(name, items, stretch=None, spacing=4):
    return layout("QVBoxLayout", name, items, spacing=spacing, stretch=stretch)


def vspacer(name):
    return (f'<spacer name="{name}"><property name="orientation"><enum>Qt::Vertical</enum>'
            '</property></spacer>')


def fixed(size):
    return [("minimumSize", "size", size), ("maximumSize", "size", size)]


def color_button(name, said):
    # A small button whose background is the colour it stands for; the window paints it.
    return widget("QPushButton", name, props=[("text", "string", ""), spoken(said),
                                              ("toolTip", "string", said), *fixed((42, 20)),
                                              ("cursor", "cursor", "PointingHandCursor")])


def font_list(name, said):
    return widget("QComboBox", name, props=[spoken(said), ("minimumSize", "size", (120, 0))])


def size_list(name, said, sizes):
    # The sizes are the list's items; "28" is chosen until the stored size is read.
    items = "".join(f'<item><property name="text"><string>{s}</string></property></item>'
                    for s in sizes)
    props = "".join(prop(*p) for p in [("currentIndex", "number", sizes.index(28)),
                                       spoken(said), ("minimumSize", "size", (56, 0))])
    return f'<widget class="QComboBox" name="{name}">{props}{items}</widget>'


def check(name, text):
    return widget("QCheckBox", name, props=[("text", "string", text)])


LIST_SIZES = [16, 20, 24, 28, 32, 36, 40, 44, 48]
DETAIL_SIZES = [16, 20, 24, 28, 32, 36, 40]

SETTING_STYLE = ("QGroupBox { font-weight: bold; } "
                 "QGroupBox QLabel, QGroupBox QCheckBox { font-weight: normal; }")


def setting_dialog():
    lists = group("listgroup", "信息列表", column("listbody", [
        grid("listfontgrid", [
            (0, 0, caption("fontcaption", "字体：", "fontcmb")),
            (0, 1, font_list("fontcmb", "字体")),
            (0, 2, caption("fontsizecaption", "字号：", "fontsizecmb")),
            (0, 3, size_list("fontsizecmb", "字号", LIST_SIZES)),
        ], column_stretch="0,1,0,0"),
        grid("listcolorgrid", [
            (0, 0, caption("msgcolorcaption", "字体颜色：", "msgcolorbtn")),
            (0, 1, color_button("msgcolorbtn", "字体颜色")),
            (0, 3, caption("kwcolorcaption", "关键字颜色：", "kwcolorbtn")),
            (0, 4, color_button("kwcolorbtn", "关键字颜色")),
            (1, 0, caption("telcolorcaption", "电话颜色：", "telcolorbtn")),
            (1, 1, color_button("telcolorbtn", "电话颜色")),
            (1, 3, caption("frontcolorcaption", "前缀颜色：", "frontcolorbtn")),
            (1, 4, color_button("frontcolorbtn", "前缀颜色")),
            (2, 0, caption("tailcolorcaption", "后缀颜色：", "tailcolorbtn")),
            (2, 1, color_button("tailcolorbtn", "后缀颜色")),
            (2, 3, caption("backcolorcaption", "背景颜色：", "backcolorbtn")),
            (2, 4, row("backcolorrow", [color_button("backcolorbtn", "背景颜色"),
                                        color_button("backcolor2btn", "隔行背景颜色"),
                                        spacer("backcolorspacer")], spacing=4)),
        ], column_stretch="0,0,1,0,1"),
    ], spacing=8))
    detail = group("detailgroup", "详细信息", grid("detailgrid", [
        (0, 0, caption("detailmsgcaption", "详细信息内容：", "detailfontmsgcmb")),
        (0, 1, font_list("detailfontmsgcmb", "详细信息内容字体")),
        (0, 2, size_list("detailfontmsgsize", "详细信息内容字号", DETAIL_SIZES)),
        (0, 3, color_button("detailmsgcolorbtn", "详细信息内容颜色")),
        (1, 0, caption("detailtelcaption", "详细信息电话：", "detailfonttelcmb")),
        (1, 1, font_list("detailfonttelcmb", "详细信息电话字体")),
        (1, 2, size_list("detailfonttelsize", "详细信息电话字号", DETAIL_SIZES)),
        (1, 3, color_button("detailtelcolorbtn", "详细信息电话颜色")),
    ], column_stretch="0,1,0,0"))
    switches = [
        ("show_send1", "显示发布一"), ("show_search1", "显示搜索一"),
        ("show_send2", "显示发布二"), ("show_search2", "显示搜索二"),
        ("show_send3", "显示发布三"), ("show_search3", "显示搜索三"),
        ("show_sendresult", "显示发布提示"), ("save_search1key", "保存搜索一关键字"),
        ("send_autoclose", "发布自动关闭"), ("searchpanel_save", "保存搜索状态"),
        ("search_alert", "新搜索结果桌面提醒"),
    ]
    options = group("optiongroup", "选项", grid("optiongrid", [
        (i // 2, i % 2, check(name, text)) for i, (name, text) in enumerate(switches)
    ], column_stretch="1,1", spacing=(12, 6)))
    buttons = row("settingbuttons", [button("defaultbtn", "默认配色方案"), spacer("settingspacer"),
                                     button("savebtn", "应  用"), button("closebtn", "关  闭")])
    body = column("settingbody", [lists, detail, options, buttons], spacing=10)
    return document("SettingDialog", layout("QVBoxLayout", "settinglayout", [body], margins=10),
                    title="配置中心", size=(380, 470),
                    bg_props=[("styleSheet", "string", SETTING_STYLE)])


def color_window():
    # The picker's rows of swatches are added to "color" when it opens.
    color = widget("QWidget", "color", layout("QVBoxLayout", "colorlayout", [], margins=4),
                   props=[("styleSheet", "string", "QWidget#color { background: #ffffff; "
                                                   "border: 1px solid #808080; }"),
                          spoken("颜色")])
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<ui version="4.0">\n'
            '<class>ColorWindow</class>\n'
            + widget("QWidget", "ColorWindow", layout("QVBoxLayout", "colorwindowlayout", [color]),
                     props=[("geometry", "rect", (102, 67)), ("windowTitle", "string", "颜色")])
            + "\n</ui>\n")


def keyword_list():
    header = "".join(f'<column><property name="text"><string>{c}</string></property></column>'
                     for c in ["序号", "关键字"])
    props = "".join(prop(*p) for p in [("rootIsDecorated", "bool", "false"),
                                       spoken("特色关键字")])
    return f'<widget class="QTreeWidget" name="msglist">{props}{header}</widget>'


def keyword_dialog():
    body = column("keywordbody", [
        keyword_list(),
        row("keywordaddrow", [caption("keywordcaption", "关键字：", "keywordedit"),
                              widget("QLineEdit", "keywordedit"), button("addbtn", "添 加")],
            stretch="0,1,0"),
        row("keywordbuttons", [button("delbtn", "删 除"), button("upbtn", "上 移"),
                               button("downbtn", "下 移"), spacer("keywordspacer"),
                               button("closebtn", "关 闭")])], stretch="1,0,0", spacing=8)
    return document("KeywordDialog", layout("QVBoxLayout", "keywordlayout", [body], margins=10),
                    title="定制特色关键字", size=(400, 400))


def pick_list(name, said):
    return widget("QListWidget", name, props=[spoken(said)])


def labelled_list(prefix, title, said):
    return column(prefix + "col", [caption(prefix + "caption", title, prefix),
                                   pick_list(prefix, said)], stretch="0,1")


def lightkeyword_dialog():
    lists = row("picklayout", [
        labelled_list("provlist", "省:", "省"),
        labelled_list("citylist", "市:", "市"),
        labelled_list("townlist", "县:", "县"),
        # The buttons start level with the lists, below their captions.
        layout("QVBoxLayout", "buttonscol", [
            button("addbtn", "添  加"), button("addallcitybtn", "市全加"),
            button("addalltownbtn", "县全加"), button("delbtn", "删  除"),
            button("clearbtn", "清  空"), vspacer("buttonsspacer")],
            spacing=6, margins=(0, 20, 0, 0)),
        labelled_list("keywordlist", "关键字(双击删除):", "高亮关键字"),
    ], stretch="2,2,2,0,3")
    # The history box's drop-down chooses the text of the edit beside it.
    history = row("mykeyrow", [
        caption("keywordcaption", "附加关键字:", "keywordedit"),
        widget("QLineEdit", "keywordedit",
               props=[("toolTip", "string", "多个关键字用逗号隔开")]),
        widget("QComboBox", "keywordcmb", props=[spoken("附加关键字历史"),
                                                  ("placeholderText", "string", "历史记录"),
                                                  ("minimumSize", "size", (110, 0))]),
        button("addmykeybtn", "添  加")], stretch="0,1,0,0")
    actions = row("lightbuttons", [spacer("lightspacer"), button("savebtn", "保  存"),
                                   button("closebtn", "关  闭")])
    body = column("lightbody", [lists, history, actions], stretch="1,0,0", spacing=8)
    return document("LightKeyWordDialog",
                    layout("QVBoxLayout", "lightlayout", [body], margins=10),
                    title="列表信息高亮关键字设置", size=(500, 405))


def main():
    out = os.path.join(HERE, "layouts")
    files = {
        "setting_dialog.ui": setting_dialog(),
        "color.ui": color_window(),
        "keyword_dialog.ui": keyword_dialog(),
        "lightkeyword_dialog.ui": lightkeyword_dialog(),
    }
    for name, text in files.items():
        with open(os.path.join(out, name), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
