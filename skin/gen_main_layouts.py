#!/usr/bin/env python3
"""Writes the main-window, login, agreement and popup layouts (skin/layouts/*.ui).

The layouts share most of their controls, so they are produced from one description here
and committed; run this script after changing it. Standard library only.
"""
import os
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))


def prop(name, kind, value):
    if kind == "string":
        return f'<property name="{name}"><string>{escape(value)}</string></property>'
    if kind == "bool":
        return f'<property name="{name}"><bool>{value}</bool></property>'
    if kind == "enum":
        return f'<property name="{name}"><enum>{value}</enum></property>'
    if kind == "number":
        return f'<property name="{name}"><number>{value}</number></property>'
    if kind == "size":
        w, h = value
        return (f'<property name="{name}"><size><width>{w}</width><height>{h}</height>'
                '</size></property>')
    if kind == "cursor":
        return f'<property name="{name}"><cursorShape>{value}</cursorShape></property>'
    if kind == "color":
        r, g, b = value
        return (f'<property name="{name}"><color><red>{r}</red><green>{g}</green>'
                f'<blue>{b}</blue></color></property>')
    if kind == "rect":
        w, h = value
        return (f'<property name="{name}"><rect><x>0</x><y>0</y><width>{w}</width>'
                f'<height>{h}</height></rect></property>')
    if kind == "set":
        return f'<property name="{name}"><set>{value}</set></property>'
    if kind == "cstring":
        return f'<property name="{name}"><cstring>{escape(value)}</cstring></property>'
    raise ValueError(kind)


def spoken(text):
    # The name screen readers and desktop automation give a control that has no caption
    # or label of its own.
    return ("accessibleName", "string", text)


def widget(cls, name, children="", props=()):
    body = "".join(prop(*p) for p in props)
    return f'<widget class="{cls}" name="{name}">{body}{children}</widget>'


def item(inner):
    return f"<item>{inner}</item>"


def layout(kind, name, items, margins=0, spacing=0, stretch=None):
    # `margins`: one width for all four sides, or (left, top, right, bottom).
    sides = margins if isinstance(margins, tuple) else (margins,) * 4
    m = "".join(prop(p, "number", v) for p, v in
                zip(("leftMargin", "topMargin", "rightMargin", "bottomMargin"), sides))
    s = f' stretch="{stretch}"' if stretch else ""
    return (f'<layout class="{kind}" name="{name}"{s}>{prop("spacing", "number", spacing)}{m}'
            + "".join(item(i) for i in items) + "</layout>")


def button(name, text, visible=True, tip=None, width=None, said=None):
    # Buttons may carry mark-up in their captions (pictures, colours).
    props = [("text", "string", text)]
    if width:
        props.append(("maximumSize", "size", (width, 16777215)))
    if tip:
        props.append(("toolTip", "string", tip))
    if said:
        props.append(spoken(said))
    if not visible:
        props.append(("visible", "bool", "false"))
    return widget("CRichButton", name, props=props)


def label(name, text="", visible=True, color=None):
    props = [("text", "string", text)]
    if not visible:
        props.append(("visible", "bool", "false"))
    if color:
        props.append(("textColor", "color", color))
    return widget("CRichLabel", name, props=props)


WHITE = (255, 255, 255)
INK = (0x1d, 0x35, 0x57)  # text on the light faces


def spacing_item(name, height):
    # A fixed vertical gap.
    return (f'<spacer name="{name}"><property name="orientation"><enum>Qt::Vertical</enum>'
            '</property><property name="sizeType"><enum>QSizePolicy::Fixed</enum></property>'
            f'<property name="sizeHint" stdset="0"><size><width>0</width><height>{height}'
            '</height></size></property></spacer>')


def spacer(name):
    return (f'<spacer name="{name}"><property name="orientation"><enum>Qt::Horizontal</enum>'
            '</property></spacer>')


def message_list(name, said, visible=True):
    props = [("sepheight", "number", 1), ("sepimm", "string", "false"), spoken(said)]
    if not visible:
        props.append(("visible", "bool", "false"))
    return widget("CMessageListUI", name, props=props)


