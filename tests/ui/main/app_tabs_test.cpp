// The application tabs of the main window against the reference server on loopback: the
// edge cases of the tab strip as a table, pages that prove what reached the server, the
// secrets kept from a foreign host, the fixed tabs of 扬州 on the partner server, the
// tab-history menu, and the browser window of a layout without a strip.
#include "ui/main/app_tabs.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include "db/app_store.h"
#include "test_main.h"
#include "ui/main/city_tree.h"
#include "ui/main/main_frame.h"
#include "ui/main/side_content.h"
#include "ui/main/tab_item.h"
#include "ui/navigator.h"
#include "ui/web/browser_frame.h"
#include "ui/web/web_view.h"
#include "ui/widgets/rich_button.h"
#include "window_test_base.h"

namespace kemo {

using namespace test;

namespace {

// The first page starts the engine's processes: seconds on a loaded machine.
constexpr int kLoadWait = 60000;

bool settle(MainFrame* frame) {
    return wait_until([&] { return !frame->side_content().fetching(); }, 30000);
}

// The leaf of the "我的应用" branch titled `title`.
QTreeWidgetItem* app_leaf(MainFrame* frame, const QString& title) {
    QTreeWidgetItem* apps = frame->tree()->topLevelItem(0);
    for (int i = 0; apps != nullptr && i < apps->childCount(); ++i) {
        if (apps->child(i)->text(0) == title) return apps->child(i);
    }
    return nullptr;
}

int history_rows(Desk& desk, const std::string& title) {
    CppSQLite3Query q =
        desk.db.exec_query("select count(*) as n from TabHistory_tbl where text = ?", {title});
    return q.get_int_field("n");
}

int history_id(Desk& desk, const std::string& title) {
    CppSQLite3Query q = desk.db.exec_query("select id from TabHistory_tbl where text = ?", {title});
    return q.eof() ? -1 : q.get_int_field("id");
}

// Waits until the page at `position` has loaded and has a title; the title.
QString loaded_title(AppTabs* tabs, int position) {
    CWebView* page = tabs->page(position);
    if (page == nullptr) return {};
    // Until the page names itself, the engine shows its address as the title.
    wait_until([&] { return !page->title().isEmpty() && !page->title().contains('/'); }, kLoadWait);
    return page->title();
}

// Covers the page at `position` with a link whose click runs `script`, and clicks it as a
// person would (again, until the page has taken a click); whether the click arrived.
bool click_running(AppTabs* tabs, int position, const QString& script) {
    CWebView* page = tabs->page(position);
    page->engine_view()->page()->runJavaScript(
        QStringLiteral("var a=document.createElement('a');a.href='#';a.textContent='go';"
                       "a.style.cssText='display:block;position:fixed;left:0;top:0;"
                       "width:100%;height:100%;z-index:9';"
                       "a.onclick=function(){%1;document.title='clicked';return false;};"
                       "document.body.appendChild(a);document.title='ready';")
            .arg(script));
    if (!wait_until([&] { return page->title() == QLatin1String("ready"); }, kLoadWait)) {
        return false;
    }
    QWidget* surface = page->engine_view()->focusProxy();
    for (int attempt = 0; attempt < 20 && page->title() != QLatin1String("clicked"); ++attempt) {
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(20, 20));
        wait_until([&] { return page->title() == QLatin1String("clicked"); }, 3000);
    }
    return page->title() == QLatin1String("clicked");
}

}  // namespace

// The edge cases of the table.
enum class Case {
    kOpenTabIsSelected,
    kSameAppTwice,
    kUserNameTwice,
    kCloseOnlyTab,
    kApplicationList,
};

}  // namespace kemo

Q_DECLARE_METATYPE(kemo::Case)

namespace kemo {

class AppTabsTest : public WindowTestBase {
    Q_OBJECT

    // The application list the back end sends, with its addresses on this server.
    std::vector<AppLink> server_apps() const {
        const std::string base = "http://127.0.0.1:" + std::to_string(http_port());
        const std::string query =
            "?sid=KEMO_SESSIONID&uid=KEMO_USERID&user=KEMO_USERNAME&pwd=KEMO_PASSWORD"
            "&key=KEMO_CLIENTKEY&r=KEMO_RANDOM";
        return {{1, "三证查询", base + "/apps/cert.aspx" + query},
                {2, "网上车库", base + "/apps/carbarn.aspx" + query},
                {3, "我的车队", base + "/apps/fleet.aspx" + query},
                {4, "专线查询", base + "/apps/line.aspx" + query},
                {5, "物流地图", base + "/apps/map.aspx" + query}};
    }

