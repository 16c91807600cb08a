#!/usr/bin/env python3
"""Writes the layouts of the publishing windows (skin/layouts/*.ui): the publishing window
with its three compose pages, the single-box publishing window, the re-publish manager and
the publish history.

Built from the helpers of gen_main_layouts.py; run this script after changing it.
"""
import os

from gen_main_layouts import HERE, button, document, label, layout, prop, spacer, spoken, widget

# The fixed contents of the drop-downs and word buttons.
UNITS = ["吨", "方", "件", "车", "张", "公斤"]
COST_DESCRIPTIONS = ["价格高", "价高急走", "价格面议", "价格好商量", "全价"]
TRUCK_TYPES = ("3吨车 5吨车 8吨车 10吨车 20吨车 40吨车 挂车 半挂车 单桥车 双桥车 高栏车 五轮车 "
               "后八轮车 前四后八车 二拖三车 二拖四车 平板车 保温车 冷藏车 自卸车 封闭车 半封闭车 "
               "棉被车 集装箱车 斯太尔车 大货车 小货车 罐车 大篷车 底盘车").split()
GOODS = ("整车 零担 重货 抛货 泡货 普货 原料 配件 矿产 设备 仪器 电器 家俱 建材 钢材 木材 铸件 医药 "
         "食品 粮食 蔬菜 水果 饮料 白酒 牲畜 牧产品 渔产品 化工 化肥农药 轻工产品 危险品 石油及制品 "
         "煤炭 铁粉 焦炭 硅铁 电石 木板 板方 玻璃 烟花 树苗 密蜂 油漆 卷纸 毛发 饲料 面粉 自行车 "
         "收割机 萝卜 白菜 大蒜 蒜苔 圆葱 土豆 山药 牛蒡 豆角 青椒 大葱 梨 桃 苹果 香蕉 桔子 甘蔗 "
         "菠萝 西瓜 哈密瓜 柿子").split()
INTERVALS = ["不自动重发", "每5分钟重发一次", "每10分钟重发一次", "每20分钟重发一次",
             "每30分钟重发一次", "每40分钟重发一次"]
PAGE2_WORDS = (["重货", "设备", "钢材", "板材", "钢管", "货到自提", "有货速联系", "有车速联系", "货源："]
               + [str(d) for d in range(10)]
               + ["，", "。", ".", ";", "-", "->", "/", "空格", "<-退格", "车源："]
               + list("急需要求有发到回去车货吨米元多少定部订大小长宽空高半超付清款回或个到各限拉占方可走装号"
                      "每位源从请联系运重还我辆和价能发")
               + ["+", "(", ")"])
PAGE2_CATEGORIES = ["【常用短语】", "【常用字】", "【常用词】", "【单位】", "【运费】", "【货物大类】",
                    "【货物中类】", "【货物小类】", "【车辆长度】", "【车辆类型】", "【其它】",
                    "【常用短语2】"]
YZ_WORDS = ([str(d) for d in range(1, 10)] + ["0", ".", "=>", ",", ";", ":", "/", "<-退格"]
            + list("货车源急需要有去从请联系求运重空还我占装到回去辆和的吨方米位元部价抛可运能发"))
LOCAL_KEYWORDS = "【地方特色关键字】"
SPOKEN_WORDS = {".": "点", "-": "横线", "->": "箭头", "=>": "箭头", "/": "斜线", "+": "加号",
                "(": "左括号", ")": "右括号", ";": "分号", ":": "冒号", ",": "逗号",
                "，": "中文逗号", "。": "句号"}


def caption(name, text):
    return widget("QLabel", name, props=[("text", "string", text)])


def combo(name, said, entries=(), editable=False, current=None):
    props = [spoken(said)]
    if editable:
        props.append(("editable", "bool", "true"))
    items = "".join(f'<item><property name="text"><string>{e}</string></property></item>'
                    for e in entries)
    if current is not None:
        props.append(("currentIndex", "number", current))
    return widget("QComboBox", name, items, props=props)


def edit(name, said, width=None):
    props = [spoken(said)]
    if width:
        props.append(("maximumSize", "size", (width, 16777215)))
    return widget("QLineEdit", name, props=props)


def option(name, text, checked=False, said=None):
    props = [("text", "string", text)]
    if checked:
        props.append(("checked", "bool", "true"))
    if said:
        props.append(spoken(said))
    return widget("QRadioButton", name, props=props)


def check(name, text, said, visible=True):
    props = [("text", "string", text), spoken(said)]
    if not visible:
        props.append(("visible", "bool", "false"))
    return widget("QCheckBox", name, props=props)


