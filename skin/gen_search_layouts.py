#!/usr/bin/env python3
"""Writes the layouts of the search windows (skin/layouts/*.ui): the search window, the
city picker, the saved-search editor, the saved-search manager and the history manager.

Built from the helpers of gen_main_layouts.py; run this script after changing it.
"""
import os

from gen_main_layouts import (HERE, button, document, label, layout, prop, spacer, spoken,
                              widget)


def caption(name, text):
    return widget("QLabel", name, props=[("text", "string", text)])


def pick_list(name, said):
    return widget("QListWidget", name, props=[spoken(said)])


def combo(name, said, editable=False):
    props = [spoken(said)]
    if editable:
        props.append(("editable", "bool", "true"))
    return widget("QComboBox", name, props=props)


def edit(name, said, tip=None):
    props = [spoken(said)]
    if tip:
        props.append(("toolTip", "string", tip))
    return widget("QLineEdit", name, props=props)


def column(name, items, stretch=None):
    return layout("QVBoxLayout", name, items, spacing=4, stretch=stretch)


def row(name, items, stretch=None):
    return layout("QHBoxLayout", name, items, spacing=6, stretch=stretch)


def labelled_list(prefix, title, said):
    return column(prefix + "col", [caption(prefix + "caption", title), pick_list(prefix, said)],
                  stretch="0,1")


def history_box(combo_name, edit_name, said):
    # A keyword box with its history: choosing an entry copies it into the edit.
    return row(edit_name + "row", [edit(edit_name, said), combo(combo_name, said + "历史")],
               stretch="3,1")


def close_row(name):
    return row(name + "closerow", [spacer(name + "closespacer"), button("closebtn", "关  闭")])


def citysel_dialog():
    lists = row("picklayout", [
        labelled_list("provlist", "省(双击添加):", "省"),
        labelled_list("citylist", "市(双击添加):", "市"),
        labelled_list("townlist", "县(双击添加):", "县"),
        column("buttonscol", [button("addbtn", "添  加"), button("addallcitybtn", "市全加"),
                              button("addalltownbtn", "县全加"), button("delbtn", "删  除"),
                              button("clearbtn", "清  空"), spacer("buttonsspacer")]),
        labelled_list("keywordlist", "关键字(双击删除):", "已选城市"),
    ])
    body = column("cityselbody", [lists, row("cityselbuttons", [
        spacer("cityselspacer"), button("createbtn", "生  成"), button("closebtn", "关  闭")])],
        stretch="1,0")
    return document("CitySelDialog", layout("QVBoxLayout", "citysellayout", [body], margins=8),
                    title="高级搜索城市选择", size=(700, 500))


def option(name, text, checked=False):
    props = [("text", "string", text)]
    if checked:
        props.append(("checked", "bool", "true"))
    return widget("QRadioButton", name, props=props)


def search_page1():
    # Keywords collected from the catalogue, the vocabulary and the histories.
    pickers = row("page1lists", [
        labelled_list("provlist", "省/类别:", "省或关键字类别"),
        labelled_list("citylist", "市/类别:", "市或关键字类别"),
        labelled_list("townlist", "县/关键字:", "县或关键字"),
        column("page1buttons", [button("addbtn", "添  加"), button("addallcitybtn", "市全加"),
                                button("addalltownbtn", "县全加"), button("delbtn", "删  除"),
                                button("clearbtn", "清  空"), spacer("page1spacer")]),
        labelled_list("keywordlist", "搜索关键字(双击删除):", "搜索关键字"),
    ])
    history = row("page1history", [
        caption("historykwcaption", "历史搜索:"), history_box("historykwcmb", "historykwedit",
                                                               "历史搜索"),
        button("addhistorykwbtn", "添加")], stretch="0,1,0")
    mine = row("page1mine", [
        caption("keywordcaption", "我的关键字:"), history_box("keywordcmb", "keywordedit",
                                                              "我的关键字"),
        button("addmykeybtn", "添加")], stretch="0,1,0")
    actions = row("page1actions", [label("txtusercity1"), spacer("page1actionspacer"),
                                   button("savemysearch1btn", "存为我的关注"),
                                   button("search1btn", "搜  索")])
    return widget("QWidget", "page1", column("page1layout", [pickers, history, mine, actions],
                                             stretch="1,0,0,0"))


