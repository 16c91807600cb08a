// Renders the program's windows to PNG files, as a user would see them, against a
// reference server of its own on loopback: the login window, the main window of each
// layout with live notices in it, the notification popups, the detail view and its
// windows, the favourites and the blocked-users manager, the search windows, the settings
// window with its colour picker and the keyword editors. For looking at windows
// while working on them.
//
// The main window is rendered again under each shipped skin ("main_skin<n>.png"), with the
// skin picker over it.
//
//   kemo_render_windows OUT_DIR [WIDTHxHEIGHT]
#include <httplib.h>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <string>

#include "db/feature_keyword_store.h"
#include "db/highlight_keyword_store.h"
#include "db/keyword_history_store.h"
#include "db/send_history_store.h"
#include "dev_server.h"
#include "info/block_list.h"
#include "info/favourites.h"
#include "market/market_service.h"
#include "market_sample.h"
#include "server_options.h"
#include "ui/about/about_dialog.h"
#include "ui/collections/black_list_mgr_dialog.h"
#include "ui/collections/favorites_dialog.h"
#include "ui/detail/detail_dialog.h"
#include "ui/framework/program_style.h"
#include "ui/list/message_element.h"
#include "ui/list/message_list.h"
#include "ui/login/login_dialog.h"
#include "ui/main/app_tabs.h"
#include "ui/main/main_frame.h"
#include "ui/market/market_chart.h"
#include "ui/market/market_dialog.h"
#include "ui/popup/popup_dialog.h"
#include "ui/popup/popup_notice.h"
#include "ui/settings/color_picker.h"
#include "ui/settings/setting_dialog.h"
#include "ui/skins/skin_install.h"
#include "ui/skins/skin_picture_loader.h"
#include "ui/web/browser_frame.h"
#include "ui/web/web_engine_setup.h"
#include "ui/web/web_view.h"
#include "window_fixture.h"

namespace {

// Renders one window to a file and reports whether that worked. The wait runs the event loop for
// 150 ms, so that pending layout, paint and network events are handled before grab() draws the
// widget into a pixmap. The image format follows from the file suffix. The window must not be
// null, and the size printed is the widget's own, in Qt's device-independent pixels.
bool save(QWidget* window, const QString& path) {
    QTest::qWait(150);
    const bool saved = window->grab().save(path);
    std::printf("%s %s (%dx%d)\n", saved ? "wrote" : "FAILED", qPrintable(path), window->width(),
                window->height());
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR [WIDTHxHEIGHT]\n", argv[0]);
        return 2;
    }
    // Has to stay ahead of the QApplication: Qt expects web engine preparations, such as shared
    // OpenGL contexts, before the application object exists.
    kemo::prepare_web_engine();
    QApplication app(argc, argv);
    kemo::apply_program_style();
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QSize size(1280, 800);
    if (argc > 2) {
        // "1024x768" splits into two parts and becomes 1024 by 768. Text that does not split into
        // exactly two parts, such as "1024", leaves 1280 by 800 in place. The size is used for the
        // main windows and the browser window; dialogs keep their own.
        const QStringList parts = QString::fromLatin1(argv[2]).split('x');
        if (parts.size() == 2) size = QSize(parts[0].toInt(), parts[1].toInt());
    }
    kemo::RecordingPrompter prompter;
    // Registered by address, so the prompter has to outlive its registration; it is taken out
    // again at the end of main, before this local goes away.
    kemo::set_prompter(&prompter);

    kemo::ServerOptions options;
    // Port 0 leaves the choice of a free port to the system, so a run does not collide with a
    // server already listening. The real numbers are therefore asked from the server object, and
    // only after start().
    options.sotp_port = 0;
    options.probe_port = 0;
    options.http_port = 0;
    options.history = 200;
    options.seed = 7;
    kemo::DevServer server(options);
    server.start();
    httplib::Client http("127.0.0.1", server.http_port());
    // Set once as a default header, so that each later post to /admin/publish carries the token
    // without naming it.
    http.set_default_headers({{"X-Kemo-Admin-Token", server.admin_token()}});