def title_bar(full=True):
    # The coloured band at the top: the skin picture shows through it, white text on it.
    # The alternate layout's title bar has only the window buttons.
    account = [widget("CRichLabel", "skinlink", props=[
                   ("text", "string", ""), ("visible", "bool", "false"), ("textColor", "color", WHITE),
                   ("linkColor", "color", WHITE), ("linkHoverColor", "color", (0xff, 0xe0, 0x8a))]),
               button("skinbtn", "皮肤", tip="更换皮肤"),
               label("txtusername", color=WHITE), button("usermenu", "帐号"),
               button("menubtn", "菜单")] if full else []
    return widget("QWidget", "titlebar", layout("QHBoxLayout", "titlelayout", [
        widget("QLabel", "logo", props=[("text", "string", ""), spoken("Tarvo"),
                                        *fixed_size(24, 24)]),
        label("title_text"), label("MainTitle"), spacer("titlespacer"), *account,
        button("minbtn", "最小化"), button("maxbtn", "最大化"),
        button("restorebtn", "还原", visible=False), button("closebtn", "关闭"),
    ], margins=(10, 6, 8, 6), spacing=6), props=fixed_height(42))


def fixed_size(w, h):
    return [("minimumSize", "size", (w, h)), ("maximumSize", "size", (w, h))]


def skin_tip():
    # The skin's description, shown briefly below the skin button (placed by the window,
    # outside the layouts).
    return widget("CRichLabel", "texturetip", props=[
        ("text", "string", ""), ("visible", "bool", "false"),
        ("alignment", "set", "Qt::AlignCenter")])


def text_strip(name, said):
    # A strip that the text advertisements fill at run time.
    # Hidden until advertisements arrive. A light plate under the items: their colours come from the web back end and must
    # read on the blue title band as well as on the light footer.
    return widget("QWidget", name, layout("QHBoxLayout", name + "layout", [], margins=2,
                                          spacing=12),
                  props=[spoken(said), ("visible", "bool", "false"),
                         ("styleSheet", "string",
                          f"QWidget#{name} {{ background: rgba(255, 255, 255, 235); "
                          "border-radius: 3px; }")])


def menu_row():
    # The menus of the main window, the top advertisement strip and the application
    # buttons that open their tabs.
    return widget("QWidget", "menurow", layout("QHBoxLayout", "menurowlayout", [
        button("menusys", "系统"), button("menuview", "查看"), button("menufind", "查找"),
        button("menusend", "发布"), button("menutool", "工具"), button("menuhelp", "帮助"),
        text_strip("textadTop", "顶部公告"), spacer("menurowspacer"),
        button("menuthcert", "三证查询"), button("menucarbarn", "网上车库"),
        button("menufleet", "我的车队"), button("menuline", "专线查询"),
        button("historylable", "历史记录"),
    ], margins=(8, 2, 8, 4), spacing=4), props=fixed_height(34))


def left_panel(tree_name, extra=()):
    return widget("QWidget", "leftpanel", layout("QVBoxLayout", "leftlayout", [
        *extra,
        *([widget("QTreeWidget", tree_name, props=[("headerHidden", "bool", "true"),
                                                   spoken("城市和应用")])]
          if tree_name else []),
        # Web views (src/ui/web): the left advertisement and the full-size one.
        widget("CWebView", "WebAd", props=[spoken("广告")]),
        widget("CWebView", "WebFullAd", props=[("visible", "bool", "false"), spoken("广告")]),
        button("leftAdBtn", "广告"),
    ], margins=4, spacing=4, stretch=("2,1,0,0" if tree_name else "1,0,0")),
        props=[("minimumSize", "size", (170, 0)), ("maximumSize", "size", (280, 16777215))])


