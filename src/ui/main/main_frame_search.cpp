// The main window's searches: the quick search of both layouts, the stored searches (the
// followed search, the saved searches, the history) with their menus, the search windows
// it opens, and the desktop alerts of live matches while the window is in the background.
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

#include "clientcomm/i_client.h"
#include "clientcomm/sotp_vocabulary.h"
#include "db/cppsqlite3_exception.h"
#include "db/followed_search_store.h"
#include "db/option_switches.h"
#include "db/saved_search_store.h"
#include "db/search_history_store.h"
#include "text/cache_token.h"
#include "text/split_keywords.h"
#include "ui/framework/app_event.h"
#include "ui/framework/prompter.h"
#include "ui/framework/skin_loader.h"
#include "ui/main/main_frame.h"
#include "ui/main/main_frame_codes.h"
#include "ui/search/live_alerts.h"
#include "ui/search/search_menus.h"
#include "ui/search/search_scope.h"
#include "ui/search/search_sending.h"
#include "ui/window_context.h"

namespace kemo {
namespace {

constexpr std::uint32_t kQuickSearchPauseMs = 5000;
const QString kQuickCaption = QStringLiteral("搜索提示");

std::string joined(const std::vector<std::string>& pieces, const char* separator) {
    std::string out;
    for (const std::string& p : pieces) out += (out.empty() ? "" : separator) + p;
    return out;
}

}  // namespace

void MainFrame::declare_search_controls() {
    controls_.on(profile_.quick_search.button, [this] { quick_search(); });
    controls_.on(QStringLiteral("searchbtn"),
                 [this] { context_.navigator.open_search(this, profile_.search_button_form); });
    if (!profile_.history_button.isEmpty()) {
        const QString button = profile_.history_button;
        controls_.on(button, [this, button] { show_menu(button); });
    }
    if (!profile_.menu_buttons) return;
    controls_.on(QStringLiteral("moresearchbtn"),
                 [this] { context_.navigator.open_search(this, 2); });
    controls_.on(QStringLiteral("mysearchbtn"), [this] { run_followed_search(); });
    for (const char* name : {"oneSearchbtn", "researchbtn"}) {
        const QString button = QString::fromLatin1(name);
        controls_.on(button, [this, button] { show_menu(button); });
    }
}

void MainFrame::declare_search_menu_items() {
    menu_items_.on(QStringLiteral("menu_mgrsearchkey"),
                   [this] { context_.navigator.open_saved_search_manager(this); });
    menu_items_.on(QStringLiteral("menu_csearch"),
                   [this] { context_.navigator.open_saved_search_editor(this, this, false); });
    menu_items_.on(QStringLiteral("menu_mysearch"), [this] { run_followed_search(); });
    menu_items_.on(QStringLiteral("menu_find_search1"),
                   [this] { context_.navigator.open_search(this, 0); });
    // "高级搜索..." is the search panel's "更多": the same form.
    menu_items_.on(QStringLiteral("menu_find_search2"),
                   [this] { context_.navigator.open_search(this, 2); });
    menu_items_.on(QStringLiteral("menu_find_search3"), [this] {
        context_.navigator.open_search(this, 0, QStringLiteral("信息定制与搜索"));
    });
}

bool MainFrame::is_search_menu(const QString& button) {
    return button == QLatin1String("oneSearchbtn") || button == QLatin1String("historybtn") ||
           button == QLatin1String("researchbtn");
}

std::unique_ptr<QMenu> MainFrame::make_search_menu(const QString& button) {
    StoredSearchMenuActions actions{
        [this](int id) { run_saved_search(id); },
        [this](int id) { run_history_entry(id); },
        [this] { context_.navigator.open_saved_search_manager(this); },
        [this] { post_app_event(this, main_code::kHistoryManager); },
    };
    if (button == QLatin1String("researchbtn")) {
        auto menu = std::make_unique<QMenu>();
        menu->setObjectName(button + QStringLiteral("_menu"));
        add_history_items(*menu, context_.db, actions);
        return menu;
    }
    return make_saved_search_menu(context_.db, actions);
}

void MainFrame::set_tick_source(std::function<std::uint32_t()> tick) { tick_ = std::move(tick); }

std::uint32_t MainFrame::tick_now() const { return tick_ ? tick_() : boot_tick_ms(); }

void MainFrame::quick_search() {
    const MainFrameProfile::QuickSearch& quick = profile_.quick_search;
    auto* box = find_control<QLineEdit>(root_, quick.box);
    const QString text = box != nullptr ? box->text() : QString();
    if (text.isEmpty()) {
        prompter().show_message(this, kQuickCaption, quick.empty_text);
        return;
    }
    const std::uint32_t now = tick_now();
    if (now - last_quick_search_ < kQuickSearchPauseMs) {
        prompter().show_message(this, kQuickCaption, quick.too_soon_text);
        return;
    }
    std::string city = context_.client.last_search_city();
    if (!quick.city_box.isEmpty()) {
        auto* cities = find_control<QComboBox>(root_, quick.city_box);
        city = cities != nullptr ? cities->currentText().toStdString() : std::string();
    }
    const SearchValues search{notice_type::kAll, city,
                              joined(split_keywords(text.toStdString(), " "), "|"), ""};
    // Not sent, it is not named anywhere: no header, no history entry.
    if (!send_search_or_told(this, context_.client, search)) return;
    last_quick_search_ = now;
    try {
        SearchHistoryStore(context_.db).record_from_form(search);
    } catch (const CppSQLite3Exception&) {
        // The search runs without its history entry.
    }
    search_started();
}

void MainFrame::search_started() {
    if (profile_.master_shows_searches) search_mode_ = true;
    refresh_search_header(QString());
}

void MainFrame::run_stored_search(const SearchValues& search, std::optional<int> history_id) {
    const bool allowed = search_allowed_or_told(this, context_.client, search.city);
    if (allowed) {
        // Not sent, it is not named anywhere: no header, no history entry.
        if (!send_search_or_told(this, context_.client, search)) return;
        search_started();
    } else if (profile_.search_panel) {
        // The search panel shows, still headed by the search before. Without a panel the
        // one list stays on the live stream.
        refresh_search_header(QString());
    }
    // Refused or not, the search becomes the newest history entry.
    try {
        SearchHistoryStore history(context_.db);
        if (history_id) {
            history.rerun_entry({*history_id, search});
        } else {
            history.record(search);
        }
    } catch (const CppSQLite3Exception&) {
        // The history stays as it was.
    }
}

void MainFrame::run_followed_search() {
    std::optional<SearchValues> followed;
    try {
        followed = FollowedSearchStore(context_.db).followed();
    } catch (const CppSQLite3Exception&) {
        // Read as none.
    }
    if (!followed) {
        prompter().show_message(this, QStringLiteral("提示"),
                                QStringLiteral("您当前还没有设置我的关注信息"));
        return;
    }
    run_stored_search(*followed, std::nullopt);
}

namespace {
void row_deleted(QWidget* window) {
    // The row went while the menu was open (the history manager of another window):
    // nothing to run, and the user is told instead of an empty search being sent.
    prompter().show_message(window, QStringLiteral("提示"), QStringLiteral("该记录已被删除"));
}
}  // namespace

void MainFrame::run_saved_search(int id) {
    std::optional<StoredSearch> saved;
    try {
        saved = SavedSearchStore(context_.db).find(id);
    } catch (const CppSQLite3Exception&) {
        // Read as deleted.
    }
    if (!saved) return row_deleted(this);
    run_stored_search(saved->values, std::nullopt);
}

void MainFrame::run_history_entry(int id) {
    std::optional<StoredSearch> entry;
    try {
        entry = SearchHistoryStore(context_.db).find(id);
    } catch (const CppSQLite3Exception&) {
        // Read as deleted.
    }
    if (!entry) return row_deleted(this);
    run_stored_search(entry->values, entry->id);
}

void MainFrame::restore_search_panel() {
    try {
        OptionSwitches options(context_.db);
        // Accounts whose panel was closed may see the cities of their last multi-city
        // search instead.
        if (profile_.customer_search_without_panel && options.search_panel_closed()) {
            const std::string cities = options.customer_search();
            if (!cities.empty()) {
                context_.client.SearchMsg(cities, "", "", notice_type::kAll);
                refresh_search_header(QString());
            }
        }
        if (options.remember_search_panel() && options.search_panel_shown()) {
            if (auto newest = SearchHistoryStore(context_.db).newest()) {
                const SearchValues& s = newest->values;
                context_.client.SearchMsg(s.city, s.key1, s.key2, s.type);
                refresh_search_header(QString());
            } else if (QWidget* panel = control(QStringLiteral("searchpanle"))) {
                panel->show();
                messages_.set_search_panel_visible(true);
            }
        }
    } catch (const CppSQLite3Exception&) {
        // The window starts without its search panel.
    }
}

void MainFrame::start_live_alerts() {
    alerts_ = new LiveAlerts(
        std::make_unique<FreedesktopNotifier>(), [this] { return tick_now(); }, program_in_front,
        this);
    try {
        alerts_->set_enabled(OptionSwitches(context_.db).search_alert());
    } catch (const CppSQLite3Exception&) {
        // On, the default.
    }
    connect(alerts_, &LiveAlerts::activated, this, [this] {
        if (isMinimized()) showNormal();
        show();
        raise();
        activateWindow();
        if (profile_.search_panel) {
            if (QWidget* panel = control(QStringLiteral("searchpanle"))) panel->show();
            messages_.set_search_panel_visible(true);
        }
    });
}

void MainFrame::live_match(const std::string& message) {
    if (alerts_ != nullptr) alerts_->match(QString::fromStdString(message));
}

}  // namespace kemo