    // A desk whose database already holds the application list (as after an earlier
    // start), so that the tree has its leaves.
    void prepare(Desk& desk) {
        desk.deployment.web_side_port = http_port();
        desk.deployment.partner_port = partner_port();
        AppStore(desk.db).replace_apps(server_apps());
    }

  private slots:
    void edge_cases_data() {
        QTest::addColumn<Case>("which");
        QTest::newRow("an open tab is selected, no history row") << Case::kOpenTabIsSelected;
        QTest::newRow("the same application twice: one row, a higher id") << Case::kSameAppTwice;
        QTest::newRow("KEMO_USERNAME twice: both replaced") << Case::kUserNameTwice;
        QTest::newRow("closing the only tab hides the strip") << Case::kCloseOnlyTab;
        QTest::newRow("code 102 renames and prunes the history") << Case::kApplicationList;
    }

    void edge_cases() {
        QFETCH(Case, which);
        Desk desk(sotp_port(), probe_port());
        prepare(desk);
        // The left advertisement, which shows only on the information page.
        desk.deployment.web_left_panel = which == Case::kCloseOnlyTab;
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        QVERIFY(settle(frame));
        frame->show();
        AppTabs* tabs = frame->app_tabs();
        QVERIFY(tabs != nullptr);
        QCOMPARE(tabs->count(), 1);
        QVERIFY(!tabs->row_visible());
        switch (which) {
            case Case::kOpenTabIsSelected: {
                QTreeWidgetItem* cert = app_leaf(frame, QStringLiteral("三证查询"));
                QTreeWidgetItem* map = app_leaf(frame, QStringLiteral("物流地图"));
                QVERIFY(cert != nullptr && map != nullptr);
                frame->tree_item_clicked(cert);
                frame->tree_item_clicked(map);
                QCOMPARE(tabs->count(), 3);
                QCOMPARE(tabs->current(), 2);
                const int rows = desk.count("select count(*) from TabHistory_tbl");
                const int id = history_id(desk, "三证查询");
                frame->tree_item_clicked(cert);
                QCOMPARE(tabs->count(), 3);
                QCOMPARE(tabs->current(), 1);
                QCOMPARE(desk.count("select count(*) from TabHistory_tbl"), rows);
                QCOMPARE(history_id(desk, "三证查询"), id);
                break;
            }
            case Case::kSameAppTwice: {
                const QString url = QString::fromStdString(server_apps()[0].url);
                frame->open_app_tab(QStringLiteral("三证查询"), url, true, true);
                const int first = history_id(desk, "三证查询");
                frame->open_app_tab(QStringLiteral("网上车库"),
                                    QString::fromStdString(server_apps()[1].url), true, true);
                frame->open_app_tab(QStringLiteral("三证查询"), url, true, true);
                QCOMPARE(history_rows(desk, "三证查询"), 1);
                QVERIFY(history_id(desk, "三证查询") > history_id(desk, "网上车库"));
                QVERIFY(history_id(desk, "三证查询") > first);
                // The row keeps the template, never the account's values.
                CppSQLite3Query q = desk.db.exec_query(
                    "select appid, url from TabHistory_tbl where text = ?", {"三证查询"});
                QCOMPARE(q.get_int_field("appid"), 1);
                QCOMPARE(QString::fromStdString(q.get_string_field("url")), url);
                break;
            }
            case Case::kUserNameTwice: {
                const QString url =
                    QStringLiteral(
                        "http://127.0.0.1:%1/apps/"
                        "twice.aspx?user=KEMO_USERNAME&again=KEMO_USERNAME&uid=KEMO_USERID")
                        .arg(http_port());
                frame->open_app_tab(QStringLiteral("两次"), url, true, true);
                CWebView* page = tabs->page(1);
                QVERIFY(page != nullptr);
                QVERIFY(wait_until(
                    [&] { return page->url().isValid() && !page->title().isEmpty(); }, kLoadWait));
                const QUrlQuery query(page->url());
                QCOMPARE(query.queryItemValue("user"), QStringLiteral("demo"));
                QCOMPARE(query.queryItemValue("again"), QStringLiteral("demo"));
                QCOMPARE(query.queryItemValue("uid"), QStringLiteral("1001"));
                break;
            }
            case Case::kCloseOnlyTab: {
                QWidget* ad = frame->control("WebAd");
                QVERIFY(ad->isVisible());
                frame->click(QStringLiteral("menuline"));
                QCOMPARE(tabs->count(), 2);
                QVERIFY(tabs->row_visible());
                QCOMPARE(tabs->current(), 1);
                QVERIFY(frame->control("WebAd")->isHidden());
                COptionUIA* item = tabs->item(1);
                QVERIFY(item->closable());
                QVERIFY(item->width() <= COptionUIA::kMaxWidth);
                QCOMPARE(item->height(), COptionUIA::kHeight);
                QCOMPARE(item->title(), QStringLiteral("专线查询"));
                QCOMPARE(item->option_text(), QStringLiteral("{f 宋体 15 bold}专线查询{/f}"));
                QTest::mouseClick(item->close_button(), Qt::LeftButton);
                QCOMPARE(tabs->count(), 1);
                QCOMPARE(tabs->current(), 0);
                QVERIFY(!tabs->row_visible());
                QVERIFY(ad->isVisible());
                QVERIFY(frame->control("Master")->isVisible());
                break;
            }
            case Case::kApplicationList: {
                const std::vector<AppLink> apps = server_apps();
                for (int i = 0; i < 3; ++i) {
                    const AppLink& app = apps[i];
                    frame->open_app_tab(QString::fromStdString(app.text),
                                        QString::fromStdString(app.url), true, false);
                }
                frame->open_app_tab(QStringLiteral("外部"), QStringLiteral("http://127.0.0.1:1/x"),
                                    true, false);
                // 1 renamed, 2 gone, 3 kept; rows of titles outside the list (appid 0) go.
                std::vector<AppLink> next = {
                    {1, "证件查询", "http://127.0.0.1:1/new?u=KEMO_USERNAME"}, server_apps()[2]};
                frame->side_content().store_applications(next);
                QCOMPARE(desk.count("select count(*) from TabHistory_tbl"), 2);
                QCOMPARE(history_rows(desk, "证件查询"), 1);
                QCOMPARE(history_rows(desk, "三证查询"), 0);
                QCOMPARE(history_rows(desk, "网上车库"), 0);
                QCOMPARE(history_rows(desk, "我的车队"), 1);
                CppSQLite3Query q =
                    desk.db.exec_query("select url from TabHistory_tbl where appid = 1");
                QCOMPARE(q.get_string_field("url"), next[0].url);
                // The open tabs and the tree stay as they are until the next start.
                QCOMPARE(tabs->count(), 5);
                QVERIFY(app_leaf(frame, QStringLiteral("三证查询")) != nullptr);
                break;
            }
        }
        delete frame;
    }