def master_header(city_label, counter_label, yz):
    return widget("QWidget", "masterheader", layout("QHBoxLayout", "masterheaderlayout", [
        label(city_label), label(counter_label), spacer("masterspacer"),
        widget("QLineEdit", "stsearchedt", props=[("toolTip", "string", "请用空格分隔多个搜索关键词"),
                                                  spoken("快速搜索关键词")]),
        button("stsearchbtn", "搜索"), button("realbtn", "即时信息"),
        # Shown by the window for the cities that have them (扬州 alone has the local ones).
        button("searchLTLbtn", "{i allmsg_ico.png 4 1}{/i} 零坦", visible=False),
        *([button("localmsgbtn", "本地信息", visible=False),
           button("localsendbtn", "本地发布", visible=False)] if yz else []),
        button("mainscrollbtn", "停止滚动"), button("mastertotopbtn", "顶部"),
        button("marketbtn", "行情"),
        button("encryptbtn", "加密"), button("sendbtn", "发布"), button("searchbtn", "搜索"),
        button("mysearchbtn", "我的关注"), button("favoritesbtn", "收藏夹"),
        button("mysendbtn", "我的发布"), button("mgrbtn", "管理"),
    ], margins=(8, 4, 8, 4), spacing=3))


def search_panel():
    header = widget("QWidget", "searchheader", layout("QHBoxLayout", "searchheaderlayout", [
        label("txtsearchnotify"), label("txtsearchcounter"), spacer("searchspacer"),
        button("searchscrollbtn", "停止滚动"), button("searchtotopbtn", "顶部"),
        button("researchbtn", "重搜▼"), button("moresearchbtn", "更多"),
        button("oneSearchbtn", "一键搜索"),
        button("maxsearchbtn", "最大化"), button("closesearchbtn", "关闭"),
    ], margins=(8, 4, 8, 4), spacing=4))
    return widget("QWidget", "searchpanle", layout("QVBoxLayout", "searchlayout", [
        header, message_list("Search", "搜索结果")], stretch="0,1"),
        props=[("visible", "bool", "false")])


def bottom(extra=(), strip=False):
    return [
        widget("QWidget", "downpanel", layout("QHBoxLayout", "downlayout", [
            label("txtdowninfo")]), props=[("visible", "bool", "false")]),
        label("tiptext"),
        *([text_strip("textadLayout", "底部公告")] if strip else []),
        *extra,
    ]


def tabs(body):
    # The first page of the tab strip is the information view; application tabs follow.
    page = widget("QWidget", "switch", body)
    page = page.replace('<widget class="QWidget" name="switch">',
                        '<widget class="QWidget" name="switch"><attribute name="title">'
                        '<string>信息</string></attribute>', 1)
    return widget("QTabWidget", "TabCtrl", page, props=[spoken("页面")])


def main_frame(yz=False):
    right = widget("QWidget", "rightpanel", layout("QVBoxLayout", "rightlayout", [
        master_header("txtcurcitynotify", "txtcurcitycounter", yz),
        message_list("Master", "即时信息"), search_panel(), *bottom(strip=True)], spacing=4,
        stretch="0,3,2,0,0,0"))
    body = layout("QHBoxLayout", "bodylayout", [
        button("leftvisiblebtn", "<", tip="隐藏左边栏", width=18, said="隐藏左边栏"),
        left_panel("gamelist"), right], margins=(4, 6, 6, 6), spacing=6,
        stretch="0,0,1")
    root_items = [title_bar(), menu_row(), tabs(body)]
    return document("MainFrame", layout("QVBoxLayout", "rootlayout", root_items,
                                        stretch="0,0,1"), floating=[skin_tip()])


