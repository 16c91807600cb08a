/*
 * Builds the item lists of the popup menus from literal tables: a chain of name comparisons picks
 * the table, and one local helper turns its pairs into entries and marks where separators go. The
 * web pages of the tool menu sit in a table of their own, read both for the menu and for the plain
 * list of page names, so the two agree in items and order. No state is kept between calls; the
 * caller gets a fresh list it may change.
 */
#include "ui/main/main_menus.h"

#include <QStringList>

namespace kemo {
namespace {

// Captions need the UTF-8 conversion because they hold Chinese text; names are plain ASCII. A name
// in `separated` that matches no item is ignored without a sign, so renaming an item means
// renaming it there too.
std::vector<MenuEntry> entries(std::initializer_list<std::pair<const char*, const char*>> items,
                               std::initializer_list<const char*> separated = {}) {
    std::vector<MenuEntry> out;
    for (const auto& [name, caption] : items) {
        MenuEntry entry{QString::fromLatin1(name), QString::fromUtf8(caption), false};
        for (const char* s : separated) {
            // Separators go by name, not index, so a line follows its item when the order changes.
            // For "mgrbtn" the four flags come out false, true, false, false.
            if (entry.name == QLatin1String(s)) entry.separator_before = true;
        }
        out.push_back(entry);
    }
    return out;
}

// Each name is also the key with which MainFrame::declare_tool_items looks up the page's address,
// so a row added here both appears in the menu and gets its handler or its "unavailable" mark.
const std::initializer_list<std::pair<const char*, const char*>> kToolPages = {
    {"menu_tool_map", "物流地图"},      {"menu_tool_areacode", "邮编区号"},
    {"menu_tool_phone", "电话查询"},    {"menu_tool_road", "高速路况"},
    {"menu_tool_mainroad", "国道查询"}, {"menu_tool_train", "列车时刻"},
    {"menu_tool_ip", "IP查询"},         {"menu_tool_car", "车型大全"},
    {"menu_tool_calendar", "万年历"},   {"menu_tool_card", "身份证查询"},
    {"menu_tool_odograph", "里程查询"},
};

}  // namespace

std::vector<MenuEntry> menu_entries(const QString& button) {
    if (button == QLatin1String("realbtn")) {
        return entries({{"menu_allmsg", "即时信息"},
                        {"menu_goodmsg", "即时货源"},
                        {"menu_carmsg", "即时车源"}});
    }
    if (button == QLatin1String("mgrbtn")) {
        return entries({{"menu_searchsound", "搜索结果提示音"},
                        {"menu_highkeyword", "列表高亮关键字..."},
                        {"menu_tskeyword", "定制特色关键字..."},
                        {"menu_mgrsearchkey", "定制搜索管理..."}},
                       {"menu_highkeyword"});
    }
    if (button == QLatin1String("menusys")) {
        return entries({{"menu_sys_userinfo", "用户信息"},
                        {"menu_title_setting", "配置中心..."},
                        {"menu_title_exit", "退出"}},
                       {"menu_title_exit"});
    }
    // Four of these items repeat ones from "realbtn" and "mgrbtn" with their captions written out
    // again; a changed caption has to be changed in both places.
    if (button == QLatin1String("menuview")) {
        return entries({{"menu_allmsg", "即时信息"},
                        {"menu_goodmsg", "即时货源"},
                        {"menu_carmsg", "即时车源"},
                        {"menu_searchsound", "搜索结果提示音"},
                        {"menu_market", "行情分析..."}},
                       {"menu_searchsound", "menu_market"});
    }
    if (button == QLatin1String("menufind")) {
        return entries({{"menu_find_search1", "搜索..."},
                        {"menu_find_search2", "高级搜索..."},
                        {"menu_find_search3", "信息定制与搜索..."},
                        {"menu_find_mysend", "我的发布"},
                        {"menu_csearch", "定制搜索..."},
                        {"menu_mysearch", "我的关注"}},
                       {"menu_find_mysend"});
    }
    if (button == QLatin1String("menusend")) {
        return entries({{"menu_send_send1", "发布信息..."}, {"menu_send_send2", "快速发布..."}});
    }
    if (button == QLatin1String("menutool")) {
        // The two desktop programs stay out of kToolPages because they start a process and have no
        // page address to look up.
        std::vector<MenuEntry> out =
            entries({{"menu_tool_calc", "计算器"}, {"menu_tool_notepad", "记事本"}});
        std::vector<MenuEntry> pages = entries(kToolPages);
        // The line goes above whichever page comes first. front() needs a non-empty table; with
        // eleven pages the result has thirteen entries and the separator is on the third.
        pages.front().separator_before = true;
        out.insert(out.end(), pages.begin(), pages.end());
        return out;
    }
    if (button == QLatin1String("menuhelp")) {
        return entries({{"menu_title_help", "帮助中心"},
                        {"menu_title_update", "检查更新"},
                        {"menu_title_about", "关于我们..."}});
    }
    if (button == QLatin1String("usermenu")) {
        return entries({{"menu_user_usercenter", "个人中心"},
                        {"menu_user_website", "官方网站"},
                        {"menu_user_cancelautologin", "取消自动登录"},
                        {"menu_user_logout", "注销"},
                        {"menu_user_relogin", "重新登录..."}},
                       {"menu_user_cancelautologin"});
    }
    if (button == QLatin1String("menubtn")) {
        return entries({{"menu_title_setting", "配置中心..."},
                        {"menu_title_help", "帮助中心"},
                        {"menu_title_update", "检查更新"},
                        {"menu_title_about", "关于我们..."},
                        {"menu_title_exit", "退出"}},
                       {"menu_title_exit"});
    }
    return {};
}

// Keep in step with the branches of menu_entries: a name added only here would stand for a button
// whose menu is empty.
QStringList menu_buttons() {
    return {QStringLiteral("realbtn"),  QStringLiteral("mgrbtn"),   QStringLiteral("menusys"),
            QStringLiteral("menuview"), QStringLiteral("menufind"), QStringLiteral("menusend"),
            QStringLiteral("menutool"), QStringLiteral("menuhelp"), QStringLiteral("usermenu"),
            QStringLiteral("menubtn")};
}

QStringList tool_page_items() {
    QStringList names;
    for (const auto& [name, caption] : kToolPages) names << QString::fromLatin1(name);
    return names;
}

}  // namespace kemo