def search_page2():
    form1 = column("form1", [
        caption("key1_1caption", "关键字1：(多个关键字用分号隔开，只要有一个关键字出现就算符合条件)"),
        row("key1_1line", [history_box("key1_1", "key1_1edit", "关键字1"),
                           button("cityselbtn", "选择城市")], stretch="1,0"),
        caption("key1_2caption", "关键字2：(多个关键字用分号隔开，必需所有关键字都出现才算符合条件)"),
        history_box("key1_2", "key1_2edit", "关键字2"),
        row("form1actions", [label("txtusercity2"), spacer("form1spacer"),
                             button("clear1btn", "清  空"), button("search2_1btn", "搜  索")])])
    form2 = column("form2", [
        label("txtusercity3"),
        row("form2line", [combo("key2_1", "回程省份"), combo("key2_2", "回程城市"),
                          history_box("key2_3", "key2_3edit", "回程关键字")], stretch="0,0,1"),
        row("form2actions", [label("txtusercity4"), spacer("form2spacer"),
                             button("clear2btn", "清  空"), button("search2_2btn", "搜  索")])])
    form3 = column("form3", [
        label("txtusercity5"),
        row("form3line", [combo("key3_1", "出发省份"), combo("key3_2", "出发城市"),
                          history_box("key3_3", "key3_3edit", "任一关键字"),
                          button("citysel3btn", "选择城市")], stretch="0,0,1,0"),
        row("form3line2", [caption("key3_4caption", "且包含:"),
                           history_box("key3_4", "key3_4edit", "全部关键字")], stretch="0,1"),
        row("form3actions", [spacer("form3spacer"), button("clear3btn", "清  空"),
                             button("search2_3btn", "搜  索")])])
    return widget("QWidget", "page2", column("page2layout", [form1, form2, form3,
                                                             spacer("page2spacer")]))


def search_page3():
    form1 = column("form4", [
        row("key4_1line", [caption("key4_1caption", "出发城市:"),
                           history_box("key4_1", "key4_1edit", "出发城市"),
                           button("startcitybtn", "选择"), button("clearstartcitybtn", "清除")],
            stretch="0,1,0,0"),
        row("key4_2line", [caption("key4_2caption", "到达城市:"),
                           history_box("key4_2", "key4_2edit", "到达城市"),
                           button("endcitybtn", "选择"), button("clearendcitybtn", "清除")],
            stretch="0,1,0,0"),
        row("key4_3line", [caption("key4_3caption", "关键字:"),
                           history_box("key4_3", "key4_3edit", "关键字"),
                           button("search3_1btn", "搜  索")], stretch="0,1,0")])
    lists = row("form5lists", [
        labelled_list("prov5list", "省:", "省"), labelled_list("city5list", "市:", "市"),
        labelled_list("town5list", "县:", "县"),
        column("form5buttons", [button("selprov5btn", "出发省"), button("selcity5btn", "出发市"),
                                button("addallcity5btn", "市全加"),
                                button("addalltown5btn", "县全加"), spacer("form5spacer")]),
        labelled_list("fromcity5list", "出发城市(双击删除):", "出发城市"),
        labelled_list("tocity5list", "到达城市(双击删除):", "到达城市")])
    actions = row("form5actions", [caption("keyword5caption", "关键字:"),
                                   edit("keyword5edit", "关键字"), spacer("form5actionspacer"),
                                   button("savemysearch3btn", "存为我的关注"),
                                   button("search5btn", "搜  索")], stretch="0,1,0,0,0")
    return widget("QWidget", "page3", column("page3layout", [form1, lists, actions],
                                             stretch="0,1,0"))


