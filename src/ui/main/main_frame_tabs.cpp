// The main window's application tabs: opening an application from the "我的应用" leaves,
// the four fixed buttons, the tab-history menu and the fixed tabs of 扬州 accounts; the
// tab strip's selection and closing; the browser window of layouts without a strip; and
// the left advertisement's script object.
#include <QLoggingCategory>
#include <QMenu>
#include <QTabWidget>
#include <QUrl>

#include "clientcomm/i_client.h"
#include "clientcomm/md5.h"
#include "db/app_store.h"
#include "db/cppsqlite3_exception.h"
#include "platform/deployment_settings.h"
#include "text/cache_token.h"
#include "ui/framework/prompter.h"
#include "ui/framework/skin_loader.h"
#include "ui/framework/window_timers.h"
#include "ui/main/app_tabs.h"
#include "ui/main/city_tree.h"
#include "ui/main/main_frame.h"
#include "ui/main/tab_item.h"
#include "ui/web/browser_frame.h"
#include "ui/web/web_external.h"
#include "ui/web/web_view.h"
#include "ui/window_context.h"
#include "web/app_address.h"

namespace kemo {
namespace {

Q_LOGGING_CATEGORY(kAppsLog, "kemo.apps")

constexpr int kFullAdTimer = 205;
const QString kClearHistory = QStringLiteral("清除历史记录");
const QString kHistoryItem = QStringLiteral("menu_tabhistory_item");

// The fixed buttons and the applications they stand for.
struct FixedApp {
    const char* button;
    const char* title;
};
constexpr FixedApp kFixedApps[] = {{"menuthcert", "三证查询"},
                                   {"menucarbarn", "网上车库"},
                                   {"menufleet", "我的车队"},
                                   {"menuline", "专线查询"}};

// The fixed tabs of 扬州 accounts on the partner server, in this order.
struct CityTab {
    const char* title;
    int nav;
};
constexpr CityTab kCityTabs[] = {
    {"网上车库", 7}, {"我的车队", 6}, {"物流地图", 5}, {"三证查询", 8}};

// What an application page may be opened with that never leaves the program: the desktop's
// browser gets its addresses without these.
QStringList private_values(const IClient& client) {
    return {QString::fromStdString(client.get_session_id()),
            QString::fromStdString(md5_hex_upper(client.get_password())),
            QString::fromStdString(client.get_client_key())};
}

// Shown instead of a tab past the limit of the strip.
const QString kTabsFull = QStringLiteral("最多只能打开%1个标签页，请先关闭一些标签页。");

}  // namespace

void MainFrame::build_tabs() {
    if (profile_.fixed_app_buttons) {
        for (const FixedApp& app : kFixedApps) {
            const QString title = QString::fromUtf8(app.title);
            controls_.on(QString::fromLatin1(app.button), [this, title] { open_fixed_app(title); });
        }
        controls_.on(QStringLiteral("historylable"),
                     [this] { show_menu(QStringLiteral("historylable")); });
    }
    if (tree_ != nullptr) {
        connect(tree_, &CityTree::application_clicked, this,
                [this](const QString& title, const QString& link) {
                    if (const int at = find_tab(title); at > 0) {
                        select_tab(at);
                        return;
                    }
                    open_app_tab(title, link, true, true);
                });
    }
    if (auto* strip = find_control<QTabWidget>(root_, QStringLiteral("TabCtrl"));
        strip != nullptr && find_control(root_, QStringLiteral("switch")) != nullptr) {
        tabs_ = new AppTabs(*strip, this);
        connect(tabs_, &AppTabs::selection_changed, this, &MainFrame::tab_selection_changed);
    }
    if (auto* ad = find_control<CWebView>(root_, QStringLiteral("WebAd"))) {
        // Only a page of the web back end may size the panel.
        external_ = new CExternal(
            [this, ad] {
                const std::optional<WebOrigin> origin =
                    web_origin(ad->url().toString(QUrl::FullyEncoded).toStdString());
                const std::optional<WebOrigin> back_end =
                    web_origin(context_.deployment.web_side_base());
                return origin && back_end && *origin == *back_end;
            },
            this);
        connect(external_, &CExternal::height_requested, this, [this, ad](int height) {
            ad->setFixedHeight(height);
            if (QWidget* panel = control(QStringLiteral("leftpanel"))) panel->updateGeometry();
        });
        ad->set_script_object(QStringLiteral("external"), external_);
    }
}

QUrl MainFrame::app_address(const QString& title, const QString& url_template, bool browser) const {
    const IClient& client = context_.client;
    AppAccountValues values;
    values.session_id = client.get_session_id();
    values.user_id = client.get_user_id();
    values.account = client.get_account();
    values.password_digest = md5_hex_upper(client.get_password());
    values.client_key = client.get_client_key();
    const DeploymentSettings& d = context_.deployment;
    const std::vector<WebOrigin> trusted = {{d.web_host, d.web_side_port},
                                            {d.partner_host, d.partner_port}};
    std::optional<std::string> token;
    if (browser) token = cache_token_now();
    const FilledAddress filled =
        fill_app_address(url_template.toStdString(), values, trusted, token);
    if (filled.secrets_withheld) {
        // Which application and where, never the values.
        const std::optional<WebOrigin> origin = web_origin(filled.address);
        qCWarning(kAppsLog).noquote()
            << "application" << title << "opened without its session, password and key:"
            << (origin ? QString::fromStdString(origin->host) : QStringLiteral("(no web host)"))
            << "is neither the web back end nor the partner server";
    }
    return QUrl(QString::fromStdString(filled.address));
}

void MainFrame::open_app_tab(QString title, QString url_template, bool closable, bool select) {
    if (title.isEmpty() || url_template.isEmpty()) return;
    if (tabs_ == nullptr) {
        // No tab strip in this layout: the browser window, without a history row.
        show_in_browser_frame(app_address(title, url_template, true));
        return;
    }
    if (tabs_full()) return;
    try {
        AppStore(context_.db).remember_tab(title.toStdString(), url_template.toStdString());
    } catch (const CppSQLite3Exception&) {
        // The tab opens all the same; only the history misses it.
    }
    auto* page = new CWebView();
    page->setObjectName(QStringLiteral("apppage"));
    page->setAccessibleName(title);
    page->add_private_values(private_values(context_.client));
    connect(page, &CWebView::new_window_requested, this, &MainFrame::open_page_tab);
    tabs_->add_tab(title, closable, page, select);
    const QUrl address = app_address(title, url_template, false);
    // A tab opened in the background (the fixed tabs of 扬州) loads when it is first
    // shown: a login does not start the web engine for pages nobody looked at.
    if (select) {
        page->load_page(address);
    } else {
        page->set_home_page(address);
    }
}

void MainFrame::show_in_browser_frame(const QUrl& url) {
    BrowserFrame* frame = context_.navigator.open_browser_frame(url);
    if (frame == nullptr) return;
    if (CWebView* view = frame->view()) view->add_private_values(private_values(context_.client));
}

void MainFrame::open_page_tab(const QUrl& url) {
    if (tabs_ == nullptr) {
        show_in_browser_frame(url);
        return;
    }
    if (tabs_full()) return;
    // A page of an application opened a window: a tab of its own, named by its host
    // until the page names itself; not an application, so no history row.
    auto* page = new CWebView();
    page->setObjectName(QStringLiteral("apppage"));
    // Its address may pass on what the opener was given.
    page->add_private_values(private_values(context_.client));
    const int position = tabs_->add_tab(url.host(), true, page, true);
    COptionUIA* item = tabs_->item(position);
    connect(page, &CWebView::load_finished, item, [item](bool ok, const QString& title) {
        if (ok && !title.isEmpty()) item->set_title(title);
    });
    connect(page, &CWebView::new_window_requested, this, &MainFrame::open_page_tab);
    page->load_page(url);
}

bool MainFrame::tabs_full() {
    if (tabs_ == nullptr || !tabs_->full()) return false;
    prompter().show_message(this, QStringLiteral("提示"), kTabsFull.arg(AppTabs::kMaxAppTabs));
    return true;
}

int MainFrame::find_tab(const QString& title) const {
    return tabs_ != nullptr ? tabs_->find_tab(title) : -1;
}

void MainFrame::select_tab(int position) {
    if (tabs_ != nullptr) tabs_->select_tab(position);
}

void MainFrame::open_fixed_app(const QString& title) {
    if (const int at = find_tab(title); at > 0) {
        select_tab(at);
        return;
    }
    std::optional<AppLink> app;
    try {
        app = AppStore(context_.db).find_app(title.toStdString());
    } catch (const CppSQLite3Exception&) {
    }
    if (!app) return;  // not in the application list: nothing to open
    open_app_tab(title, QString::fromStdString(app->url), true, true);
}

void MainFrame::open_city_tabs() {
    // The templates keep their placeholders: the history stores no password digest, and
    // the partner server is trusted with it when the tab loads.
    const QString base = QString::fromStdString(context_.deployment.partner_base());
    for (const CityTab& tab : kCityTabs) {
        open_app_tab(
            QString::fromUtf8(tab.title),
            base + QStringLiteral(
                       "/login.aspx?useraccount=KEMO_USERNAME&password=KEMO_PASSWORD&nav=%1")
                       .arg(tab.nav),
            false, false);
    }
}

void MainFrame::tab_selection_changed(int position) {
    // "WebAd" only on the information page, and only while it is wanted and its panel
    // shows (and the full-size advertisement has had its time).
    auto* ad = find_control<CWebView>(root_, QStringLiteral("WebAd"));
    if (ad == nullptr) return;
    QWidget* panel = control(QStringLiteral("leftpanel"));
    ad->setVisible(position == 0 && advertisement_on_ && (panel == nullptr || !panel->isHidden()) &&
                   !timers_->running(kFullAdTimer));
}

std::unique_ptr<QMenu> MainFrame::make_tab_history_menu() {
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("historylable_menu"));
    std::vector<OpenedTab> recent;
    try {
        recent = AppStore(context_.db).recent_tabs();
    } catch (const CppSQLite3Exception&) {
    }
    for (const OpenedTab& tab : recent) {
        QAction* action = menu->addAction(QString::fromStdString(tab.text));
        action->setObjectName(kHistoryItem);
        action->setData(tab.id);
        const int id = tab.id;
        connect(action, &QAction::triggered, this, [this, id] { open_tab_history_entry(id); });
    }
    menu->addSeparator();
    QAction* clear = menu->addAction(kClearHistory);
    clear->setObjectName(kHistoryItem);
    connect(clear, &QAction::triggered, this, [this] {
        try {
            AppStore(context_.db).clear_tab_history();
        } catch (const CppSQLite3Exception&) {
        }
    });
    return menu;
}

void MainFrame::open_tab_history_entry(int id) {
    std::optional<OpenedTab> tab;
    try {
        tab = AppStore(context_.db).find_tab(id);
    } catch (const CppSQLite3Exception&) {
    }
    if (!tab) return;  // cleared meanwhile
    const QString title = QString::fromStdString(tab->text);
    if (const int at = find_tab(title); at > 0) {
        select_tab(at);
        return;
    }
    open_app_tab(title, QString::fromStdString(tab->url), true, true);
}

}  // namespace kemo