def row(name, items, stretch=None, spacing=4):
    return layout("QHBoxLayout", name, items, spacing=spacing, stretch=stretch)


def column(name, items, stretch=None, spacing=4):
    return layout("QVBoxLayout", name, items, spacing=spacing, stretch=stretch)


def panel(name, inner, props=()):
    return widget("QWidget", name, inner, props=props)


def grid(name, items, columns, spacing=2):
    cells = "".join(f'<item row="{i // columns}" column="{i % columns}">{w}</item>'
                    for i, w in enumerate(items))
    margins = "".join(prop(p, "number", 0) for p in
                      ("leftMargin", "topMargin", "rightMargin", "bottomMargin"))
    return (f'<layout class="QGridLayout" name="{name}">{prop("horizontalSpacing", "number", spacing)}'
            f'{prop("verticalSpacing", "number", spacing)}{margins}{cells}</layout>')


def word_button(name, word):
    # Small buttons in a grid; the ones whose caption is a sign get a spoken name.
    return button(name, word, said=SPOKEN_WORDS.get(word))


def compose_box(name, said):
    # A plain-text editor: what is published is text without formatting. The window gives
    # it its font.
    return widget("QPlainTextEdit", name, props=[spoken(said), ("tabChangesFocus", "bool", "true")])


def pick_list(name, said):
    # Entries flow in columns, top to bottom and then left to right.
    return widget("QListWidget", name, props=[
        spoken(said), ("flow", "enum", "QListView::TopToBottom"),
        ("isWrapping", "bool", "true"), ("resizeMode", "enum", "QListView::Adjust"),
        ("uniformItemSizes", "bool", "true")])


def type_row(suffix):
    return [option("goodstype" + suffix, "即时货源", checked=True),
            option("carstype" + suffix, "即时车源")]


def sendto_row(suffix):
    return row("sendtorow" + suffix, [
        *type_row(suffix), spacer("sendtospacer" + suffix), caption("sendtocaption" + suffix, "发往:"),
        combo("sendto_prov" + suffix, "发往省份"), combo("sendto_city" + suffix, "发往城市")],
        stretch="0,0,1,0,0,0")


def from_row(n):
    return row("fromrow" + n, [
        caption("fromcaption" + n, "出发:"), combo("from_prov" + n, "出发省份"),
        combo("from_city" + n, "出发城市"), combo("from_town" + n, "出发县区"),
        spacer("fromspacer" + n)], stretch="0,0,0,0,1")


def arrival_row(k, extra=(), title="到达:"):
    return row("torow" + k, [
        caption("tocaption" + k, title), combo("to_prov" + k, "到达省份"),
        combo("to_city" + k, "到达城市"), combo("to_town" + k, "到达县区"), *extra,
        spacer("tospacer" + k)])


def contact_rows(n):
    phones = [check("phone1opt" + n, "", "必选电话"), check("netphoneopt" + n, "", "网络电话")]
    phones += [check(f"phone2_{k}opt{n}", "", f"电话{k}", visible=False) for k in range(1, 5)]
    mobiles = [check(f"mobile{k}opt{n}", "", f"手机{k}", visible=False) for k in range(1, 5)]
    names = [check("companyopt" + n, "", "公司名称"), check("realnameopt" + n, "", "联系人名")]
    return column("contact" + n, [
        row("contactrow" + n, [caption("contactcaption" + n, "联系:"), *phones,
                               spacer("contactspacer" + n)]),
        row("mobilerow" + n, [*mobiles, *names, spacer("mobilespacer" + n)])], spacing=2)


def autosend_row(n):
    return panel("autosendLayout" + n, row("autosendrow" + n, [
        caption("autosendcaption" + n, "自动重发:"),
        combo("autosendinv" + n, "重发间隔", INTERVALS, current=0),
        combo("autosendnum" + n, "重发次数", ["不自动重发"], current=0),
        check("saveautoresend" + n, "记住自动重发设置", "记住自动重发设置"),
        spacer("autosendspacer" + n)]))


def action_row(n, history_name):
    return row("actionrow" + n, [
        button("clearbtn" + n, "清空"), button("resendmgrbtn", "重发管理"),
        button(history_name, "历史记录"), spacer("actionspacer" + n),
        button(f"sendmsg{n}btn", "发布"), button("closebtn", "关闭")])


def compose_area(n, aids_buttons):
    return row("composerow" + n, [
        compose_box("testrichedit" + n, f"信息内容{n}"),
        column("composeaids" + n, [*aids_buttons, vertical_spacer("composeaidsspacer" + n)])],
        stretch="1,0")


def vertical_spacer(name):
    return (f'<spacer name="{name}"><property name="orientation"><enum>Qt::Vertical</enum>'
            '</property></spacer>')