def main_frame_hn():
    search_row = widget("QWidget", "quicksearch", layout("QHBoxLayout", "quicksearchlayout", [
        widget("QComboBox", "provcmb", props=[spoken("省份")]),
        widget("QComboBox", "citycmb", props=[spoken("城市")]),
        widget("QLineEdit", "searchedit", props=[spoken("搜索关键字")]),
        button("fastsearchbtn", "快速搜索")], spacing=4))
    header = widget("QWidget", "msgheader", layout("QHBoxLayout", "msgheaderlayout", [
        label("txtmsgnotify"), label("txtmsgcounter"), spacer("msgspacer"),
        button("bigbtn", "放大"), button("smallbtn", "缩小"), button("setbtn", "设置"),
        button("favoritebtn", "收藏夹"), button("sendbtn", "发布"),
        button("encryptbtn", "加密"), button("searchbtn", "搜索"),
        button("historybtn", "历史"), button("marketbtn", "行情"), button("nextpage", "下一页"),
        button("nextline", "下一行"), button("prevpage", "上一页"),
        button("prevline", "上一行")], margins=2, spacing=4))
    city_panel = widget("QWidget", "citypanel", layout("QVBoxLayout", "citypanellayout", [
        widget("QTreeWidget", "citylist", props=[("headerHidden", "bool", "true"),
                                                 spoken("城市")])]))
    main = widget("QWidget", "mainpanel", layout("QVBoxLayout", "mainlayout", [
        search_row, header, message_list("Master", "即时信息"), *bottom()], spacing=2,
        stretch="0,0,1,0,0"))
    body = layout("QHBoxLayout", "bodylayout", [
        button("hiddenbtn", "<", tip="隐藏左边栏", width=18, said="隐藏城市栏"), city_panel,
        button("leftvisiblebtn", "<", tip="隐藏左边栏", width=18, said="隐藏左边栏"),
        left_panel(None), main],
        spacing=2, stretch="0,0,0,0,1")
    return document("MainFrameHN", layout("QVBoxLayout", "rootlayout",
                                          [title_bar(full=False), widget("QWidget", "body", body)],
                                          stretch="0,1"))


def document(name, root_layout, title="Tarvo2016", size=None, bg_props=(), floating=()):
    # "bg" carries the window's background (skin picture and colour); the re-login window
    # takes its picture and colour from it. `size`: the window's own size, when it has one.
    # `floating`: controls on "bg" outside its layout, placed by the window.
    bg = widget("QWidget", "bg", root_layout + "".join(floating), props=bg_props)
    props = [("windowTitle", "string", title)]
    if size:
        props.insert(0, ("geometry", "rect", size))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<ui version="4.0">\n'
            f'<class>{name}</class>\n'
            + widget("QWidget", name, layout("QVBoxLayout", "bglayout", [bg]), props=props)
            + "\n</ui>\n")


def check_label(name, text):
    # Check boxes of the login window show their state in their mark-up text: a checked
    # caption starts with the ticked box, an unchecked one moves its text past the empty
    # box drawn behind it.
    return widget("CRichLabel", name, props=[
        ("text", "string", "{l}{x 21}" + text + "{/l}"),
        ("textColor", "color", INK),
        ("cursor", "cursor", "PointingHandCursor"),
        ("styleSheet", "string", f"QWidget#{name} {{ background: url(:/skin/checkbox_box.png) "
                                 "no-repeat left center; }"),
    ])


def line_edit(name, password=False, said=None):
    props = [("echoMode", "enum", "QLineEdit::Password")] if password else []
    if said:
        props.append(spoken(said))
    return widget("QLineEdit", name, props=props)


def edit_label(name, text, edit):
    # The label beside an edit names it for screen readers (its buddy); dark on the
    # window's light body.
    return widget("QLabel", name, props=[("text", "string", text), ("buddy", "cstring", edit),
                                         ("styleSheet", "string", "color: #1d3557;")])
def login_button():
    # A mark-up label drawn as the window's one prominent button.
    return widget("CRichLabel", "loginbtn", props=[
        ("text", "string", "{f 微软雅黑 14}{c #FFFFFF}登  录{/c}{/f}"),
        ("minimumSize", "size", (0, 36)),
        ("alignment", "set", "Qt::AlignCenter"),
        ("cursor", "cursor", "PointingHandCursor"),
        ("styleSheet", "string",
         "QWidget#loginbtn { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
         "stop:0 #f7a24a, stop:1 #ee8420); border: 1px solid #c96d12; border-radius: 4px; } "
         "QWidget#loginbtn:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
         "stop:0 #f9b264, stop:1 #f29130); } "
         "QWidget#loginbtn:disabled { background: #c8b8a6; border-color: #a89886; }"),
    ])