    void a_page_shows_what_reached_the_server() {
        Desk desk(sotp_port(), probe_port());
        prepare(desk);
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        frame->show();
        frame->tree_item_clicked(app_leaf(frame, QStringLiteral("三证查询")));
        // Account, user id, password digest, session and client key all belong to this
        // login; a tab leaves KEMO_RANDOM as it is.
        QCOMPARE(loaded_title(frame->app_tabs(), 1),
                 QStringLiteral("cert user=demo uid=ok pwd=ok sid=ok key=ok r=placeholder"));
        delete frame;
    }

    // Kept as a build artefact for a look: the strip with two tabs, the second shown.
    void two_tabs_on_screen() {
        Desk desk(sotp_port(), probe_port());
        prepare(desk);
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        frame->resize(1280, 800);
        frame->show();
        frame->tree_item_clicked(app_leaf(frame, QStringLiteral("三证查询")));
        frame->tree_item_clicked(app_leaf(frame, QStringLiteral("网上车库")));
        AppTabs* tabs = frame->app_tabs();
        QVERIFY(loaded_title(tabs, 1).startsWith(QStringLiteral("cert ")));
        QVERIFY(loaded_title(tabs, 2).startsWith(QStringLiteral("carbarn ")));
        QCOMPARE(tabs->current(), 2);
        QVERIFY(tabs->item(2)->selected());
        QVERIFY(!tabs->item(1)->selected());
        QVERIFY(tabs->page(2)->isVisible());
        QVERIFY(!frame->control("Master")->isVisible());
        QTest::qWait(300);
        QVERIFY(frame->grab().save(QStringLiteral(KEMO_ARTEFACT_DIR "/main_two_tabs.png")));
        // Back on the information page.
        QTest::mouseClick(tabs->strip().tabBar(), Qt::LeftButton, {},
                          tabs->strip().tabBar()->tabRect(0).center());
        QCOMPARE(tabs->current(), 0);
        QVERIFY(frame->control("Master")->isVisible());
        delete frame;
    }

