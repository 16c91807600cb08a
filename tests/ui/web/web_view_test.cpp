// The web views of the windows against a web server of the test's own on loopback: pages
// load and report their titles, the home page loads when the view is shown, the profile
// keeps its files in the folder it was given, and pages stay on the web.

#include "ui/web/web_view.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QtTest>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "test_main.h"
#include "ui/web/web_downloads.h"
#include "ui/web/web_page.h"
#include "ui/web/web_profile.h"

using namespace kemo;

namespace {

// Waits are generous: the first page starts the engine's processes, which takes seconds
// on a loaded machine.
constexpr int kLoadWait = 60000;

const QString kTitle = QStringLiteral("推荐专线");

// A web server on an ephemeral loopback port, on its own thread, counting the requests
// of each path.
class PageServer {
  public:
    PageServer() {
        server_.Get("/page", [](const httplib::Request&, httplib::Response& r) {
            r.set_header("Set-Cookie", "seen=yes; Max-Age=86400; Path=/");
            r.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
                              kTitle.toStdString() +
                              "</title></head><body><h1>杭州—长沙 天天发车</h1></body></html>",
                          "text/html; charset=utf-8");
        });
        server_.Get("/plain", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(
                "<!DOCTYPE html><html><head><title>plain</title></head><body>"
                "<p>links</p></body></html>",
                "text/html; charset=utf-8");
        });
        server_.Get("/links", [](const httplib::Request& q, httplib::Response& r) {
            r.set_content(
                "<!DOCTYPE html><html><head><title>links</title><style>a{display:block;"
                "position:absolute;left:0;width:200px;height:40px}</style></head><body>"
                "<a id=\"a\" style=\"top:0\" href=\"" +
                    q.get_param_value("to") +
                    "\" onclick=\"document.title='clicked'\">go</a></body></html>",
                "text/html; charset=utf-8");
        });
        // Opens 50 windows for "to" as it loads, and again on a click anywhere in the top
        // left of the page.
        server_.Get("/popups", [](const httplib::Request& q, httplib::Response& r) {
            const std::string many =
                "for(var i=0;i<50;i++){window.open('" + q.get_param_value("to") + "');}";
            r.set_content(
                "<!DOCTYPE html><html><head><title>popups</title><style>a{display:block;"
                "position:absolute;left:0;top:0;width:300px;height:300px}</style></head><body>"
                "<a id=\"a\" href=\"#\" onclick=\"" +
                    many + "document.title='clicked';return false;\">go</a><script>" + many +
                    "document.title='loaded';</script></body></html>",
                "text/html; charset=utf-8");
        });
        server_.Get("/file", [](const httplib::Request&, httplib::Response& r) {
            r.set_header("Content-Disposition", "attachment; filename=\"waybill.txt\"");
            r.set_content("运单 12345\n", "application/octet-stream");
        });
        server_.Get("/redirect", [](const httplib::Request& q, httplib::Response& r) {
            r.set_redirect(q.get_param_value("to"));
        });
        server_.set_logger([this](const httplib::Request& q, const httplib::Response&) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++hits_[q.path];
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~PageServer() {
        server_.stop();
        thread_.join();
    }

    QUrl url(const char* path_and_query) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path_and_query));
    }
    int hits(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        return hits_[path];
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, int> hits_;
};

// Records the addresses handed to the desktop.
class DesktopRecorder : public QObject {
    Q_OBJECT
  public slots:
    void open(const QUrl& url) { opened.append(url); }

  public:
    QList<QUrl> opened;
};

// A loopback port nobody listens on: bound to find a free one, then closed.
int closed_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// The test's folder. Removed after main() returns: the engine, which ends with the
// application, may still write to a profile's folder until then.
QTemporaryDir& temporary_folder() {
    static QTemporaryDir folder;
    return folder;
}

// Runs the event loop until `done`, at most the load wait.
bool wait_for(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > kLoadWait) return false;
        QTest::qWait(20);
    }
    return true;
}