def login_dialog():
    ip_panel = widget("QWidget", "ippanel", layout("QHBoxLayout", "iplayout", [
        line_edit("ipedit", said="服务器地址"),
        widget("QCheckBox", "onlythisip", props=[("text", "string", "只用此地址")])],
        spacing=4), props=[("visible", "bool", "false")])
    checks = layout("QHBoxLayout", "checklayout", [
        check_label("savepwdchk", "记住我的帐号"), check_label("autologinchk", "自动登录"),
        spacer("checkspacer")], spacing=8)
    agreement = layout("QHBoxLayout", "agreementlayout", [
        check_label("agreementchk", "已阅读并同意"), button("agreementbtn", "《用户协议》"),
        spacer("agreementspacer"), button("showipbtn", "设置")], spacing=4)
    # The blue band across the top: the window's caption and its close button.
    band = widget("QWidget", "loginband", layout("QHBoxLayout", "toplayout", [
        widget("QLabel", "LoginLogo", props=[("text", "string", ""), spoken("登录图片")]),
        label("logintitle", "{f 微软雅黑 14}{c #FFFFFF}货运信息交换{/c}{/f}"),
        spacer("topspacer"),
        button("closebtn", "关闭")], margins=(14, 6, 10, 6), spacing=8),
        props=[*fixed_height(48), ("styleSheet", "string",
               "QWidget#loginband { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
               "stop:0 #1a4f9c, stop:1 #2f78d6); border-bottom: 2px solid #f29130; }")])
    form = layout("QVBoxLayout", "formlayout", [
        edit_label("userlabel", "帐号", "useredit"), line_edit("useredit"),
        edit_label("pwdlabel", "密码", "pwdedit"),
        line_edit("pwdedit", password=True), checks, agreement, ip_panel,
        login_button()], margins=(18, 12, 18, 18), spacing=6)
    root = layout("QVBoxLayout", "loginlayout", [band, form], stretch="0,1")
    return document("LoginDialog", root, title="登录")


def agreement_dialog():
    body = layout("QVBoxLayout", "agreementlayout", [
        widget("QTextBrowser", "agreement", props=[spoken("用户协议")]),
        layout("QHBoxLayout", "buttonlayout", [spacer("buttonspacer"),
                                                button("closebtn", "关闭")])],
        margins=8, spacing=6)
    return document("AgreementDialog", body, title="用户协议")


def about_dialog():
    body = layout("QVBoxLayout", "aboutlayout", [
        layout("QHBoxLayout", "abouttoplayout", [
            widget("QLabel", "aboutlogo", props=[("text", "string", ""), spoken("Tarvo")]),
            label("txtabout", "{f 微软雅黑 16 bold}Tarvo2016 货运信息交换客户端{/f}"),
            spacer("abouttopspacer")], spacing=12),
        label("txtversion"),
        label("txtservice", "{f 微软雅黑 12}货源、车源即时信息，发布、搜索与订阅。{/f}"),
        layout("QHBoxLayout", "aboutbuttonlayout", [spacer("aboutbuttonspacer"),
                                                    button("closebtn", "关闭")])],
        margins=16, spacing=10)
    return document("AboutDialog", body, title="关于我们")
def fixed_height(height):
    return [("minimumSize", "size", (0, height)), ("maximumSize", "size", (16777215, height))]


# The notification popup: a blue header band with the fixed text and the close button,
# the notice's title, its body, and the paging panel. The window sets the body's height
# itself (header, title and panel are 30 pixels each).
POPUP_STYLE = (
    "QWidget#bg { background: #ffffff; border: 1px solid #2a62a8; border-radius: 6px; } "
    "QWidget#header { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3f8ee0, "
    "stop:1 #2566b8); border-top-left-radius: 6px; border-top-right-radius: 6px; } "
    "QPushButton#closebtn { border: none; background: transparent; color: #ffffff; "
    "font-size: 18px; padding: 0px; } "
    "QPushButton#closebtn:hover { background: #e0574a; border-radius: 3px; } "
    "QWidget#ctrlpanel { background: #eef3fa; border-top: 1px solid #d5e1ef; "
    "border-bottom-left-radius: 6px; border-bottom-right-radius: 6px; } "
    "QPushButton#prevbtn, QPushButton#nextbtn { border: none; background: transparent; "
    "color: #1f5fa8; padding: 2px 6px; } "
    "QPushButton#prevbtn:hover, QPushButton#nextbtn:hover { color: #d3215f; } "
)
POPUP_HEADER = "{i logo.png}{/i}{f 微软雅黑 14 bold}{c #FFFFFFFF}   系统公告{/c}{/f}"


