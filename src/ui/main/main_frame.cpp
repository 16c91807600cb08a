/*
 * Builds the main window from a layout chosen by the account's profile and joins its lists, tree,
 * timers and side content to the client session. build() creates and connects the parts, attaches
 * the message handler and then calls initialise(), which fills the controls and asks the client
 * for the home city's messages. Parts that a layout lacks stay null and are skipped. The
 * destructor first stops what can still post to the window from other threads.
 */
#include "ui/main/main_frame.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "clientcomm/i_client.h"
#include "clientcomm/sotp_vocabulary.h"
#include "db/account_store.h"
#include "db/app_store.h"
#include "db/cppsqlite3_exception.h"
#include "info/markup.h"
#include "ui/framework/app_event.h"
#include "ui/framework/qt_window_timers.h"
#include "ui/framework/skin_loader.h"
#include "ui/list/block_list_link.h"
#include "ui/list/list_feed.h"
#include "ui/list/message_list.h"
#include "ui/login/login_dialog.h"
#include "ui/main/city_tree.h"
#include "ui/main/main_frame_codes.h"
#include "ui/main/side_content.h"
#include "ui/skins/skin_follower.h"
#include "ui/widgets/rich_label.h"
#include "ui/window_context.h"

namespace kemo {
namespace {

// Main windows alive: the last one to go ends the event loop.
int g_main_windows = 0;

QString search_counter_text(int count) {
    return QStringLiteral("{f 微软雅黑 13} 共%1条信息{/f}").arg(count);
}

}  // namespace

// The profile follows from the session's reference city, so the client must be logged in before
// the window is made.
MainFrame::MainFrame(WindowContext& context, QWidget* parent)
    : MainFrame(context, parent,
                MainFrameProfile::for_account(context.client.get_reference_city())) {}

// messages_ receives this window while it is still being built, but takes no messages until
// build() attaches it.
MainFrame::MainFrame(WindowContext& context, QWidget* parent, MainFrameProfile profile)
    : QWidget(parent),
      context_(context),
      profile_(std::move(profile)),
      reference_city_(context.client.get_reference_city()),
      messages_(context.client, *this, profile_.resumes_after_reconnect) {
    build();
}

// The order matters: controls, feeds and event routes must exist before the handler is attached,
// and the handler before initialise() sends its first request.
void MainFrame::build() {
    ++g_main_windows;
    // Closing the window deletes it, so the destructor runs without an owner having to act.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(profile_.window_name);
    setWindowTitle(QStringLiteral("Tarvo2016"));
    root_ = load_layout(profile_.layout, this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (root_ != nullptr) box->addWidget(root_);

    master_ = find_control<CMessageListUI>(root_, QStringLiteral("Master"));
    // When "Master" also shows searches, search_ stays null, and the loops over both lists skip
    // it.
    if (!profile_.master_shows_searches)
        search_ = find_control<CMessageListUI>(root_, QStringLiteral("Search"));
    // The lambda reads search_mode_ each time a page is asked for, so one feed serves both modes.
    // live_feed_ and search_feed_ then point to the same object.
    if (master_ != nullptr && profile_.master_shows_searches) {
        // In search mode "Master" asks for the search's pages, whose rows are the only
        // ones it then takes.
        live_feed_ = new ListFeed(
            *master_, live_or_search_pages(context_.client, [this] { return search_mode_; }), this);
        search_feed_ = live_feed_;
    } else if (master_ != nullptr) {
        live_feed_ = new ListFeed(*master_, live_pages(context_.client), this);
    }
    if (search_ != nullptr)
        search_feed_ = new ListFeed(*search_, search_pages(context_.client), this);
    for (CMessageListUI* list : {master_, search_}) {
        if (list == nullptr) continue;
        // Blocked publishers are blocked in every list, and a change shows at once.
        link_block_list(*list, context_.blocks);
        connect(list, &CMessageListUI::notify, this,
                [this](const QString& type, int first, int, CMessageElementUI* row) {
                    if (type == QLatin1String("link")) open_row_link(row, first);
                    // An open detail view is handed the row instead.
                    if (type == QLatin1String("itemdblclick") && row != nullptr)
                        context_.navigator.open_detail(this, row);
                });
    }
    if (auto* tree = find_control<QTreeWidget>(root_, profile_.tree)) {
        tree_ = new CityTree(*tree, this);
        connect(tree_, &CityTree::city_clicked, this, &MainFrame::city_clicked);
    }
    if (auto* province = find_control<QComboBox>(root_, QStringLiteral("provcmb"))) {
        // Connected before fill_provinces() runs, so that choosing the first province there also
        // fills the city box.
        connect(province, &QComboBox::currentTextChanged, this, &MainFrame::fill_cities);
    }
    side_ = std::make_unique<SideContent>(context_, this, root_);
    // The context may supply its own timers; without a factory the Qt ones are used.
    timers_ = context_.make_timers ? context_.make_timers() : std::make_unique<QtWindowTimers>();
    timers_->set_tick([this](int id) { on_timer(id); });
    skin_follower_ = new SkinFollower(this);
    declare_controls();
    declare_menu_items();
    build_tabs();
    start_live_alerts();
    controls_.connect_buttons(root_, this);
    route_events();
    // Messages can arrive from another thread as soon as this returns, so the routes for posted
    // events are set up before it.
    messages_.attach();
    initialise();
}

MainFrame::~MainFrame() {
    // The handler and the web fetches must be gone before the window's members are: both
    // post to this window from threads of their own.
    messages_.detach();
    side_.reset();
    // With two main windows open, closing one takes the count from 2 to 1 and the program runs on;
    // closing the other ends it.
    if (--g_main_windows == 0) QCoreApplication::quit();
}

QWidget* MainFrame::control(const QString& name) const { return find_control(root_, name); }

QTreeWidget* MainFrame::tree() const { return tree_ != nullptr ? &tree_->widget() : nullptr; }

LoginDialog* MainFrame::relogin_window() const { return relogin_.data(); }

void MainFrame::tree_item_clicked(QTreeWidgetItem* item) {
    if (tree_ != nullptr) tree_->click(item);
}

void MainFrame::set_label(const QString& name, const QString& markup, bool fixed_width) {
    auto* label = find_control<CRichLabel>(root_, name);
    if (label == nullptr) return;
    label->setText(markup);
    if (fixed_width) label->setFixedWidth(100);
}

// Called once at the end of build(). It relies on the lists, feeds and handler being in place, and
// most steps depend on a switch in the profile.
void MainFrame::initialise() {
    if (profile_.own_frame) {
        start_skins();
        set_label(QStringLiteral("title_text"),
                  QStringLiteral("{f 微软雅黑 14}{c #FFFFFF}货运信息交换{/c}{/f}"), false);
        set_label(profile_.city_label, QStringLiteral("{f 微软雅黑 13}城市(区号){/f}"), false);
        set_label(profile_.search_counter, search_counter_text(search_count_), false);
    }
    side_->start_first_fetches();
    std::string title;
    try {
        // An empty table, like a database error, leaves the defaults.
        if (auto account = AccountStore(context_.db).newest()) {
            sound_switch_ = account->isplaysound;
            title = account->maintitle;
        }
    } catch (const CppSQLite3Exception&) {
        // A database that cannot be read: the defaults (no sound, no title).
    }
    if (!title.empty()) {
        // The back end's title, as written.
        std::string markup = "{f 微软雅黑 14}{c #FFFFFFFF}";
        // The title goes through this call instead of being pasted in, because the text around it
        // is markup in which braces have a meaning.
        append_markup_literal(markup, title);
        markup += "{/c}{/f}";
        set_label(QStringLiteral("MainTitle"), QString::fromStdString(markup), false);
    }
    read_highlight_keywords();
    if (master_ != nullptr) master_->set_show_front(false);
    const std::string user_type = context_.client.get_user_type();
    // Only the last character of the user type counts: "12" gives mode 1, "13" gives 0. The test
    // for empty must come first, as back() on an empty string is undefined.
    const int phone_mode =
        (!user_type.empty() && (user_type.back() == '2' || user_type.back() == '4')) ? 1 : 0;
    for (CMessageListUI* list : {master_, search_}) {
        if (list == nullptr) continue;
        list->set_phone_mode(phone_mode);
        // Both lists get the city saved at construction, so they agree for the life of the window.
        list->set_reference_city(reference_city_);
    }
    if (profile_.own_frame) {
        set_label(QStringLiteral("txtusername"),
                  QString::fromStdString(context_.client.get_account()), false);
    }
    // A window opened after a logout (or a failed automatic login) follows the home city on
    // a new session: the city the session followed before must not make this a no-op.
    context_.client.reset_current_city();
    context_.client.CityChange(context_.client.get_default_city(), notice_type::kAll);
    // Comes before the panel's visibility is passed to messages_ below, which would otherwise
    // report the state before the restore.
    if (profile_.search_panel) restore_search_panel();
    side_->start_login_popup();
    if (profile_.ltl_button) {
        if (QWidget* b = control(QStringLiteral("searchLTLbtn"))) b->show();
    }
    if (profile_.local_buttons) {
        for (const char* name : {"localmsgbtn", "localsendbtn"}) {
            if (QWidget* b = control(QString::fromLatin1(name))) b->show();
        }
    }
    if (profile_.fixed_city_tabs) open_city_tabs();
    if (profile_.search_panel) {
        if (QWidget* panel = control(QStringLiteral("searchpanle"))) {
            // The window is still under construction and not on screen, so isVisible() would be
            // false whatever the panel's setting. isHidden() gives the panel's own flag.
            messages_.set_search_panel_visible(!panel->isHidden());
        }
    }
    // Posted, so the settings are applied from the event loop, after the constructor has finished.
    post_app_event(this, main_code::kApplyDisplaySettings);
    if (tree_ != nullptr) {
        std::vector<AppLink> apps;
        try {
            apps = AppStore(context_.db).apps();
        } catch (const CppSQLite3Exception&) {
            // No applications: the tree still lists the cities.
        }
        tree_->build(apps, context_.client.get_default_city());
    }
    if (profile_.province_boxes) fill_provinces();
    show_web_advertisement();
}

// Lists all provinces with the account's own first and selected. Filling the city box is left to
// the signal connected in build().
void MainFrame::fill_provinces() {
    auto* province_box = find_control<QComboBox>(root_, QStringLiteral("provcmb"));
    if (province_box == nullptr) return;
    std::vector<std::string> provinces;
    cities_.get_provinces(provinces);
    const std::string own(cities_.find_province(context_.client.get_default_city()));
    auto it = std::find(provinces.begin(), provinces.end(), own);
    // Moves one entry to the front and keeps the others in order: A, B, C, D with own C becomes C,
    // A, B, D. An unknown province changes nothing.
    if (it != provinces.end()) std::rotate(provinces.begin(), it, it + 1);
    for (const auto& p : provinces) province_box->addItem(QString::fromStdString(p));
    province_box->setCurrentIndex(0);
}

// Runs on every change of province and replaces the whole list of cities.
void MainFrame::fill_cities(const QString& province) {
    auto* city_box = find_control<QComboBox>(root_, QStringLiteral("citycmb"));
    if (city_box == nullptr) return;
    std::vector<std::string> names;
    cities_.get_cities(province.toStdString(), names);
    const std::string current = context_.client.current_city();
    auto it = std::find(names.begin(), names.end(), current);
    // The city being followed goes first, not the home city. If it lies in another province, the
    // catalogue's order stays.
    if (it != names.end()) std::rotate(names.begin(), it, it + 1);
    city_box->clear();
    for (const auto& city : names) city_box->addItem(QString::fromStdString(city));
}

void MainFrame::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return;  // the main window never closes on Escape
    QWidget::keyPressEvent(event);
}

void MainFrame::closeEvent(QCloseEvent* event) {
    // A login window opened from here must not outlive the main window it belongs to.
    if (relogin_ != nullptr) relogin_->close();
    event->accept();
}

void MainFrame::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const bool maximised = isMaximized();
    // Other window state changes also arrive here; the buttons are touched only when the maximised
    // state itself flips.
    if (maximised == was_maximised_) return;
    was_maximised_ = maximised;
    // The two buttons swap places, so after a change one of them shows and the other is hidden.
    if (QWidget* w = control(QStringLiteral("maxbtn"))) w->setVisible(!maximised);
    if (QWidget* w = control(QStringLiteral("restorebtn"))) w->setVisible(maximised);
}

}  // namespace kemo