    // Collects the outcome of the whole run. "ok &= save(...)" does not short-circuit: a picture
    // that fails is remembered, yet the ones after it are still taken.
    bool ok = true;
    {
        // Each block has a Desk of its own, and the braces end it, together with dialogs held on
        // the stack, before the next block starts.
        kemo::Desk desk(server.sotp_port(), server.probe_port());
        kemo::LoginDialog dialog(desk.context(), QString(), 0);
        dialog.show();
        dialog.click(QStringLiteral("savepwdchk"));
        ok &= save(&dialog, out + "/login.png");
    }
    {
        // The popups of the main window: notices with paging, and a publish result.
        kemo::Desk desk(server.sotp_port(), server.probe_port());
        // Only an owner for the popups; it is never shown and does not appear in a picture.
        QWidget owner;
        kemo::Navigator& navigator = desk.context().navigator;
        QPointer<kemo::PopupDialog> notices = navigator.open_login_popup(
            &owner, {{"{f 微软雅黑 16 bold}春运期间运价上涨提示{/f}",
                      "各位用户：春运期间部分线路运价上涨，请发布信息时注明价格。详情请见"
                      "{a http://kemo.test/notice}公告{/a}。",
                      0, 0, 0, false},
                     {"第二条", "内容", 0, 0, 0, false}});
        ok &= save(notices, out + "/popup_notices.png");
        QPointer<kemo::PopupDialog> result = navigator.open_publish_result_popup(&owner, 9);
        ok &= save(result, out + "/popup_publish_result.png");
    }
    {
        // The detail view of a notice of a generated publisher, with its rating, and the
        // windows it opens.
        kemo::Desk desk(server.sotp_port(), server.probe_port());
        // Set before the login, so that the main window and what it opens already find the port of
        // the local web server.
        desk.deployment.web_side_port = server.http_port();
        QPointer<kemo::MainFrame> frame = kemo::log_in(desk, "demo");
        if (frame != nullptr) {
            kemo::RowPtr row = kemo::make_row();
            kemo::InformationRecord& r = row->record;
            // Filled by position, so the values must stay in the order of the record's fields. r
            // refers into the row, and the row is kept until the end of this branch because the
            // detail view is given only a plain pointer to it.
            r = {7,
                 0,
                 1,
                 100002,
                 571,
                 100000007,
                 "杭州",
                 "上海",
                 "杭州到上海，有20吨钢材，求9.6米高栏，价格面议",
                 "0571-86001001 13805710001",
                 "正常",
                 "2026-12-13 10:00:00",
                 R"([{"ico":1},{"ico":4}])",
                 "",
                 R"({"CreateCity":"杭州","Mid":12345})"};
            QPointer<kemo::DetailDialog> detail =
                desk.context().navigator.open_detail(frame, row.get());
            // The rating arrives after the view has opened. The wait ends as soon as there is
            // text, or after 5 seconds, and the picture is taken in either case.
            kemo::wait_until([&] { return !detail->rating_text().empty(); }, 5000);
            ok &= save(detail, out + "/detail.png");
            detail->click(QStringLiteral("userbtn"));
            QWidget* info =
                desk.context().navigator.open_window(QStringLiteral("userinfo"), detail);
            // Gives the window half a second to fill itself, on top of the 150 ms in save().
            QTest::qWait(500);
            if (info != nullptr) ok &= save(info, out + "/userinfo.png");
            // Reuses the record of the open detail view, whose picture is already taken, with the
            // ids 7, 8 and 9 and the message numbers 1 to 3. The blocked ids are 100 to 102; the
            // middle one gets a much longer name, so that the list is seen with short and long
            // entries.
            for (int i = 0; i < 3; ++i) {
                r.ID = 7 + i;
                r.Message = "收藏的第" + std::to_string(i + 1) + "条信息：杭州到上海，求车";
                kemo::add_favourite(desk.db, r, r.Phone);
                desk.blocks->block(100 + i,
                                   i == 1 ? "张三,杭州顺达物流有限公司萧山分公司第三车队调度中心"
                                          : "李四,某某物流");
            }
            kemo::FavoritesDialog favourites(desk.context());
            favourites.show();
            ok &= save(&favourites, out + "/favorites.png");
            kemo::BlackListMgrDialog blocked(desk.context());
            blocked.show();
            ok &= save(&blocked, out + "/blacklistmgr.png");
            {
                // The market window on 30 days of a busy city, the last day's first hours
                // from the history pages, the pointer over the newest hour.
                kemo::MarketService market(
                    *desk.client,
                    std::filesystem::path(desk.dir.path().toStdString()) / "KemoConfig.db",
                    "render-market");
                // The store is filled a few lines below, so the service has to be open first.
                market.wait_until_open();
                // The context gets a plain pointer to a local object. It is set before the dialog
                // is built and cleared after the dialog is closed, ahead of the end of the scope
                // that destroys the service.
                desk.context().market = &market;
                const kemo::MarketHour now = kemo::local_market_hour_now();
                kemo::fill_market_sample(market.store(), "杭州", now, 6);
                kemo::MarketDialog window(desk.context(), frame);
                window.show_city(QStringLiteral("杭州"));
                window.show();
                QTest::qWait(100);
                kemo::MarketChart* chart = window.chart();
                // Sets the hovered point on the chart directly, as no real pointer moves over the
                // window here.
                chart->set_hovered(21);
                ok &= save(&window, out + "/market.png");
                window.click(QStringLiteral("daysbtn"));
                ok &= save(&window, out + "/market_days.png");
                // The sample was filled in for the other city only, so this one shows how the
                // window looks without data.
                window.show_city(QStringLiteral("拉萨"));
                ok &= save(&window, out + "/market_empty.png");
                window.close();
                desk.context().market = nullptr;
            }
            // A QPointer watches the window but does not own it. The frame is deleted by hand
            // here, while the Desk it was opened on still exists; the other blocks do the same.
            delete frame;
        } else {
            ok = false;
        }
    }
    for (const char* account : {"demo", "changsha", "taiyuan", "yangzhou"}) {
        kemo::Desk desk(server.sotp_port(), server.probe_port());
        QPointer<kemo::MainFrame> frame = kemo::log_in(desk, account);
        // A failed login marks the run as failed but goes on with the next account, so one bad
        // layout does not cost the pictures of the others.
        if (frame == nullptr) {
            std::printf("FAILED to log in as %s\n", account);
            ok = false;
            continue;
        }
        const std::string city = desk.client->current_city();
        // Publishes as demo2, which is none of the accounts logged in here, into the city the
        // client is currently on. The types alternate, "2" for even and "1" for odd numbers.
        // Counting the phone suffix from 1000 keeps it at four digits: the numbers run from
        // 13800001000 to 13800001011.
        for (int i = 0; i < 12; ++i) {
            http.Post("/admin/publish",
                      httplib::Params{
                          {"account", "demo2"},
                          {"type", i % 2 ? "1" : "2"},
                          {"city", city},
                          {"from", city},
                          {"message", city + "发上海 整车 9.6米 第" + std::to_string(i) + "车"},
                          {"phone", "1380000" + std::to_string(1000 + i)}});
        }
        // Posting returns before the notices have reached the window, so this waits up to 5
        // seconds for the twelve of them to be counted there.
        kemo::wait_until([&] { return frame->live_count() >= 12; }, 5000);
        // Back to the normal state first: a maximized window would not keep the size given next.
        frame->showNormal();
        frame->resize(size);
        ok &= save(frame, out + "/main_" + QString::fromLatin1(account) + ".png");
        std::printf("  minimum size %dx%d\n", frame->minimumSizeHint().width(),
                    frame->minimumSizeHint().height());
        delete frame;
    }
    {
        // The main window under each shipped skin, the skin picker, and a dialog that
        // follows the skin.
        kemo::Desk desk(server.sotp_port(), server.probe_port());
        // Done before the login, so that the skins are already in the data folder when the main
        // window starts and apply_skin() is called.
        kemo::install_shipped_skins(kemo::skin_folder(desk.context().data_folder));
        QPointer<kemo::MainFrame> frame = kemo::log_in(desk, "demo");
        if (frame != nullptr) {
            const std::string city = desk.client->current_city();
            for (int i = 0; i < 8; ++i) {
                http.Post(
                    "/admin/publish",
                    httplib::Params{{"account", "demo2"},
                                    {"type", i % 2 ? "1" : "2"},
                                    {"city", city},
                                    {"from", city},
                                    {"message", city + "发北京 零担 第" + std::to_string(i) + "车"},
                                    {"phone", "1390000" + std::to_string(1000 + i)}});
            }
            kemo::wait_until([&] { return frame->live_count() >= 8; }, 5000);
            frame->showNormal();
            frame->resize(size);
            // Goes through the skins 1 to 4 and ends on 0. A skin that cannot be applied is
            // reported and skipped, so that no picture of the previous skin is saved under its
            // number.
            for (int number : {1, 2, 3, 4, 0}) {
                if (!frame->apply_skin(number)) {
                    std::printf("FAILED to apply skin %d\n", number);
                    ok = false;
                    continue;
                }
                // Four waits of 60 ms and the 150 ms in save() leave about 390 ms; a picture taken
                // earlier could show two skins blended.
                for (int tick = 0; tick < 4; ++tick) QTest::qWait(60);  // the cross-fade
                ok &= save(frame, out + QStringLiteral("/main_skin%1.png").arg(number));
            }
            // The loop above ended on skin 0, so 3 is applied again for the picker and the about
            // window. The picker's callback is empty because nothing is picked.
            frame->apply_skin(3);
            QWidget* picker = desk.context().navigator.open_skin_picker(frame, 3, [](int) {});
            ok &= save(picker, out + "/skin_picker.png");
            picker->close();
            QWidget* about = desk.context().navigator.open_about(frame);
            ok &= save(about, out + "/about_skin3.png");
            about->close();
            delete frame;
        } else {
            ok = false;
        }
    }
    {
        // The search windows, over a main window with a search shown.
        kemo::Desk desk(server.sotp_port(), server.probe_port());
        QPointer<kemo::MainFrame> frame = kemo::log_in(desk, "demo");
        if (frame != nullptr) {
            kemo::Navigator& navigator = desk.context().navigator;
            // Pages count from 0 in the program and from 1 in the file names, so page 0 becomes
            // search_page1.png.
            for (int page = 0; page < 3; ++page) {
                QWidget* search = navigator.open_search(frame, page);
                ok &= save(search, out + QStringLiteral("/search_page%1.png").arg(page + 1));
                search->close();
                // Lets the events of the closed window run before the same kind of window is
                // opened for the next page.
                QTest::qWait(50);
            }
            // Opened once more as the owner of the city picker, and therefore closed after it.
            QWidget* search = navigator.open_search(frame, 1);
            QWidget* picker = navigator.open_city_picker(search, [](const QString&) {});
            ok &= save(picker, out + "/city_picker.png");
            picker->close();
            search->close();
            QWidget* editor = navigator.open_saved_search_editor(frame, frame, false);
            ok &= save(editor, out + "/saved_search_editor.png");
            editor->close();
            QWidget* manager = navigator.open_saved_search_manager(frame);
            ok &= save(manager, out + "/saved_search_manager.png");
            manager->close();
            QWidget* history = navigator.open_search_history_manager(frame);
            ok &= save(history, out + "/search_history_manager.png");
            history->close();
            delete frame;
        }
    }
    {
        // The settings window with its colour picker open, and the keyword editors.
        kemo::Desk desk(server.sotp_port(), server.probe_port());
        // The keywords go into the Desk's database before the login and before the editors open,
        // so that the editors have entries to show.
        kemo::FeatureKeywordStore features(desk.db);
        for (const char* word : {"冷链", "危险品", "大件运输"}) features.add(word);
        kemo::HighlightKeywordStore(desk.db).replace({"钢材", "木材", "急"});
        kemo::KeywordHistoryStore::typed_keywords(desk.db).remember("装货,卸货");
        QPointer<kemo::MainFrame> frame = kemo::log_in(desk, "demo");
        if (frame != nullptr) {
            kemo::Navigator& navigator = desk.context().navigator;
            // The navigator hands out a plain QWidget, while click() below belongs to the dialog's
            // own class.
            auto* settings = qobject_cast<kemo::SettingDialog*>(navigator.open_settings(frame));
            ok &= save(settings, out + "/settings.png");
            settings->click(QStringLiteral("kwcolorbtn"));
            // The click does not return the picker it opens, so it is looked for among the
            // application's top-level windows. The visibility check passes over pickers that exist
            // but are hidden. topLevelWidgets() returns a list by value, so closing a window
            // inside the loop does not change what is iterated.
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (qobject_cast<kemo::CColorPicker*>(w) != nullptr && w->isVisible()) {
                    ok &= save(w, out + "/color_picker.png");
                    w->close();
                }
            }
            settings->close();
            QWidget* keywords = navigator.open_feature_keywords(frame);
            ok &= save(keywords, out + "/feature_keywords.png");
            keywords->close();
            QWidget* highlights = navigator.open_highlight_keywords(frame);
            ok &= save(highlights, out + "/highlight_keywords.png");
            highlights->close();
            delete frame;
        }
    }
    {
        // The main window with two application tabs open, the second shown; then the
        // browser window of a layout without a tab strip.
        kemo::Desk desk(server.sotp_port(), server.probe_port());
        desk.deployment.web_side_port = server.http_port();
        desk.deployment.web_left_panel = true;
        QPointer<kemo::MainFrame> frame = kemo::log_in(desk, "demo");
        if (frame == nullptr) {
            ok = false;
        } else {
            frame->showNormal();
            frame->resize(size);
            const QString base =
                QStringLiteral("http://127.0.0.1:%1/apps/").arg(server.http_port());
            // Joined around the page name: base, "cert" and this give a path of
            // /apps/cert.aspx?sid=KEMO_SESSIONID and so on. The upper-case words are passed to
            // open_app_tab() as they stand.
            const QString query = QStringLiteral(
                ".aspx?sid=KEMO_SESSIONID&uid=KEMO_USERID&user=KEMO_USERNAME&pwd=KEMO_PASSWORD"
                "&key=KEMO_CLIENTKEY");
            frame->open_app_tab(QStringLiteral("三证查询"), base + "cert" + query, true, true);
            frame->open_app_tab(QStringLiteral("网上车库"), base + "carbarn" + query, true, true);
            kemo::AppTabs* tabs = frame->app_tabs();
            // Without a tab strip the && stops at once, with no wait. Otherwise page 2, the tab
            // opened last, must exist and have a title starting with "carbarn"; the null check
            // comes first because the page may not be there yet. The bound is a full minute, as a
            // web page can be slow to load.
            const bool loaded = tabs != nullptr && kemo::wait_until(
                                                       [&] {
                                                           return tabs->page(2) != nullptr &&
                                                                  tabs->page(2)->title().startsWith(
                                                                      QStringLiteral("carbarn"));
                                                       },
                                                       60000);
            if (!loaded) std::printf("FAILED to load the application pages\n");
            // A title can arrive before the page is drawn, hence the extra half second.
            QTest::qWait(500);
            // With loaded false the && skips the picture and turns ok false, so a blank page is
            // not saved as if it were a result.
            ok &= loaded && save(frame, out + "/main_two_tabs.png");
            delete frame;
        }
        // A second Desk beside the first, whose main window is already deleted at this point.
        kemo::Desk hn(server.sotp_port(), server.probe_port());
        hn.deployment.web_side_port = server.http_port();
        QPointer<kemo::MainFrame> alternate = kemo::log_in(hn, "changsha");
        if (alternate != nullptr) {
            kemo::BrowserFrame* browser = hn.context().navigator.open_browser_frame(
                QUrl(QStringLiteral("http://127.0.0.1:%1/apps/map.aspx?user=changsha")
                         .arg(server.http_port())));
            browser->showNormal();
            browser->resize(size);
            const bool loaded = kemo::wait_until(
                [&] { return browser->view()->title().startsWith(QStringLiteral("map")); }, 60000);
            QTest::qWait(500);
            ok &= loaded && save(browser, out + "/browser_frame.png");
            // The browser goes before the main window. Its pointer is a plain one and would not
            // turn null if deleting the main window had taken the browser along.
            delete browser;
            delete alternate;
        } else {
            ok = false;
        }
    }
    {
        // The publishing windows with the windows they open.
        kemo::Desk desk(server.sotp_port(), server.probe_port());
        QPointer<kemo::MainFrame> frame = kemo::log_in(desk, "demo");
        if (frame != nullptr) {
            kemo::Navigator& navigator = desk.context().navigator;
            kemo::SendHistoryStore history_rows(desk.db);
            // The third value packs four numbers into one, a byte each with the highest first: 12,
            // 13, 8 and 5 give 202180613. The row below differs in the two low bytes, 9 and 30,
            // and gives the larger 202180894.
            history_rows.record({0, 2, (12 << 24) + (13 << 16) + (8 << 8) + 5, "杭州", "杭州",
                                 "有车9.6米高栏，求杭州到上海的货", "0571-86001001"});
            history_rows.record({0, 1, (12 << 24) + (13 << 16) + (9 << 8) + 30, "杭州", "杭州",
                                 "杭州到上海，有20吨钢材，求9.6米高栏，价格面议", "0571-86001001"});
            // Both entries are added before a publishing window opens, so that the resend manager
            // further down has rows to show.
            desk.client->add_resend({"杭州到上海，有20吨钢材，求9.6米高栏，价格面议",
                                     "0571-86001001", "杭州", "杭州", 1, 1, 10, 1, 3, 0});
            desk.client->add_resend({"有车9.6米高栏，求杭州到上海的货", "0571-86001001", "杭州",
                                     "杭州", 2, 2, 5, 2, 1, 0});
            for (int page = 0; page < 3; ++page) {
                QWidget* send = navigator.open_send(frame, page);
                ok &= save(send, out + QStringLiteral("/send_page%1.png").arg(page + 1));
                send->close();
                QTest::qWait(50);
            }
            QWidget* local = navigator.open_local_send(frame);
            ok &= save(local, out + "/send_local.png");
            local->close();
            // This window stays open as the owner of the history and the resend manager, and is
            // closed after both. The history's callback is empty because no row is chosen.
            QWidget* send = navigator.open_send(frame, 0);
            QWidget* history = navigator.open_send_history(send, [](int, const QString&) {});
            ok &= save(history, out + "/send_history.png");
            history->close();
            QWidget* resend = navigator.open_resend_manager(send);
            ok &= save(resend, out + "/resend_manager.png");
            resend->close();
            send->close();
            delete frame;
        }
    }
    // By now the blocks have ended their Desks and main windows, so no window is left to ask a
    // question and no client is still connected when the server stops.
    kemo::set_prompter(nullptr);
    server.stop();
    // 1 means that at least one step recorded a failure, though other pictures may well have been
    // written; 2 is kept for wrong usage.
    return ok ? 0 : 1;
}
