#!/usr/bin/env python3
"""Writes the layouts of the detail view and its windows, and of the favourites and
blocked-users windows (skin/layouts/*.ui), with the helpers of gen_main_layouts.py.

Run this script after changing it and commit what it writes. Standard library only.
"""
import os
import re

from gen_main_layouts import (HERE, button, document, label, layout, prop, spacer, spoken,
                              widget)

RED = (255, 0, 0)


def field_label(name, text, buddy=None):
    # A caption names the field beside it for screen readers (its buddy), which read the
    # field's value.
    props = [("text", "string", text)]
    if buddy:
        props.append(("buddy", "cstring", buddy))
    return widget("QLabel", name, props=props)


def first_widget(control):
    # The name of the first widget of a control or of a layout of controls.
    found = re.search(r'<widget class="[^"]*" name="([^"]*)"', control)
    return found.group(1) if found else None


def plain_value(name):
    # A field shown as plain text; the window sets its colour where it matters.
    return widget("QLabel", name, props=[("text", "string", ""),
                                         ("textFormat", "enum", "Qt::PlainText"),
                                         ("textInteractionFlags", "set",
                                          "Qt::TextSelectableByMouse")])


def grid(name, rows):
    # Rows of (label, control) in a two-column grid.
    items = []
    for r, (caption_name, caption, control) in enumerate(rows):
        items.append(f'<item row="{r}" column="0">'
                     f'{field_label(caption_name, caption, first_widget(control))}</item>')
        items.append(f'<item row="{r}" column="1">{control}</item>')
    return (f'<layout class="QGridLayout" name="{name}" columnstretch="0,1">{prop("horizontalSpacing", "number", 6)}'
            f'{prop("verticalSpacing", "number", 4)}' + "".join(items) + "</layout>")


def fixed_size(w, h):
    return [("minimumSize", "size", (w, h)), ("maximumSize", "size", (w, h))]


def detail_dialog():
    message = widget("CRichLabel", "detail_msg", props=[
        ("text", "string", ""), ("wordBreak", "bool", "true"), spoken("信息内容"),
        ("minimumSize", "size", (0, 150))])
    phone_row = layout("QHBoxLayout", "tellayout", [
        widget("CRichLabel", "detail_tel", props=[("text", "string", ""),
                                                  ("wordBreak", "bool", "true"),
                                                  spoken("电话")]),
        button("CallTelbtn", "拨打电话")], spacing=8, stretch="1,0")
    integrity = widget("CRichButton", "Integrity", props=[
        ("text", "string", "{i star.png 3 0}" * 5), ("toolTip", "string", "点击查看诚信评价规则"),
        spoken("诚信等级"), ("cursor", "cursor", "PointingHandCursor")])
    # Named by what it shows (the publisher or a networked notice); its caption says what
    # that is.
    user = widget("CRichButton", "userbtn", props=[
        ("text", "string", ""), ("cursor", "cursor", "PointingHandCursor")])
    fields = grid("fieldlayout", [
        ("lblfrom", "出发城市：", plain_value("txtFromCity")),
        ("lblto", "发布到：", plain_value("txtToCity")),
        ("lblstate", "信息状态：", plain_value("txtstate")),
        ("lbluser", "信息来源：", layout("QHBoxLayout", "userlayout", [user, spacer("userspacer")])),
        ("lbltime", "发布时间：", plain_value("txtSendTime")),
        ("lblintegrity", "诚信等级：",
         layout("QHBoxLayout", "integritylayout", [integrity, spacer("integrityspacer")])),
    ])
    models = "".join(f"<item>{prop('text', 'string', m)}</item>"
                     for m in ("华为F201", "华为ETS2222+", "中兴WP826A"))
    teltype = (f'<widget class="QComboBox" name="teltype">{prop("editable", "bool", "false")}'
               f'{prop("currentIndex", "number", -1)}{models}</widget>')
    panel = widget("QGroupBox", "downloadpanel", layout("QVBoxLayout", "downloadlayout", [
        widget("QLabel", "downloadhint", props=[
            ("text", "string", "提示：请正确选择您的电话型号，否则系统将无法正常运行！"),
            ("styleSheet", "string", "color: red;"), ("wordWrap", "bool", "true")]),
        grid("downloadgrid", [
            ("lbldownstate", "当前状态：", plain_value("downstate")),
            ("lblteltype", "电话型号：", teltype),
        ]),
        layout("QHBoxLayout", "downloadbuttons", [
            spacer("downloadspacer"), button("downloadbtn", "下  载"),
            button("closedlpanel", "关  闭")], spacing=6)], margins=6, spacing=4),
        props=[("title", "string", "  抢拨器下载"), ("visible", "bool", "false")])
    buttons = layout("QHBoxLayout", "buttonlayout", [
        button("DelMsgbtn", "删  除"), button("TradeMsgbtn", "成  交"),
        button("FavMsgbtn", "收  藏"), button("ReserveCarbtn", "定  车"),
        button("add2BlackListbtn", "屏 蔽"), button("blacklistmgrbtn", "已屏蔽用户"),
        spacer("buttonspacer"), button("closebtn", "关  闭")], spacing=6)
    body = layout("QVBoxLayout", "detaillayout", [message, phone_row, fields, panel, buttons],
                  margins=12, spacing=8, stretch="1,0,0,0,0")
    return document("DetailDialog", body, title="详细信息", size=(550, 500))