    void a_new_window_of_a_page_becomes_a_tab() {
        Desk desk(sotp_port(), probe_port());
        prepare(desk);
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        frame->show();
        frame->tree_item_clicked(app_leaf(frame, QStringLiteral("三证查询")));
        AppTabs* tabs = frame->app_tabs();
        QVERIFY(loaded_title(tabs, 1).startsWith(QStringLiteral("cert ")));
        const int rows = desk.count("select count(*) from TabHistory_tbl");
        const QString target =
            QStringLiteral("http://127.0.0.1:%1/apps/popup.aspx?user=demo").arg(http_port());
        // A script alone opens nothing; the user's click opens one tab, however many
        // windows its handler asks for.
        tabs->page(1)->engine_view()->page()->runJavaScript(
            QStringLiteral("window.open('%1');").arg(target));
        QTest::qWait(300);
        QCOMPARE(tabs->count(), 2);
        QVERIFY(click_running(
            tabs, 1, QStringLiteral("for(var i=0;i<30;i++){window.open('%1');}").arg(target)));
        QVERIFY(wait_until([&] { return tabs->count() == 3; }, kLoadWait));
        QTest::qWait(300);
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->current(), 2);
        QVERIFY(tabs->item(2)->closable());
        // The item takes the page's title once it has loaded; no history row.
        QVERIFY(wait_until([&] { return tabs->item(2)->title().startsWith("popup "); }, kLoadWait));
        QCOMPARE(desk.count("select count(*) from TabHistory_tbl"), rows);
        QCOMPARE(tabs->page(1)->url().path(), QStringLiteral("/apps/cert.aspx"));
        delete frame;
    }

    // The strip holds at most twenty applications; the next one is refused with a message.
    void at_most_twenty_tabs() {
        Desk desk(sotp_port(), probe_port());
        prepare(desk);
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        AppTabs* tabs = frame->app_tabs();
        const QString url = QStringLiteral("http://127.0.0.1:%1/apps/cert.aspx").arg(http_port());
        prompter_.shown.clear();
        // In the background: the pages wait to be shown, so the engine loads none of them.
        for (int i = 1; i <= AppTabs::kMaxAppTabs; ++i) {
            frame->open_app_tab(QStringLiteral("应用%1").arg(i), url, true, false);
        }
        QCOMPARE(tabs->count(), AppTabs::kMaxAppTabs + 1);
        QVERIFY(prompter_.shown.empty());
        frame->open_app_tab(QStringLiteral("第二十一个"), url, true, false);
        QCOMPARE(tabs->count(), AppTabs::kMaxAppTabs + 1);
        QCOMPARE(tabs->find_tab(QStringLiteral("第二十一个")), -1);
        QCOMPARE(history_rows(desk, "第二十一个"), 0);
        QCOMPARE(prompter_.shown.size(), std::size_t(1));
        QCOMPARE(prompter_.shown.back().text,
                 QStringLiteral("最多只能打开20个标签页，请先关闭一些标签页。"));
        // One closed makes room again.
        tabs->close_tab(AppTabs::kMaxAppTabs);
        QCoreApplication::processEvents();
        frame->open_app_tab(QStringLiteral("第二十一个"), url, true, false);
        QCOMPARE(tabs->find_tab(QStringLiteral("第二十一个")), AppTabs::kMaxAppTabs);
        delete frame;
    }