def search_dialog():
    options = row("optionrow", [option("search1opt", "关键字搜索", checked=True),
                                option("search2opt", "高级搜索"), option("search3opt", "多城市搜索"),
                                spacer("optionspacer")])
    pages = widget("QStackedWidget", "switch",
                   search_page1() + search_page2() + search_page3())
    body = column("searchbody", [options, pages, close_row("search")], stretch="0,1,0")
    return document("SearchDialog", layout("QVBoxLayout", "searchlayout", [body], margins=8),
                    title="搜索", size=(760, 560))


def searchcustomer_dialog():
    lists = row("customerlists", [
        labelled_list("provlist", "省：", "省"),
        labelled_list("citylist", "可选市：(双击添加)", "可选市"),
        labelled_list("searchcitylist", "搜索市：(双击删除)", "搜索市")])
    body = column("customerbody", [
        row("typerow", [caption("msgtypecaption", "信息类型:"), combo("msgtypecmb", "信息类型"),
                        spacer("typespacer")]),
        lists,
        caption("key1_1caption", "关键字1：(多个关键字用分号隔开，只要有一个关键字出现就算符合条件)"),
        row("key1_1line", [history_box("key1_1", "key1_1edit", "关键字1"),
                           button("cityselbtn", "选择城市")], stretch="1,0"),
        caption("key1_2caption", "关键字2：(多个关键字用分号隔开，必需所有关键字都出现才算符合条件)"),
        history_box("key1_2", "key1_2edit", "关键字2"),
        row("customeractions", [spacer("customerspacer"),
                                button("savemysearchbtn", "存为我的关注"),
                                button("searchbtn", "搜  索"), button("closebtn", "关  闭")])],
        stretch="0,1,0,0,0,0,0")
    return document("SearchCustomerDialog",
                    layout("QVBoxLayout", "customerlayout", [body], margins=8),
                    title="信息定制与多地搜索", size=(500, 500))


def stored_list(columns, said):
    header = "".join(f'<column><property name="text"><string>{c}</string></property></column>'
                     for c in columns)
    props = "".join(prop(*p) for p in [("rootIsDecorated", "bool", "false"), spoken(said)])
    return f'<widget class="QTreeWidget" name="msglist">{props}{header}</widget>'


def searchmgr_dialog():
    body = column("mgrbody", [
        stored_list(["序号", "搜索条件"], "定制搜索"),
        row("mgrbuttons", [button("addbtn", "添 加"), button("delbtn", "删 除"),
                           button("upbtn", "上 移"), button("downbtn", "下 移"),
                           spacer("mgrspacer"), button("closebtn", "关 闭")])], stretch="1,0")
    return document("SearchMgrDialog", layout("QVBoxLayout", "mgrlayout", [body], margins=8),
                    title="定制搜索管理", size=(520, 360))


def searchhistorymgr_dialog():
    body = column("historybody", [
        stored_list(["序号", "条件"], "搜索历史"),
        row("historybuttons", [spacer("historyspacer"), button("delbtn", "删  除"),
                               button("closebtn", "关  闭")])], stretch="1,0")
    return document("SearchHistoryMgrDialog",
                    layout("QVBoxLayout", "historylayout", [body], margins=8),
                    title="搜索历史管理器", size=(520, 400))


def main():
    out = os.path.join(HERE, "layouts")
    files = {
        "citysel_dialog.ui": citysel_dialog(),
        "search_dialog.ui": search_dialog(),
        "searchcustomer_dialog.ui": searchcustomer_dialog(),
        "searchmgr_dialog.ui": searchmgr_dialog(),
        "searchhistorymgr_dialog.ui": searchhistorymgr_dialog(),
    }
    for name, text in files.items():
        with open(os.path.join(out, name), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
