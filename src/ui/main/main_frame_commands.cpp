// The main window's commands: what each of its controls and popup-menu items does,
// declared as tables.
#include <QMenu>
#include <QPushButton>
#include <memory>

#include "clientcomm/i_client.h"
#include "clientcomm/sotp_vocabulary.h"
#include "db/account_store.h"
#include "db/cppsqlite3_exception.h"
#include "db/option_switches.h"
#include "platform/deployment_settings.h"
#include "platform/restart_marker.h"
#include "ui/framework/app_event.h"
#include "ui/framework/prompter.h"
#include "ui/framework/skin_loader.h"
#include "ui/framework/web_link.h"
#include "ui/list/message_element.h"
#include "ui/list/message_list.h"
#include "ui/main/main_frame.h"
#include "ui/main/main_frame_codes.h"
#include "ui/main/main_menus.h"
#include "ui/search/live_alerts.h"
#include "ui/window_context.h"

namespace kemo {
namespace {

// A button caption that starts with a picture counts by its last characters only.
QString caption_words(const QString& caption, int count) {
    // The words after the picture are all that callers compare, so only the right-hand end is
    // kept: "{i stop_ico.png 4 0}{/i} 停止滚动" with count 4 gives "停止滚动". A caption without a picture
    // comes back whole, whatever count is.
    return caption.startsWith(QLatin1String("{i")) ? caption.right(count) : caption;
}

// Rebuilds a caption in the form it was read in, so that the next click can take it apart again
// with caption_words. The words have to stay last, after the picture markup.
QString with_icon(bool icon_form, const char* picture, const QString& words) {
    return icon_form ? QStringLiteral("{i %1 4 0}{/i} %2").arg(QLatin1String(picture), words)
                     : words;
}

}  // namespace

// Fills the table that click() runs from. The handlers read members such as master_ and
// skin_number_ when they run, not when they are declared, so they see the values of that moment.
// Which controls are declared depends on the layout's profile.
void MainFrame::declare_controls() {
    // Ends the session before the window closes; menu_title_exit and the update item use the same
    // order.
    auto quit = [this] {
        context_.client.stop();
        close();
    };
    controls_.on(QStringLiteral("closebtn"), quit);
    controls_.on(QStringLiteral("minbtn"), [this] { showMinimized(); });
    controls_.on(QStringLiteral("maxbtn"), [this] { showMaximized(); });
    controls_.on(QStringLiteral("restorebtn"), [this] { showNormal(); });
    controls_.on(QStringLiteral("leftvisiblebtn"), [this] { toggle_left_panel(); });
    if (context_.deployment.web_left_panel) {
        controls_.on(QStringLiteral("leftAdBtn"), [this] { toggle_advertisement(); });
    } else {
        // The control stays known to the table, with a reason for being unavailable, instead of
        // simply missing from it.
        controls_.unavailable(QStringLiteral("leftAdBtn"), QStringLiteral("网页广告未启用"));
    }
    controls_.on(QStringLiteral("encryptbtn"),
                 [this] { toggle_telephones(QStringLiteral("encryptbtn")); });
    // These handlers use master_ without a null check, here and in change_font_size, so a layout
    // with paging buttons must also have the "Master" list.
    if (profile_.paging_buttons) {
        controls_.on(QStringLiteral("hiddenbtn"), [this] { toggle_panel("citypanel"); });
        controls_.on(QStringLiteral("bigbtn"), [this] { change_font_size(+2); });
        controls_.on(QStringLiteral("smallbtn"), [this] { change_font_size(-2); });
        controls_.on(QStringLiteral("nextpage"), [this] { master_->page_down(); });
        controls_.on(QStringLiteral("prevpage"), [this] { master_->page_up(); });
        controls_.on(QStringLiteral("nextline"), [this] { master_->line_down(); });
        controls_.on(QStringLiteral("prevline"), [this] { master_->line_up(); });
    }
    controls_.on(profile_.favourites_button, [this] { context_.navigator.open_favorites(this); });
    controls_.on(QStringLiteral("marketbtn"), [this] { context_.navigator.open_market(this); });
    if (!profile_.settings_button.isEmpty())
        controls_.on(profile_.settings_button, [this] { open_settings(); });
    if (profile_.menu_buttons) {
        for (const QString& button : menu_buttons()) {
            // The name is captured by value because the loop's reference is gone by the time the
            // button is clicked.
            controls_.on(button, [this, button] { show_menu(button); });
        }
        controls_.on(QStringLiteral("searchLTLbtn"), [this] { toggle_ltl(); });
        controls_.on(QStringLiteral("skinbtn"), [this] {
            // The picker gets the number in use now, and its choice comes back through
            // choose_skin, which both keeps and applies it.
            context_.navigator.open_skin_picker(this, skin_number_,
                                                [this](int number) { choose_skin(number); });
        });
        controls_.on(QStringLiteral("mainscrollbtn"),
                     [this] { toggle_follow(QStringLiteral("mainscrollbtn")); });
        controls_.on(QStringLiteral("mastertotopbtn"), [this] { master_->home(); });
        controls_.on(QStringLiteral("mysendbtn"), [this] { show_my_messages(); });
    }
    if (profile_.local_buttons) {
        controls_.on(QStringLiteral("localmsgbtn"), [this] { back_to_home_city(); });
        controls_.on(QStringLiteral("localsendbtn"),
                     [this] { context_.navigator.open_local_send(this); });
    }
    // The handlers below call search_ directly for scrolling to the top, so this flag may only be
    // set where the layout has a separate search list.
    if (profile_.search_panel) {
        controls_.on(QStringLiteral("searchscrollbtn"),
                     [this] { toggle_follow(QStringLiteral("searchscrollbtn")); });
        controls_.on(QStringLiteral("searchtotopbtn"), [this] { search_->home(); });
        controls_.on(QStringLiteral("closesearchbtn"), [this] { close_search_panel(); });
        controls_.on(QStringLiteral("maxsearchbtn"), [this] { toggle_search_panel_size(); });
    }
    declare_search_controls();
    declare_send_controls();
}

// Fills the table behind the popup menus. make_menu looks entries up here by name: an entry with
// no handler is still shown, but greyed out. A new menu line therefore needs both its entry and a
// handler under the same name.
void MainFrame::declare_menu_items() {
    // These three items keep the current city and change only the type; the caption given here
    // ends up on "realbtn". The types must agree with the numbers make_menu uses to tick the same
    // items.
    menu_items_.on(QStringLiteral("menu_allmsg"),
                   [this] { change_type(notice_type::kAll, QStringLiteral("即时信息")); });
    menu_items_.on(QStringLiteral("menu_goodmsg"),
                   [this] { change_type(notice_type::kCargo, QStringLiteral("即时货源")); });
    menu_items_.on(QStringLiteral("menu_carmsg"),
                   [this] { change_type(notice_type::kTrucks, QStringLiteral("即时车源")); });
    menu_items_.on(QStringLiteral("menu_searchsound"), [this] { toggle_arrival_sound(); });
    menu_items_.on(QStringLiteral("menu_market"), [this] { context_.navigator.open_market(this); });
    menu_items_.on(QStringLiteral("menu_find_mysend"), [this] { show_my_messages(); });
    menu_items_.on(QStringLiteral("menu_sys_userinfo"), [this] {
        context_.navigator.open_user_info(this, context_.client.get_user_id());
    });
    menu_items_.on(QStringLiteral("menu_title_about"),
                   [this] { context_.navigator.open_about(this); });
    menu_items_.on(QStringLiteral("menu_title_update"), [this] {
        if (context_.packaged_update) {
            // A newer packaged version ends the command with its own message, so the waiting
            // updater below is not consulted in that case.
            if (const auto version = context_.packaged_update->newer_version()) {
                prompter().show_message(this, QStringLiteral("提示"),
                                        QString::fromStdString(packaged_update_message(*version)));
                return;
            }
        }
        // The updater must still wait for this client to end; one that has gone is
        // started again, and when that fails there is no new version to offer.
        if (!context_.update->launched() || !context_.update->keep_updater_waiting()) {
            prompter().show_message(this, QStringLiteral("提示"),
                                    QStringLiteral("您当前使用的软件已经是最新版本。"));
            return;
        }
        // The updater waits for this client to end; the marker asks it to start the new
        // version afterwards. On No the new version is installed at the next close.
        if (prompter().ask_yes_no(this, QStringLiteral("提示"),
                                  QStringLiteral("发现有新版本的客户端，是否需要立即升级！"))) {
            // The marker has to be written before the client stops and the window closes, because
            // the updater goes on as soon as this client has ended.
            write_restart_marker(context_.data_folder, context_.update->restart_arguments());
            context_.client.stop();
            close();
        }
    });
    menu_items_.on(QStringLiteral("menu_title_exit"), [this] {
        context_.client.stop();
        close();
    });
    menu_items_.on(QStringLiteral("menu_user_logout"), [this] { log_out(); });
    menu_items_.on(QStringLiteral("menu_user_relogin"),
                   [this] { post_app_event(this, main_code::kReloginWindow); });
    menu_items_.on(QStringLiteral("menu_user_cancelautologin"), [this] { cancel_auto_login(); });
    declare_search_menu_items();
    menu_items_.on(QStringLiteral("menu_title_setting"), [this] { open_settings(); });
    menu_items_.on(QStringLiteral("menu_highkeyword"),
                   [this] { context_.navigator.open_highlight_keywords(this); });
    menu_items_.on(QStringLiteral("menu_tskeyword"),
                   [this] { context_.navigator.open_feature_keywords(this); });
    declare_send_menu_items();
    declare_tool_items();
}

void MainFrame::click(const QString& name) {
    // Controls come first: the menu table is tried only when the control table reports that it ran
    // nothing, so a name present in both acts as the control.
    if (!controls_.run(name)) menu_items_.run(name);
}

std::unique_ptr<QMenu> MainFrame::make_menu(const QString& button) {
    // Search menus and the tab history have builders of their own and leave here; none of the
    // ticks and additions below apply to them.
    if (is_search_menu(button)) return make_search_menu(button);
    if (button == QLatin1String("historylable")) return make_tab_history_menu();
    // Owned by the caller alone: a menu that is shown becomes the window's child then.
    auto menu = std::make_unique<QMenu>();
    // The object name is the button's name plus a suffix, for example "menuhelp_menu", so an open
    // menu can be found by name among the window's children.
    menu->setObjectName(button + QStringLiteral("_menu"));
    menu->setToolTipsVisible(true);
    for (const MenuEntry& entry : menu_entries(button)) {
        if (entry.separator_before) menu->addSeparator();
        QAction* action = menu->addAction(entry.caption);
        action->setObjectName(entry.name);
        if (menu_items_.has(entry.name)) {
            // A copy for the handler, which may run long after this loop and its entry are gone.
            const QString name = entry.name;
            connect(action, &QAction::triggered, this, [this, name] { menu_items_.run(name); });
        } else {
            // An entry without a handler is kept visible but disabled, and its tooltip gives the
            // reason recorded in the table.
            action->setEnabled(false);
            action->setToolTip(menu_items_.unavailable_reason(entry.name));
        }
    }
    // Checked items: the sound switch, and the current type in the view menu.
    for (QAction* action : menu->actions()) {
        // Separators are among the actions too; they were given no object name, so they match none
        // of the tests below.
        const QString name = action->objectName();
        if (name == QLatin1String("menu_searchsound")) {
            action->setCheckable(true);
            action->setChecked(sound_switch_ == 1);
        } else if (button == QLatin1String("menuview") && name.startsWith(QLatin1String("menu_")) &&
                   (name == QLatin1String("menu_allmsg") || name == QLatin1String("menu_goodmsg") ||
                    name == QLatin1String("menu_carmsg"))) {
            // The condition above lets only three names through, so the last branch can only be
            // "menu_carmsg". The numbers must equal the notice_type constants that
            // declare_menu_items passes for these names, or the tick would land on the wrong line.
            const int type = name == QLatin1String("menu_allmsg")    ? 0
                             : name == QLatin1String("menu_goodmsg") ? 1
                                                                     : 2;
            action->setCheckable(true);
            // The type is asked of the client each time the menu is built, so the tick follows
            // changes made elsewhere. A type other than these three leaves all of them unticked.
            action->setChecked(context_.client.current_city_type() == type);
        }
    }
    // The search is by object name and gives null for a menu without this item, so the step needs
    // no test of which button was pressed.
    if (QAction* relogin = menu->findChild<QAction*>(QStringLiteral("menu_user_relogin"))) {
        // The way back after a logout (or a failed automatic login).
        if (context_.client.is_logged_in()) {
            relogin->setEnabled(false);
            relogin->setToolTip(QStringLiteral("已登录"));
        }
    }
    if (button == QLatin1String("menuhelp")) {
        // What the user reports when asking for help: the three addresses of the session.
        menu->addSeparator();
        // The addresses are read while the menu is being built, so each opening shows those of the
        // present session. The lines are added after the loops above and need no entry in
        // menu_items_.
        const std::pair<const char*, QString> lines[] = {
            {"menu_help_localip",
             QStringLiteral("内网IP:") + QString::fromStdString(context_.client.local_address())},
            {"menu_help_internetip",
             QStringLiteral("公网IP:") + QString::fromStdString(context_.client.get_client_ip())},
            {"menu_help_serverip",
             QStringLiteral("远程IP:") + QString::fromStdString(context_.client.current_server())},
        };
        for (const auto& [name, text] : lines) {
            QAction* line = menu->addAction(text);
            line->setObjectName(QString::fromLatin1(name));
            line->setEnabled(false);  // shown to be read out, nothing to do
        }
    }
    return menu;
}

void MainFrame::show_menu(const QString& button) {
    // Ownership passes from the unique_ptr to the window in two steps: release here, setParent
    // next. Nothing that can return early belongs between them, or the menu would leak.
    QMenu* menu = make_menu(button).release();
    // Shown without a nested event loop and owned by the window: a window closed while
    // its menu is open (a forced logout, a new version) takes the menu with it.
    menu->setParent(this, menu->windowFlags());
    // Deletes the menu once it closes; without this every opening would leave another hidden menu
    // among the window's children until the window itself goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QWidget* anchor = control(button);
    // The menu opens at the button's lower left corner. When the layout has no such control it
    // opens at the window's upper left corner instead.
    const QPoint at = anchor != nullptr ? anchor->mapToGlobal(QPoint(0, anchor->height()))
                                        : mapToGlobal(QPoint(0, 0));
    menu->popup(at);
}

void MainFrame::log_out() {
    // Unlike the exit commands this leaves the window open, so the label must say that nobody is
    // logged in. The re-login item becomes usable once the client no longer reports a login.
    set_label(QStringLiteral("txtusername"), QStringLiteral("未登录"), false);
    context_.client.stop();
}

void MainFrame::cancel_auto_login() {
    try {
        // Only the stored setting of the current account changes; the running session goes on. A
        // failed write is reported to the user and does not leave this method as an exception.
        AccountStore(context_.db).cancel_auto_login(context_.client.get_account());
    } catch (const CppSQLite3Exception&) {
        prompter().show_message(this, QStringLiteral("提示"),
                                QStringLiteral("设置未能保存：本地数据文件无法写入。"));
    }
}

void MainFrame::toggle_arrival_sound() {
    // Only 1 counts as on, so any other value turns the sound on. The switch changes before it is
    // stored: after a failed write the new state still holds for this run, and the message says it
    // was not kept.
    sound_switch_ = sound_switch_ == 1 ? 0 : 1;
    try {
        AccountStore(context_.db)
            .set_arrival_sound(context_.client.get_account(), sound_switch_ == 1);
    } catch (const CppSQLite3Exception&) {
        prompter().show_message(this, QStringLiteral("提示"),
                                QStringLiteral("设置未能保存：本地数据文件无法写入。"));
    }
}

void MainFrame::show_my_messages() {
    context_.client.GetMyMsg();
    // A fixed header, since an empty text would bring back the description of the last search.
    refresh_search_header(QStringLiteral("我的发布"));
}

void MainFrame::close_search_panel() {
    if (QWidget* panel = control(QStringLiteral("searchpanle"))) panel->hide();
    // The message handler keeps its own idea of whether the panel is shown, so it has to be told
    // whenever the panel is hidden here or in back_to_home_city.
    messages_.set_search_panel_visible(false);
    if (alerts_ != nullptr) alerts_->end();
    // "Master" may have been hidden by toggle_search_panel_size; without this, closing the
    // enlarged panel would leave the right side empty.
    if (master_ != nullptr) master_->show();
    try {
        OptionSwitches(context_.db).set(setting2::kShowSearchPanel, false);
    } catch (const CppSQLite3Exception&) {
        // The panel stays closed now; only the next start may show it again.
    }
}

void MainFrame::toggle_search_panel_size() {
    if (master_ == nullptr) return;
    // Hiding "Master" lets the search panel take the whole right side.
    master_->setVisible(master_->isHidden());
}

void MainFrame::toggle_left_panel() {
    QWidget* panel = control(QStringLiteral("leftpanel"));
    auto* button = find_control<QPushButton>(root_, QStringLiteral("leftvisiblebtn"));
    if (panel == nullptr) return;
    // isHidden tells whether the panel itself was hidden, while isVisible would also be false when
    // only its window is not showing. The same test is used for the other panels.
    const bool show = panel->isHidden();
    panel->setVisible(show);
    if (button != nullptr) {
        button->setText(show ? QStringLiteral("<") : QStringLiteral(">"));
        button->setToolTip(show ? QStringLiteral("隐藏左边栏") : QStringLiteral("显示左边栏"));
        // The caption is a bare "<" or ">", so the tooltip's words also serve as the name read out
        // by assistive tools.
        button->setAccessibleName(button->toolTip());
    }
    // The advertisement goes away with the panel but returns only if the user still wants it: with
    // advertisement_on_ false, showing the panel leaves it hidden.
    if (QWidget* ad = control(QStringLiteral("WebAd"))) ad->setVisible(show && advertisement_on_);
}

void MainFrame::toggle_advertisement() {
    // The wish is kept in the member even when the layout has no "WebAd", because
    // toggle_left_panel reads it. The button's caption names what the next click will do.
    advertisement_on_ = !advertisement_on_;
    if (QWidget* ad = control(QStringLiteral("WebAd"))) ad->setVisible(advertisement_on_);
    if (auto* button = find_control<QPushButton>(root_, QStringLiteral("leftAdBtn"))) {
        button->setText(advertisement_on_ ? QStringLiteral("关闭广告")
                                          : QStringLiteral("打开广告"));
    }
}

void MainFrame::change_type(int type, const QString& caption) {
    context_.client.CityChange(context_.client.current_city(), type);
    if (auto* real = find_control<QPushButton>(root_, QStringLiteral("realbtn"))) {
        real->setText(caption);
    }
}

void MainFrame::toggle_ltl() {
    // Read before CityChange, since the caption below depends on the type that was in force before
    // the click.
    const bool ltl = context_.client.current_city_type() == notice_type::kLessThanTruckload;
    context_.client.CityChange(context_.client.current_city(),
                               ltl ? notice_type::kAll : notice_type::kLessThanTruckload);
    if (auto* button = find_control<QPushButton>(root_, QStringLiteral("searchLTLbtn"))) {
        // The caption offers the other view: after leaving the less-than-truckload type it reads
        // "零坦", after entering it "全部".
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
    // The type goes back to all notices as well, whereas city_clicked keeps the type when it
    // changes the city.
    context_.client.CityChange(context_.client.get_default_city(), notice_type::kAll);
}

void MainFrame::toggle_panel(const char* panel) {
    if (QWidget* w = control(QString::fromLatin1(panel))) w->setVisible(w->isHidden());
}

void MainFrame::change_font_size(int step) {
    const int size = master_->get_font_size();
    // The limit is tested on the size before the step. With steps of 2, size 46 grows to 48 and
    // then stays there, and 18 shrinks to 16 and then stays there.
    if (step > 0 ? size < 48 : size > 16) {
        master_->set_font(master_->get_font_face(), master_->get_font_style(), size + step);
    }
}

void MainFrame::toggle_follow(const QString& button_name) {
    auto* button = find_control<QPushButton>(root_, button_name);
    // The button's name picks the list: names beginning with "search" act on search_, all others
    // on master_. Where that list or the button is missing, nothing happens.
    const bool search = button_name.startsWith(QLatin1String("search"));
    CMessageListUI* list = search ? search_ : master_;
    if (button == nullptr || list == nullptr) return;
    // The long captions name the action ("停止滚动" stops), the short ones the state
    // ("滚动" is following, and a click stops it).
    const bool short_form = button_name.endsWith(QLatin1String("2btn"));
    const QString caption = button->text();
    // Only captions of the live list get their picture back; a search button's caption is always
    // written as plain words.
    const bool icon_form = !search && caption.startsWith(QLatin1String("{i"));
    const QString words = caption_words(caption, short_form ? 2 : 4);
    // The caption is the only record of the state read here, so text set on the button elsewhere
    // must use exactly these words. Anything else counts as not following, and the click then
    // turns following on. From "停止滚动" the click stops the list and the caption becomes "开始滚动".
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
    // The caption names the action: "加密" means the numbers are showing and this click hides them.
    // The caption then becomes "解密", and the next click shows them again.
    const bool hide = caption_words(caption, 2) == QStringLiteral("加密");
    // One button governs both lists so that they agree; the search list is skipped in layouts that
    // have none.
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
        // The type being viewed is carried over to the new city, so someone looking at trucks goes
        // on seeing trucks.
        client.CityChange(city, client.current_city_type());
        return;
    }
    const std::string user_type = client.get_user_type();
    // The level is the third character from the end: in a four-character type it is the one at
    // index 1. A shorter type counts as '0', which avoids an index before the start and leads to
    // the city-level message.
    const char level = user_type.size() >= 3 ? user_type[user_type.size() - 3] : '0';
    prompter().show_message(this, QStringLiteral("提示"),
                            level == '1' ? QStringLiteral("省级用户不能切换本省以外的城市信息！")
                                         : QStringLiteral("市级用户不能切换本市以外的城市信息！"));
}

void MainFrame::open_row_link(CMessageElementUI* row, int link) {
    // Link numbers run from 0 to link_count() - 1; a missing row or a number outside that range is
    // ignored without a message.
    if (row == nullptr || link < 0 || link >= row->link_count()) return;
    open_web_link(QString::fromStdString(row->link_target(link)));
}

}  // namespace kemo