    void secrets_are_kept_from_a_foreign_host() {
        Desk desk(sotp_port(), probe_port());
        prepare(desk);
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        frame->show();
        // "localhost" reaches the same server, but it is not the configured back end.
        const QString foreign =
            QStringLiteral(
                "http://localhost:%1/apps/cert.aspx?sid=KEMO_SESSIONID&uid=KEMO_USERID"
                "&user=KEMO_USERNAME&pwd=KEMO_PASSWORD&key=KEMO_CLIENTKEY")
                .arg(http_port());
        static QStringList logged;
        logged.clear();
        QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext& where, const QString& text) {
                if (QByteArray(where.category) == "kemo.apps") logged << text;
            });
        frame->open_app_tab(QStringLiteral("外部应用"), foreign, true, true);
        qInstallMessageHandler(previous);
        QCOMPARE(loaded_title(frame->app_tabs(), 1),
                 QStringLiteral("cert user=demo uid=ok pwd=none sid=none key=none r=none"));
        QCOMPARE(logged.size(), 1);
        QVERIFY(logged.first().contains(QStringLiteral("外部应用")));
        QVERIFY(logged.first().contains(QStringLiteral("localhost")));
        const QUrl shown = frame->app_tabs()->page(1)->url();
        QVERIFY(QUrlQuery(shown).queryItemValue("pwd").isEmpty());
        // The same template on the back end gets them.
        const QUrl trusted = frame->app_address(
            QStringLiteral("x"), QString(foreign).replace("localhost", "127.0.0.1"), false);
        const QString digest = QUrlQuery(trusted).queryItemValue("pwd");
        QCOMPARE(digest.size(), 32);
        QVERIFY(!logged.first().contains(digest));
        delete frame;
    }

    void yangzhou_opens_the_partner_tabs() {
        Desk desk(sotp_port(), probe_port());
        // No application list (the back end does not answer), so that the history rows keep
        // the templates they were opened with.
        desk.deployment.web_side_port = 1;
        desk.deployment.partner_port = partner_port();
        QPointer<MainFrame> frame = log_in(desk, "yangzhou");
        QVERIFY(frame != nullptr);
        frame->show();
        AppTabs* tabs = frame->app_tabs();
        QVERIFY(tabs != nullptr);
        QCOMPARE(tabs->count(), 5);
        const QStringList titles = {QStringLiteral("网上车库"), QStringLiteral("我的车队"),
                                    QStringLiteral("物流地图"), QStringLiteral("三证查询")};
        for (int i = 0; i < titles.size(); ++i) {
            QCOMPARE(tabs->item(i + 1)->title(), titles[i]);
            QVERIFY(!tabs->item(i + 1)->closable());
        }
        QCOMPARE(tabs->current(), 0);  // none selected
        QVERIFY(tabs->row_visible());
        // Not shown yet, so not loaded yet: the login starts no engine for them.
        for (int i = 1; i <= 4; ++i) QVERIFY(tabs->page(i)->engine_view() == nullptr);
        QCOMPARE(tabs->page(4)->home_page().port(), int(partner_port()));
        QCOMPARE(QUrlQuery(tabs->page(4)->home_page()).queryItemValue("nav"), QStringLiteral("8"));
        // Shown, a tab loads its page.
        QTest::mouseClick(tabs->item(1)->option(), Qt::LeftButton);
        QCOMPARE(tabs->current(), 1);
        QVERIFY(tabs->item(1)->selected());
        QCOMPARE(loaded_title(tabs, 1), QStringLiteral("partner nav=7 user=yangzhou pwd=ok"));
        QVERIFY(tabs->page(4)->engine_view() == nullptr);
        // Recorded like any application, with the placeholders and not the digest.
        QCOMPARE(desk.count("select count(*) from TabHistory_tbl"), 4);
        CppSQLite3Query q =
            desk.db.exec_query("select url from TabHistory_tbl where text = ?", {"网上车库"});
        QVERIFY(
            QString::fromStdString(q.get_string_field("url"))
                .endsWith("/login.aspx?useraccount=KEMO_USERNAME&password=KEMO_PASSWORD&nav=7"));
        delete frame;
    }

    void the_tab_history_menu() {
        Desk desk(sotp_port(), probe_port());
        prepare(desk);
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        // Twelve titles: the menu offers the ten newest, newest first.
        for (int i = 1; i <= 12; ++i) {
            AppStore(desk.db).remember_tab("应用" + std::to_string(i),
                                           "http://127.0.0.1:" + std::to_string(http_port()) +
                                               "/apps/n" + std::to_string(i) + ".aspx");
        }
        auto menu = frame->make_menu(QStringLiteral("historylable"));
        QStringList captions;
        for (QAction* a : menu->actions()) {
            captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
            if (!a->isSeparator())
                QCOMPARE(a->objectName(), QStringLiteral("menu_tabhistory_item"));
        }
        QCOMPARE(captions.size(), 12);
        QCOMPARE(captions.first(), QStringLiteral("应用12"));
        QCOMPARE(captions[9], QStringLiteral("应用3"));
        QCOMPARE(captions[10], QStringLiteral("-"));
        QCOMPARE(captions[11], QStringLiteral("清除历史记录"));
        // An entry opens its tab; chosen again it selects the open tab.
        menu->actions()[1]->trigger();
        AppTabs* tabs = frame->app_tabs();
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->item(1)->title(), QStringLiteral("应用11"));
        frame->select_tab(0);
        auto again = frame->make_menu(QStringLiteral("historylable"));
        QCOMPARE(again->actions()[0]->text(), QStringLiteral("应用11"));  // now the newest
        again->actions()[0]->trigger();
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->current(), 1);
        // Clearing empties the table.
        again->actions().last()->trigger();
        QCOMPARE(desk.count("select count(*) from TabHistory_tbl"), 0);
        auto empty = frame->make_menu(QStringLiteral("historylable"));
        QCOMPARE(empty->actions().size(), 2);  // separator and "清除历史记录"
        delete frame;
    }

    void fixed_buttons_open_listed_applications_only() {
        Desk desk(sotp_port(), probe_port());
        prepare(desk);
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        QVERIFY(settle(frame));
        AppStore(desk.db).replace_apps({server_apps()[0]});  // only 三证查询 listed
        frame->click(QStringLiteral("menucarbarn"));
        QCOMPARE(frame->app_tabs()->count(), 1);
        frame->click(QStringLiteral("menuthcert"));
        QCOMPARE(frame->app_tabs()->count(), 2);
        frame->select_tab(0);
        frame->click(QStringLiteral("menuthcert"));
        QCOMPARE(frame->app_tabs()->count(), 2);
        QCOMPARE(frame->app_tabs()->current(), 1);
        delete frame;
    }

    void without_a_strip_the_browser_window() {
        Desk desk(sotp_port(), probe_port());
        prepare(desk);
        QPointer<MainFrame> frame = log_in(desk, "changsha");  // the alternate layout
        QVERIFY(frame != nullptr);
        QVERIFY(frame->is_alternate());
        QVERIFY(frame->app_tabs() == nullptr);
        const int rows = desk.count("select count(*) from TabHistory_tbl");
        frame->tree_item_clicked(app_leaf(frame, QStringLiteral("三证查询")));
        QPointer<BrowserFrame> browser = desk.context().navigator.browser_frame();
        QVERIFY(browser != nullptr);
        QVERIFY(browser->isMaximized());
        QCOMPARE(browser->windowTitle(), QStringLiteral("Tarvo"));
        CWebView* view = browser->view();
        QVERIFY(wait_until([&] { return view->title().startsWith("cert "); }, kLoadWait));
        QCOMPARE(view->title(),
                 QStringLiteral("cert user=changsha uid=ok pwd=ok sid=ok key=ok r=set"));
        const QString token = QUrlQuery(view->url()).queryItemValue("r");
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{24}$")).match(token).hasMatch());
        QCOMPARE(desk.count("select count(*) from TabHistory_tbl"), rows);
        // One window: the next application goes to it.
        frame->tree_item_clicked(app_leaf(frame, QStringLiteral("物流地图")));
        QCOMPARE(desk.context().navigator.browser_frame(), browser.data());
        QVERIFY(wait_until([&] { return view->title().startsWith("map "); }, kLoadWait));
        // Closed, it is forgotten; the next use makes a new one.
        QTest::mouseClick(qobject_cast<QAbstractButton*>(browser->control("closebtn")),
                          Qt::LeftButton);
        QVERIFY(wait_until([&] { return browser.isNull(); }));
        QVERIFY(desk.context().navigator.browser_frame() == nullptr);
        frame->tree_item_clicked(app_leaf(frame, QStringLiteral("三证查询")));
        QVERIFY(desk.context().navigator.browser_frame() != nullptr);
        delete desk.context().navigator.browser_frame();
        delete frame;
    }
};

}  // namespace kemo

KEMO_TEST_MAIN(kemo::AppTabsTest)
#include "app_tabs_test.moc"