def popup_dialog():
    close = widget("CRichButton", "closebtn", props=[
        ("text", "string", "×"), ("toolTip", "string", "关闭"), spoken("关闭"),
        ("minimumSize", "size", (26, 24)), ("maximumSize", "size", (26, 24)),
        ("cursor", "cursor", "PointingHandCursor")])
    header = widget("QWidget", "header", layout("QHBoxLayout", "headerlayout", [
        widget("CRichLabel", "headertext", props=[("text", "string", POPUP_HEADER)]),
        spacer("headerspacer"), close], margins=(6, 0, 4, 0)), props=fixed_height(30))
    # The texts read what they show; their names say what that is.
    title = widget("CRichLabel", "lblTitle", props=[
        ("text", "string", ""), ("alignment", "set", "Qt::AlignCenter"), spoken("通知标题"),
        *fixed_height(30)])
    # The body keeps a margin on both sides; its height is the window's to set.
    body = widget("QWidget", "bodypanel", layout("QHBoxLayout", "bodylayout", [
        widget("CRichLabel", "txtMessage", props=[
            ("text", "string", ""), ("wordBreak", "bool", "true"), spoken("通知内容")])],
        margins=(10, 0, 10, 0)))
    pager = [("cursor", "cursor", "PointingHandCursor")]
    panel = widget("QWidget", "ctrlpanel", layout("QHBoxLayout", "ctrllayout", [
        spacer("ctrlspacerleft"),
        widget("CRichButton", "prevbtn", props=[("text", "string", "上一条"), *pager]),
        widget("CRichLabel", "lblCounter", props=[
            ("text", "string", ""), ("alignment", "set", "Qt::AlignCenter"), spoken("第几条"),
            ("minimumSize", "size", (50, 0)), ("maximumSize", "size", (50, 16777215))]),
        widget("CRichButton", "nextbtn", props=[("text", "string", "下一条"), *pager]),
        spacer("ctrlspacerright")]), props=fixed_height(30))
    root = layout("QVBoxLayout", "popuplayout", [header, title, body, panel],
                  stretch="0,0,1,0")
    return document("PopupDialog", root, title="通知", size=(308, 228),
                    bg_props=[("styleSheet", "string", POPUP_STYLE)])


def skin_picker_dialog():
    # The previews are added by the window, one button per installed skin.
    body = layout("QVBoxLayout", "pickerlayout", [
        label("txtpicker", "{f 微软雅黑 13}点击一款皮肤即可更换，选择会保存到下次启动。{/f}"),
        widget("QWidget", "skinlist", props=[spoken("皮肤")]),
        layout("QHBoxLayout", "pickerbuttonlayout", [spacer("pickerbuttonspacer"),
                                                     button("closebtn", "关闭")])],
        margins=14, spacing=10, stretch="0,1,0")
    return document("SkinPickerDialog", body, title="更换皮肤")


def main():
    out = os.path.join(HERE, "layouts")
    os.makedirs(out, exist_ok=True)
    files = {
        "main_frame.ui": main_frame(),
        "main_frame_SX.ui": main_frame(),
        "main_frame_YZ.ui": main_frame(yz=True),
        "main_frame_HN.ui": main_frame_hn(),
        "logindialog.ui": login_dialog(),
        "agreementdialog.ui": agreement_dialog(),
        "aboutdialog.ui": about_dialog(),
        "PopupDialog.ui": popup_dialog(),
        "skinpicker_dialog.ui": skin_picker_dialog(),
    }
    for name, text in files.items():
        with open(os.path.join(out, name), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
