// The main window's commands: what each of its controls and popup-menu items does,
// declared as tables.
#include <QMenu>
#include <QPushButton>

#include "clientcomm/i_client.h"
#include "db/cppsqlite3_exception.h"
#include "db/option_switches.h"
#include "ui/framework/prompter.h"
#include "ui/framework/skin_loader.h"
#include "ui/framework/web_link.h"
#include "ui/list/message_element.h"
#include "ui/list/message_list.h"
#include "ui/main/main_frame.h"
#include "ui/window_context.h"

namespace kemo {
namespace {

// A button caption that starts with a picture counts by its last characters only.
QString caption_words(const QString& caption, int count) {
    return caption.startsWith(QLatin1String("{i")) ? caption.right(count) : caption;
}

QString with_icon(bool icon_form, const char* picture, const QString& words) {
    return icon_form ? QStringLiteral("{i %1 4 0}{/i} %2").arg(QLatin1String(picture), words)
                     : words;
}

}  // namespace

void MainFrame::declare_controls() {
    auto quit = [this] {
        context_.client.stop();
        close();
    };
    controls_.on(QStringLiteral("closebtn"), quit);
    controls_.on(QStringLiteral("minbtn"), [this] { showMinimized(); });
    controls_.on(QStringLiteral("maxbtn"), [this] { showMaximized(); });
    controls_.on(QStringLiteral("restorebtn"), [this] { showNormal(); });
    controls_.on(QStringLiteral("leftvisiblebtn"), [this] { toggle_panel("leftpanel"); });
    controls_.on(QStringLiteral("encryptbtn"),
                 [this] { toggle_telephones(QStringLiteral("encryptbtn")); });
    if (profile_.alternate) {
        controls_.on(QStringLiteral("hiddenbtn"), [this] { toggle_panel("citypanel"); });
        controls_.on(QStringLiteral("bigbtn"), [this] { change_font_size(+2); });
        controls_.on(QStringLiteral("smallbtn"), [this] { change_font_size(-2); });
        controls_.on(QStringLiteral("nextpage"), [this] { master_->page_down(); });
        controls_.on(QStringLiteral("prevpage"), [this] { master_->page_up(); });
        controls_.on(QStringLiteral("nextline"), [this] { master_->line_down(); });
        controls_.on(QStringLiteral("prevline"), [this] { master_->line_up(); });
        return;
    }
    controls_.on(QStringLiteral("realbtn"), [this] { show_type_menu(); });
    controls_.on(QStringLiteral("searchLTLbtn"), [this] { toggle_ltl(); });
    if (profile_.local_buttons) {
        controls_.on(QStringLiteral("localmsgbtn"), [this] { back_to_home_city(); });
    }
    for (const char* name : {"mainscrollbtn", "searchscrollbtn"}) {
        const QString button = QString::fromLatin1(name);
        controls_.on(button, [this, button] { toggle_follow(button); });
    }
    controls_.on(QStringLiteral("mastertotopbtn"), [this] { master_->home(); });
    controls_.on(QStringLiteral("searchtotopbtn"), [this] { search_->home(); });
}

void MainFrame::declare_menu_items() {
    menu_items_.on(QStringLiteral("menu_allmsg"),
                   [this] { change_type(0, QStringLiteral("即时信息")); });
    menu_items_.on(QStringLiteral("menu_goodmsg"),
                   [this] { change_type(1, QStringLiteral("即时货源")); });
    menu_items_.on(QStringLiteral("menu_carmsg"),
                   [this] { change_type(2, QStringLiteral("即时车源")); });
    menu_items_.on(QStringLiteral("menu_title_exit"), [this] {
        context_.client.stop();
        close();
    });
}

void MainFrame::click(const QString& name) {
    if (!controls_.run(name)) menu_items_.run(name);
}

void MainFrame::show_type_menu() {
    QMenu menu(this);
    for (auto [item, text] : {std::pair{"menu_allmsg", "即时信息"},
                              {"menu_goodmsg", "即时货源"},
                              {"menu_carmsg", "即时车源"}}) {
        QAction* action = menu.addAction(QString::fromUtf8(text));
        const QString item_name = QString::fromLatin1(item);
        action->setObjectName(item_name);
        connect(action, &QAction::triggered, this,
                [this, item_name] { menu_items_.run(item_name); });
    }
    if (QWidget* button = control(QStringLiteral("realbtn"))) {
        menu.exec(button->mapToGlobal(QPoint(0, button->height())));
    }
}

void MainFrame::change_type(int type, const QString& caption) {
    context_.client.CityChange(context_.client.current_city(), type);
    if (auto* real = find_control<QPushButton>(root_, QStringLiteral("realbtn"))) {
        real->setText(caption);
    }
}

void MainFrame::toggle_ltl() {
    const bool ltl = context_.client.current_city_type() == 5;
    context_.client.CityChange(context_.client.current_city(), ltl ? 0 : 5);
    if (auto* button = find_control<QPushButton>(root_, QStringLiteral("searchLTLbtn"))) {
        button->setText(ltl ? QStringLiteral("{i allmsg_ico.png 4 1}{/i} 零坦")
                            : QStringLiteral("{i allmsg_ico.png 4 1}{/i} 全部"));
    }
}

void MainFrame::back_to_home_city() {
    if (QWidget* panel = control(QStringLiteral("searchpanle"))) panel->hide();
    messages_.set_search_panel_visible(false);
    if (master_ != nullptr && master_->isHidden()) master_->show();
    try {
        OptionSwitches(context_.db).set(setting2::kShowSearchPanel, false);
    } catch (const CppSQLite3Exception&) {
        // The panel stays hidden now; only the next start may show it again.
    }
    context_.client.CityChange(context_.client.get_default_city(), 0);
}

void MainFrame::toggle_panel(const char* panel) {
    if (QWidget* w = control(QString::fromLatin1(panel))) w->setVisible(w->isHidden());
}

void MainFrame::change_font_size(int step) {
    const int size = master_->get_font_size();
    if (step > 0 ? size < 48 : size > 16) {
        master_->set_font(master_->get_font_face(), master_->get_font_style(), size + step);
    }
}

void MainFrame::toggle_follow(const QString& button_name) {
    auto* button = find_control<QPushButton>(root_, button_name);
    const bool search = button_name.startsWith(QLatin1String("search"));
    CMessageListUI* list = search ? search_ : master_;
    if (button == nullptr || list == nullptr) return;
    // The long captions name the action ("停止滚动" stops), the short ones the state
    // ("滚动" is following, and a click stops it).
    const bool short_form = button_name.endsWith(QLatin1String("2btn"));
    const QString caption = button->text();
    const bool icon_form = !search && caption.startsWith(QLatin1String("{i"));
    const QString words = caption_words(caption, short_form ? 2 : 4);
    const bool following_now =
        words == (short_form ? QStringLiteral("滚动") : QStringLiteral("停止滚动"));
    list->set_follow(!following_now);
    QString next;
    if (short_form) {
        next = following_now ? QStringLiteral("停止") : QStringLiteral("滚动");
    } else {
        next = following_now ? QStringLiteral("开始滚动") : QStringLiteral("停止滚动");
    }
    button->setText(with_icon(icon_form, "stop_ico.png", next));
}

void MainFrame::toggle_telephones(const QString& button_name) {
    auto* button = find_control<QPushButton>(root_, button_name);
    if (button == nullptr) return;
    const QString caption = button->text();
    const bool icon_form = caption.startsWith(QLatin1String("{i"));
    const bool hide = caption_words(caption, 2) == QStringLiteral("加密");
    for (CMessageListUI* list : {master_, search_}) {
        if (list != nullptr) list->set_show_tel(!hide);
    }
    button->setText(with_icon(icon_form, "encrypt_ico.png",
                              hide ? QStringLiteral("解密") : QStringLiteral("加密")));
}

void MainFrame::city_clicked(const QString& city_name) {
    IClient& client = context_.client;
    const std::string city = city_name.toStdString();
    if (client.can_search_city(city)) {
        client.CityChange(city, client.current_city_type());
        return;
    }
    const std::string user_type = client.get_user_type();
    const char level = user_type.size() >= 3 ? user_type[user_type.size() - 3] : '0';
    prompter().show_message(this, QStringLiteral("提示"),
                            level == '1' ? QStringLiteral("省级用户不能切换本省以外的城市信息！")
                                         : QStringLiteral("市级用户不能切换本市以外的城市信息！"));
}

void MainFrame::open_row_link(CMessageElementUI* row, int link) {
    if (row == nullptr || link < 0 || link >= row->link_count()) return;
    open_web_link(QString::fromStdString(row->link_target(link)));
}

}  // namespace kemo