def page1():
    # The quick-compose form: what the publisher has in the first row, what it seeks in the
    # second (the window swaps the two rows with the type).
    goods = panel("goodslayout", row("goodsrow", [
        combo("have_goods", "货物", GOODS, editable=True, current=-1),
        edit("goodsnum", "货物数量", width=60), combo("haveunit", "货物单位", UNITS, current=0),
        spacer("goodsspacer")]))
    cars = panel("carlayout", row("carrow", [
        edit("carsedt", "车辆数", width=50), caption("carscaption", "辆"),
        edit("carlongedt", "车长", width=50), caption("carlongcaption", "米"),
        combo("cartypecmb", "车型", TRUCK_TYPES, editable=True, current=-1),
        spacer("carspacer")]))
    form = row("quickform", [
        column("quicklabels", [label("txthave", "{f 微软雅黑 13}有{/f}"),
                               label("txtrequest", "{f 微软雅黑 13}求{/f}")]),
        panel("quickcreate", column("quickcreatelayout", [goods, cars]))], stretch="0,1")
    cost = row("costrow", [
        caption("costcaption", "运费:"),
        combo("costdescribe", "运费说明", COST_DESCRIPTIONS, editable=True, current=-1),
        edit("costedt", "运费", width=60), caption("costunitcaption", "元/"),
        combo("costunit", "运费单位", UNITS, current=0), spacer("costspacer"),
        button("crtaddbtn", "生成添加")])
    body = column("page1layout", [
        sendto_row("1"), from_row("1"), arrival_row("1"), form, cost,
        compose_area("1", [button("cykeywordbtn", "【常用短语】"),
                           button("localkw1btn", LOCAL_KEYWORDS)]),
        contact_rows("1"), autosend_row("1"), action_row("1", "sendhistorybtn")],
        stretch="0,0,0,0,0,1,0,0,0")
    return panel("page1", body)


def page2():
    # The phrases get a row of their own; the short words and signs share a grid.
    phrases = row("phraserow", [word_button("addkeybtn", w) for w in PAGE2_WORDS[:9]], spacing=2)
    words = column("wordcolumn", [phrases, grid("wordgrid", [word_button("addkeybtn", w)
                                                             for w in PAGE2_WORDS[9:]],
                                               columns=15)], spacing=2)
    categories = grid("categorygrid", [button("cywordbtn", c) for c in PAGE2_CATEGORIES]
                      + [button("localkw2btn", LOCAL_KEYWORDS)], columns=5)
    pickers = column("pickers2", [
        row("regionrow2", [
            caption("regioncaption2", "地区:"), combo("to_prov2", "地区省份"),
            button("addprovbtn", "添加省"), combo("to_city2", "地区城市"),
            button("addcitybtn", "添加市"), combo("to_town2", "地区县区"),
            button("addtownbtn", "添加县"), spacer("regionspacer2")]),
        arrival_row("4", [button("addtocitybtn", "添加线路")], title="线路:")])
    body = column("page2layout", [
        sendto_row("2"), from_row("2"), pickers, panel("wordpanel", words),
        panel("categorypanel", categories),
        compose_area("2", []), contact_rows("2"), autosend_row("2"),
        action_row("2", "sendhistorybtn2")], stretch="0,0,0,0,0,1,0,0,0")
    return panel("page2", body)


def page3():
    goods = panel("quick3Goods", column("quick3goodslayout", [
        caption("goodslistcaption", "货物:"), pick_list("goodslist", "货物"),
        row("goods3row", [caption("goodsnumcaption", "数量:"), edit("goodsnumcmb", "货物数量"),
                          combo("goodsunitcmb", "货物单位", UNITS, current=0)])], stretch="0,1,0"))
    cars = panel("quick3Cars", column("quick3carslayout", [
        row("carlists3", [
            column("carlongcol", [caption("carlonglistcaption", "车长:"),
                                  pick_list("carlonglist", "车长")], stretch="0,1"),
            column("cartypecol", [caption("cartypelistcaption", "车型:"),
                                  pick_list("cartypelist", "车型")], stretch="0,1")]),
        row("cars3row", [caption("carnumcaption", "车辆数:"), edit("carnumcmb", "车辆数")])],
        stretch="1,0"))
    price = column("price3", [
        caption("priceunitcaption", "运费:"), pick_list("priceunit", "运费单位"),
        row("price3row", [edit("pricecmb", "运费"), button("crtadd3btn", "生 成 信 息")])],
        stretch="0,1,0")
    form = panel("quick3HL", row("quick3layout", [goods, cars], stretch="1,1"))
    body = column("page3layout", [
        sendto_row("3"), from_row("3"), arrival_row("3"),
        row("quick3row", [form, price], stretch="3,1"),
        compose_area("3", [button("localkw3btn", LOCAL_KEYWORDS)]),
        contact_rows("3"), autosend_row("3"), action_row("3", "sendhistory3btn")],
        stretch="0,0,0,3,2,0,0,0")
    return panel("page3", body)