def user_info_dialog():
    rows = [("lblaccount", "用户名称：", "txtaccount", "（用户名隐藏）"),
            ("lblrank", "用户等级：", "txtuserrank", ""),
            ("lblcity", "所在城市：", "txtusercity", ""),
            ("lblcredit", "信用网址：", "txtcreditsite", "该用户尚未申请成为本网信用会员"),
            ("lblyellow", "个人黄页：", "txtyellowpage", "未开通"),
            ("lblphone1", "电话号码1：", "txtphone1", ""),
            ("lblphone2", "电话号码2：", "txtphone2", ""),
            ("lblmobile", "手机号码：", "txtmobile", ""),
            ("lblnetphone", "网络电话：", "txtnetphone", ""),
            ("lblusername", "网络昵称：", "txtusername", ""),
            ("lblrealname", "真实姓名：", "txtrealname", ""),
            ("lblcompany", "公司名称：", "txtcompany", ""),
            ("lbladdress", "经营地点：", "txtaddress", ""),
            ("lblwebsite", "公司网址：", "txtwebsite", "")]
    fields = grid("userinfogrid", [
        (lbl, caption, widget("QLabel", name, props=[
            ("text", "string", text), ("wordWrap", "bool", "true"),
            ("textFormat", "enum", "Qt::PlainText"),
            ("textInteractionFlags", "set", "Qt::TextSelectableByMouse")]))
        for lbl, caption, name, text in rows])
    body = layout("QVBoxLayout", "userinfolayout", [
        fields, layout("QHBoxLayout", "userinfobuttons", [spacer("userinfospacer"),
                                                           button("closebtn", "关  闭")])],
        margins=16, spacing=10, stretch="1,0")
    return document("UserInfoDialog", body, title="用户信息", size=(400, 560))


def web_dialog(name, title, view, size):
    # A web page with a close button: the rating rules, the reservation page.
    body = layout("QVBoxLayout", name + "layout", [
        widget("CWebView", view, props=[spoken(title)]),
        layout("QHBoxLayout", name + "buttons", [spacer(name + "spacer"),
                                                 button("closebtn", "关  闭")])],
        margins=6, spacing=6, stretch="1,0")
    return document(name, body, title=title, size=size)


def black_list_manager():
    table = widget("QTableWidget", "msglist", props=[
        spoken("屏蔽用户"), ("selectionBehavior", "enum", "QAbstractItemView::SelectRows"),
        ("selectionMode", "enum", "QAbstractItemView::SingleSelection"),
        ("editTriggers", "set", "QAbstractItemView::NoEditTriggers"),
        ("wordWrap", "bool", "true"), ("columnCount", "number", 2)])
    hint = widget("QLabel", "delhint", props=[("text", "string", "双击即可删除屏蔽用户"),
                                              ("styleSheet", "string", "color: red;")])
    body = layout("QVBoxLayout", "blacklistlayout", [
        table, layout("QHBoxLayout", "blacklistbuttons", [
            hint, spacer("blacklistspacer"), button("delbtn", "删 除"),
            button("delallbtn", "删除所有"), button("closebtn", "关 闭")], spacing=6)],
        margins=4, spacing=6, stretch="1,0")
    return document("BlackListMgrDialog", body, title="管理屏蔽用户", size=(400, 400))


def favorites_dialog():
    favourites = widget("CMessageListUI", "Favorites", props=[
        ("sepheight", "number", 1), ("sepimm", "string", "false"), spoken("收藏的信息")])
    body = layout("QVBoxLayout", "favoriteslayout", [
        favourites, layout("QHBoxLayout", "favoritesbuttons", [
            spacer("favoritesspacer"), button("DelMsgbtn", "删  除"),
            button("closebtn", "关  闭")], spacing=6)],
        margins=4, spacing=6, stretch="1,0")
    return document("FavoritesDialog", body, title="收藏夹", size=(700, 500))


def main():
    out = os.path.join(HERE, "layouts")
    files = {
        "detail_dialog.ui": detail_dialog(),
        "userinfo_dialog.ui": user_info_dialog(),
        "Integrity_dialog.ui": web_dialog("IntegrityDialog", "诚信评价规则", "ie", (600, 480)),
        "page_window.ui": web_dialog("PageWindow", "网页", "web", (900, 640)),
        "blacklistmgr_dialog.ui": black_list_manager(),
        "favoritesdialog.ui": favorites_dialog(),
    }
    for name, text in files.items():
        with open(os.path.join(out, name), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