// Runs `script` in the view's page.
void run_script(CWebView& view, const QString& script) {
    view.engine_view()->page()->runJavaScript(script);
}

}  // namespace

class WebViewTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<PageServer> server_;
    QTemporaryDir& dir_ = temporary_folder();
    std::unique_ptr<WebProfile> profile_;

    // The test's profile, in its own folder; views made from now on use it.
    WebProfile& profile() {
        if (profile_ == nullptr) profile_ = std::make_unique<WebProfile>(dir_.filePath("web"));
        return *profile_;
    }

    // Loads `url` into a shown view and waits for the end of the load.
    static bool load(CWebView& view, const QUrl& url, bool* ok = nullptr) {
        QSignalSpy finished(&view, &CWebView::load_finished);
        if (!view.load_page(url) || !finished.wait(kLoadWait)) return false;
        if (ok != nullptr) *ok = finished.first().at(0).toBool();
        return true;
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        server_ = std::make_unique<PageServer>();
    }
    void cleanupTestCase() {
        profile_.reset();
        server_.reset();
    }

    void the_engine_is_prepared_before_the_application() {
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
        const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        QVERIFY(flags.contains("--disable-background-networking"));
        QVERIFY(flags.contains("--disable-component-update"));
        QCOMPARE(qgetenv("QTWEBENGINE_DISABLE_SANDBOX") == "1", ::geteuid() == 0);
    }

    // Runs before the test's own profile exists.
    void without_a_profile_views_keep_nothing_on_disk() {
        QVERIFY(profile_ == nullptr);
        CWebView view;
        QVERIFY(view.profile() == nullptr);  // nothing made before the first page
        view.resize(320, 400);
        view.show();
        bool ok = false;
        QVERIFY(load(view, server_->url("/plain"), &ok));
        QVERIFY(ok);
        QVERIFY(view.profile() != nullptr);
        QVERIFY(view.profile()->isOffTheRecord());
    }

    void only_web_addresses_are_shown_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("shown");
        QTest::newRow("http") << "http://127.0.0.1:8888/advleft.aspx?uid=a&city=b" << true;
        QTest::newRow("https") << "https://example.com/" << true;
        QTest::newRow("upper-case scheme") << "HTTP://example.com/" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("ftp") << "ftp://example.com/" << false;
        QTest::newRow("data") << "data:text/html,<title>x</title>" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("about") << "about:blank" << false;
        QTest::newRow("mailto") << "mailto:someone@example.com" << false;
        QTest::newRow("own scheme") << "kemo-test:open" << false;
        QTest::newRow("no host") << "http:///path" << false;
        QTest::newRow("relative") << "/advleft.aspx" << false;
        QTest::newRow("empty") << "" << false;
    }
    void only_web_addresses_are_shown() {
        QFETCH(QString, address);
        QFETCH(bool, shown);
        const QUrl url(address);
        QCOMPARE(CWebPage::is_web_address(url), shown);
        if (shown) return;  // loading is the next tests' business
        CWebView view;
        view.resize(320, 400);
        view.show();
        QVERIFY(!view.load_page(url));
        QVERIFY(!view.set_home_page(url));
        QVERIFY(view.home_page().isEmpty());
        QVERIFY(!view.go_home());
        QVERIFY(view.engine_view() == nullptr);  // the engine was not even asked
    }

    void a_page_loads_and_reports_its_title() {
        profile();
        CWebView view;
        view.resize(320, 400);
        view.show();
        QSignalSpy finished(&view, &CWebView::load_finished);
        QVERIFY(view.load_page(server_->url("/page?uid=demo&city=%E6%9D%AD%E5%B7%9E")));
        QVERIFY(finished.wait(kLoadWait));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(finished.first().at(1).toString(), kTitle);
        QCOMPARE(view.title(), kTitle);
        QCOMPARE(view.url(), server_->url("/page?uid=demo&city=%E6%9D%AD%E5%B7%9E"));
        // The engine's view fills ours and speaks with our name.
        QVERIFY(view.engine_view() != nullptr);
        QCOMPARE(view.engine_view()->parentWidget(), &view);
        QVERIFY(qobject_cast<CWebPage*>(view.engine_view()->page()) != nullptr);
    }

    void a_page_that_does_not_answer_reports_failure() {
        profile();
        CWebView view;
        view.resize(320, 400);
        view.show();
        const int port = closed_port();
        QVERIFY(port > 0);
        QSignalSpy finished(&view, &CWebView::load_finished);
        QVERIFY(view.load_page(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port))));
        QVERIFY(finished.wait(kLoadWait));
        QCOMPARE(finished.first().at(0).toBool(), false);
    }

    void the_home_page_loads_when_the_view_is_shown() {
        profile();
        const int before = server_->hits("/page");
        CWebView view;
        QVERIFY(view.set_home_page(server_->url("/page?home")));
        QCOMPARE(view.home_page(), server_->url("/page?home"));
        // Hidden: nothing is loaded yet, the engine is not even asked.
        QCoreApplication::processEvents();
        QVERIFY(view.engine_view() == nullptr);
        QCOMPARE(server_->hits("/page"), before);
        QSignalSpy finished(&view, &CWebView::load_finished);
        view.resize(320, 400);
        view.show();
        QVERIFY(finished.wait(kLoadWait));
        QCOMPARE(finished.first().at(1).toString(), kTitle);
        QCOMPARE(server_->hits("/page"), before + 1);
        // Shown: a new home page replaces the page at once; hiding and showing again does
        // not reload it.
        QVERIFY(view.set_home_page(server_->url("/plain?home")));
        QVERIFY(finished.wait(kLoadWait));
        QCOMPARE(finished.last().at(1).toString(), QStringLiteral("plain"));
        const int plain = server_->hits("/plain");
        view.hide();
        view.show();
        QVERIFY(!finished.wait(3000));  // a reload would end well within this
        QCOMPARE(finished.count(), 2);
        QCOMPARE(server_->hits("/plain"), plain);
        QCOMPARE(view.url(), server_->url("/plain?home"));
    }

    void the_profile_keeps_its_files_in_the_folder_given() {
        WebProfile& web = profile();
        const QString folder = dir_.filePath("web");
        QCOMPARE(web.folder(), folder);
        CWebView view;
        view.resize(320, 400);
        view.show();
        QVERIFY(load(view, server_->url("/page?cookie")));
        QWebEngineProfile* used = view.profile();
        QCOMPARE(used, web.profile());
        QVERIFY(!used->isOffTheRecord());
        QCOMPARE(used->persistentStoragePath(), folder);
        QVERIFY(used->cachePath().startsWith(folder + QLatin1Char('/')));
        QCOMPARE(used->persistentCookiesPolicy(), QWebEngineProfile::AllowPersistentCookies);
        // The page's lasting cookie goes to the cookie file in that folder.
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(QFile::permissions(folder) & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
        QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(folder + "/Cookies"); }, kLoadWait),
                 qPrintable(QDir(folder).entryList().join(' ')));
    }

    // A link the user clicks is the way out of the web that reaches the page's guard
    // (Chromium itself stops scripts and redirects that try): it is refused, reported,
    // and never handed to the desktop, which would otherwise open it.
    void clicked_links_stay_on_the_web_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("mailto") << "mailto:someone@example.com";
        QTest::newRow("own scheme") << "kemo-test:open";
        QTest::newRow("tel") << "tel:4008001234";
    }
    void clicked_links_stay_on_the_web() {
        QFETCH(QString, target);
        profile();
        DesktopRecorder desktop;
        for (const char* scheme : {"mailto", "kemo-test", "tel"}) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &desktop, "open");
        }
        CWebView view;
        view.resize(320, 400);
        view.show();
        const QUrl page = server_->url("/links?to=").toString() + QUrl::toPercentEncoding(target);
        QVERIFY(load(view, page));
        QSignalSpy refused(&view, &CWebView::navigation_refused);
        // The first click may come before the page can take input: click until the
        // link's own handler has seen one.
        QWidget* surface = view.engine_view()->focusProxy();
        QVERIFY(surface != nullptr);
        for (int attempt = 0; attempt < 20 && view.title() != QLatin1String("clicked"); ++attempt) {
            QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(20, 20));
            (void)QTest::qWaitFor([&] { return view.title() == QLatin1String("clicked"); }, 3000);
        }
        QCOMPARE(view.title(), QStringLiteral("clicked"));
        QVERIFY(refused.count() > 0 || refused.wait(kLoadWait));
        QCOMPARE(refused.last().at(0).toUrl(), QUrl(target));
        QCoreApplication::processEvents();
        QVERIFY(desktop.opened.isEmpty());
        QCOMPARE(view.url(), page);
        for (const char* scheme : {"mailto", "kemo-test", "tel"}) {
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        }
    }

    // Scripts and redirects that want another scheme: whoever stops them (the engine or
    // the page's guard), the view shows nothing but web pages and the desktop gets nothing.
    void scripts_and_redirects_stay_on_the_web_data() {
        QTest::addColumn<bool>("redirect");
        QTest::addColumn<QString>("target");
        QTest::newRow("script mailto") << false << "mailto:someone@example.com";
        QTest::newRow("script own scheme") << false << "kemo-test:open";
        QTest::newRow("script data") << false << "data:text/html,<title>d</title>";
        QTest::newRow("script file") << false << "file:///etc/hostname";
        QTest::newRow("redirect file") << true << "file:///etc/hostname";
        QTest::newRow("redirect own scheme") << true << "kemo-test:open";
        QTest::newRow("redirect mailto") << true << "mailto:someone@example.com";
        QTest::newRow("redirect data") << true << "data:text/html,<title>d</title>";
        QTest::newRow("redirect about") << true << "about:blank";
    }
    void scripts_and_redirects_stay_on_the_web() {
        QFETCH(bool, redirect);
        QFETCH(QString, target);
        profile();
        DesktopRecorder desktop;
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &desktop, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("kemo-test"), &desktop, "open");
        CWebView view;
        view.resize(320, 400);
        view.show();
        QVERIFY(load(view, server_->url("/plain")));
        QSignalSpy shown(view.engine_view()->page(), &QWebEnginePage::urlChanged);
        if (redirect) {
            const QUrl start =
                server_->url("/redirect?to=").toString() + QUrl::toPercentEncoding(target);
            QSignalSpy finished(&view, &CWebView::load_finished);
            QVERIFY(view.load_page(start));
            QVERIFY(finished.wait(kLoadWait));
        } else {
            // The page marks itself a second later; a page that had gone elsewhere
            // could not.
            run_script(view, QStringLiteral("location.href = '%1';"
                                            "setTimeout(function () { document.title = 'still "
                                            "here'; }, 1000);")
                                 .arg(target));
            QVERIFY(QTest::qWaitFor([&] { return view.title() == QLatin1String("still here"); },
                                    kLoadWait));
            QCOMPARE(view.url(), server_->url("/plain"));
        }
        QCoreApplication::processEvents();
        QVERIFY(desktop.opened.isEmpty());
        QVERIFY2(CWebPage::is_web_address(view.url()), qPrintable(view.url().toString()));
        for (const QList<QVariant>& change : shown) {
            QVERIFY2(CWebPage::is_web_address(change.at(0).toUrl()),
                     qPrintable(change.at(0).toUrl().toString()));
        }
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("kemo-test"));
    }
    // A page gets new windows only from the user's clicks: none for a script that opens
    // them as it loads, one for a click whose handler opens fifty. They are reported,
    // not opened, and only for web addresses.
    void new_windows_need_the_users_click_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("reported");
        QTest::newRow("web page") << "http://127.0.0.1:1/page?popup" << 1;
        QTest::newRow("own scheme") << "kemo-test:open" << 0;
    }
    void new_windows_need_the_users_click() {
        QFETCH(QString, target);
        QFETCH(int, reported);
        profile();
        DesktopRecorder desktop;
        QDesktopServices::setUrlHandler(QStringLiteral("kemo-test"), &desktop, "open");
        CWebView view;
        view.resize(320, 400);
        view.show();
        QSignalSpy wanted(&view, &CWebView::new_window_requested);
        const QUrl page = server_->url("/popups?to=").toString() + QUrl::toPercentEncoding(target);
        QVERIFY(load(view, page));
        QVERIFY(
            QTest::qWaitFor([&] { return view.title() == QLatin1String("loaded"); }, kLoadWait));
        QTest::qWait(200);
        QCOMPARE(wanted.count(), 0);
        QWidget* surface = view.engine_view()->focusProxy();
        QVERIFY(surface != nullptr);
        for (int attempt = 0; attempt < 20 && view.title() != QLatin1String("clicked"); ++attempt) {
            QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(20, 20));
            (void)QTest::qWaitFor([&] { return view.title() == QLatin1String("clicked"); }, 3000);
        }
        QCOMPARE(view.title(), QStringLiteral("clicked"));
        if (reported > 0) QVERIFY(wanted.count() > 0 || wanted.wait(kLoadWait));
        QTest::qWait(300);
        QCOMPARE(wanted.count(), reported);
        if (reported > 0) QCOMPARE(wanted.first().at(0).toUrl(), QUrl(target));
        // The view stays on its page; the desktop gets nothing.
        QCOMPARE(view.url(), page);
        QVERIFY(desktop.opened.isEmpty());
        QDesktopServices::unsetUrlHandler(QStringLiteral("kemo-test"));
    }

    // The desktop's browser gets the page's address without the values that stay inside
    // the program; a page whose address cannot be cleaned of them is not handed over.
    void the_browser_gets_no_private_values() {
        profile();
        CWebView view;
        view.resize(320, 400);
        view.show();
        view.add_private_values({QStringLiteral("SID123"), QString(), QStringLiteral("KEY456")});
        QVERIFY(load(view, server_->url("/plain?sid=SID123&n=1&key=KEY456")));
        DesktopRecorder desktop;
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &desktop, "open");
        {
            auto menu = view.make_context_menu();
            auto* outside = menu->findChild<QAction*>(QStringLiteral("web_open_in_browser"));
            QVERIFY(outside->isEnabled());
            outside->trigger();
        }
        QCOMPARE(desktop.opened, (QList<QUrl>{server_->url("/plain?n=1")}));
        QVERIFY(load(view, server_->url("/plain?n=2#key=KEY456")));
        {
            auto menu = view.make_context_menu();
            auto* outside = menu->findChild<QAction*>(QStringLiteral("web_open_in_browser"));
            QVERIFY(!outside->isEnabled());
            outside->trigger();
        }
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(desktop.opened.size(), 1);
    }

    void the_context_menu_goes_back_forward_and_to_the_browser() {
        profile();
        CWebView view;
        view.resize(320, 400);
        view.show();
        QVERIFY(load(view, server_->url("/plain")));
        auto action = [](QMenu& menu, const char* name) {
            return menu.findChild<QAction*>(QString::fromLatin1(name));
        };
        {
            auto menu = view.make_context_menu();
            QStringList captions;
            for (QAction* a : menu->actions()) {
                if (!a->isSeparator()) captions << a->text();
            }
            QCOMPARE(captions,
                     (QStringList{QStringLiteral("后退"), QStringLiteral("前进"),
                                  QStringLiteral("刷新"), QStringLiteral("在浏览器中打开")}));
            QVERIFY(!action(*menu, "web_back")->isEnabled());
            QVERIFY(!action(*menu, "web_forward")->isEnabled());
        }
        QVERIFY(load(view, server_->url("/page?second")));
        {
            auto menu = view.make_context_menu();
            QVERIFY(action(*menu, "web_back")->isEnabled());
            QSignalSpy finished(&view, &CWebView::load_finished);
            action(*menu, "web_back")->trigger();
            QVERIFY(finished.wait(kLoadWait));
            QCOMPARE(view.url(), server_->url("/plain"));
        }
        {
            auto menu = view.make_context_menu();
            QVERIFY(action(*menu, "web_forward")->isEnabled());
            const int before = server_->hits("/plain");
            QSignalSpy finished(&view, &CWebView::load_finished);
            action(*menu, "web_reload")->trigger();
            QVERIFY(finished.wait(kLoadWait));
            QCOMPARE(server_->hits("/plain"), before + 1);
            // The page shown goes to the desktop's browser.
            DesktopRecorder desktop;
            QDesktopServices::setUrlHandler(QStringLiteral("http"), &desktop, "open");
            action(*menu, "web_open_in_browser")->trigger();
            QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
            QCOMPARE(desktop.opened, (QList<QUrl>{server_->url("/plain")}));
        }
    }

    void downloads_are_saved_where_the_user_chooses() {
        profile();
        CWebView view;
        view.resize(320, 400);
        view.show();
        QVERIFY(load(view, server_->url("/plain")));
        QStringList suggested;
        QString answer = dir_.filePath("chosen/my-waybill.txt");
        QDir().mkpath(dir_.filePath("chosen"));
        set_save_path_chooser([&](QWidget*, const QString& proposal) {
            suggested << proposal;
            return answer;
        });
        QSignalSpy requested(view.profile(), &QWebEngineProfile::downloadRequested);
        run_script(view,
                   QStringLiteral("location.href='%1';").arg(server_->url("/file").toString()));
        QVERIFY(requested.wait(kLoadWait));
        QCOMPARE(suggested.size(), 1);
        QVERIFY(suggested.first().endsWith(QStringLiteral("waybill.txt")));
        QFile saved(answer);
        QVERIFY(wait_for([&] { return saved.exists() && saved.size() > 0; }));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()), QStringLiteral("运单 12345\n"));

        // No choice: nothing is written.
        answer.clear();
        QCOMPARE(requested.count(), 1);
        run_script(
            view,
            QStringLiteral("location.href='%1';").arg(server_->url("/file?again").toString()));
        QVERIFY(requested.wait(kLoadWait));
        QCOMPARE(suggested.size(), 2);
        auto* download = requested.last().at(0).value<QWebEngineDownloadRequest*>();
        QVERIFY(download != nullptr);
        QCOMPARE(download->state(), QWebEngineDownloadRequest::DownloadCancelled);
        set_save_path_chooser({});
        QCOMPARE(QDir(dir_.filePath("chosen")).entryList(QDir::Files),
                 QStringList{"my-waybill.txt"});
    }

    // The program's order at exit: the windows go, with their views and pages, then the
    // profile. Runs last: it ends the test's profile.
    void the_profile_outlives_the_windows_of_its_views() {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("still not deleted|troubles")));
        QWebEngineProfile* used = profile().profile();
        auto window = std::make_unique<QWidget>();
        auto* view = new CWebView(window.get());
        window->resize(320, 400);
        window->show();
        QVERIFY(load(*view, server_->url("/page?window")));
        QCOMPARE(view->profile(), used);
        window.reset();
        profile_.reset();
        // Views made from now on fall back to the engine's own profile.
        QCOMPARE(WebProfile::current(), QWebEngineProfile::defaultProfile());
    }
};

KEMO_TEST_MAIN(WebViewTest)
#include "web_view_test.moc"