def page_tab(name, number, checked):
    props = [("text", "string", f"{{f 宋体 15 bold}} 发布信息{{c #FF0000}}({number}){{/c}}{{/f}}"),
             ("checkable", "bool", "true"), ("autoExclusive", "bool", "true")]
    if checked:
        props.append(("checked", "bool", "true"))
    return widget("CRichButton", name, props=props)


def sends_dialog():
    tabs = row("tabrow", [page_tab("send1btn", "一", True), page_tab("send2btn", "二", False),
                          page_tab("send3btn", "三", False), spacer("tabspacer")])
    pages = widget("QStackedWidget", "switch", page1() + page2() + page3())
    body = column("sendbody", [tabs, pages], stretch="0,1")
    return document("SendDialog", layout("QVBoxLayout", "sendlayout", [body], margins=6),
                    title="发布", size=(620, 620))


def sends_yz_dialog():
    words = grid("yzwordgrid", [word_button("addkeybtn", w) for w in YZ_WORDS], columns=16)
    tiles = row("tilebuttons", [
        button("prov_btn", "省"), button("city_btn", "市"), button("town_btn", "县"),
        button("comm_wordbtn", "常用词"), button("comm_phrasebtn", "常用短语"),
        button("car_time_btn", "车型/时间"), button("unit_btn", "计量单位"), spacer("tilespacer")])
    tile_panel = panel("tile_panel", grid("tile_panellayout", [], columns=1),
                       props=[spoken("词语面板"), ("minimumSize", "size", (0, 120))])
    body = column("yzbody", [
        row("yzsendto", [*type_row(""), spacer("yzsendtospacer"), caption("sendtocaption", "发往:"),
                         combo("sendto_prov", "发往省份"), combo("sendto_city", "发往城市")],
            stretch="0,0,1,0,0,0"),
        compose_box("testrichedit", "信息内容"), panel("yzwordpanel", words), tiles, tile_panel,
        row("yzactions", [button("clearbtn", "清空"), spacer("yzactionspacer"),
                          button("sendmsgbtn", "发布"), button("closebtn", "取消")])],
        stretch="0,1,0,0,0,0")
    return document("SendYZDialog", layout("QVBoxLayout", "yzlayout", [body], margins=6),
                    title="本地发布", size=(620, 560))


def stored_list(columns, said, alternate=False):
    header = "".join(f'<column><property name="text"><string>{c}</string></property></column>'
                     for c in columns)
    props = [("rootIsDecorated", "bool", "false"), spoken(said)]
    if alternate:
        props.append(("alternatingRowColors", "bool", "true"))
    body = "".join(prop(*p) for p in props)
    return f'<widget class="QTreeWidget" name="msglist">{body}{header}</widget>'


def resendmgr_dialog():
    body = column("resendbody", [
        stored_list(["类型", "内容", "发布间隔", "剩余次数"], "重发信息"),
        row("resendbuttons", [spacer("resendspacer"), button("delbtn", "删  除"),
                              button("closebtn", "关  闭")])], stretch="1,0")
    return document("ReSendMgrDialog", layout("QVBoxLayout", "resendlayout", [body], margins=8),
                    title="重发管理器", size=(400, 400))


def sendhistory_dialog():
    body = column("historybody", [
        stored_list(["类型", "内容", "时间"], "发布历史", alternate=True),
        row("historybuttons", [button("clearbtn", "清  空"), button("delbtn", "删  除"),
                               spacer("historyspacer"), button("copytoclipboardbtn", "复制"),
                               button("usebtn", "使  用"), button("nousebtn", "不使用"),
                               button("closebtn", "关  闭")])], stretch="1,0")
    return document("SendHistoryDialog", layout("QVBoxLayout", "historylayout", [body], margins=8),
                    title="选择历史记录", size=(560, 420))


def main():
    out = os.path.join(HERE, "layouts")
    files = {
        "sends_dialog.ui": sends_dialog(),
        "sends_YZ_dialog.ui": sends_yz_dialog(),
        "resendmgr_dialog.ui": resendmgr_dialog(),
        "sendhistory_dialog.ui": sendhistory_dialog(),
    }
    for name, text in files.items():
        with open(os.path.join(out, name), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
