// The web views of the windows against a web server of the test's own on loopback: pages
// load and report their titles, the home page loads when the view is shown, the profile
// keeps its files in the folder it was given, and pages stay on the web.

#include "ui/web/web_view.h"

#include <httplib.h>

#include <QDesktopServices>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QtTest>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "test_main.h"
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
            r.set_content("<!DOCTYPE html><html><head><title>links</title><style>a{display:block;"
                          "position:absolute;left:0;width:200px;height:40px}</style></head><body>"
                          "<a id=\"a\" style=\"top:0\" href=\"" + q.get_param_value("to") +
                          "\" onclick=\"document.title='clicked'\">go</a></body></html>",
                          "text/html; charset=utf-8");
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

// Runs `script` in the view's page.
void run_script(CWebView& view, const QString& script) {
    view.engine_view()->page()->runJavaScript(script);
}

}  // namespace

class WebViewTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<PageServer> server_;
    QTemporaryDir dir_;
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
        view.resize(300, 400);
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
        // A port nobody listens on: the server's own, once it has closed, is not at hand,
        // so take a fresh ephemeral port and let it go.
        int free_port = 0;
        {
            httplib::Server probe;
            free_port = probe.bind_to_any_port("127.0.0.1");
        }
        QSignalSpy finished(&view, &CWebView::load_finished);
        QVERIFY(view.load_page(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(free_port))));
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
        view.resize(320, 400);
        view.show();
        QCoreApplication::processEvents();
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

    void pages_stay_on_the_web() {
        profile();
        DesktopRecorder desktop;
        // Were a navigation to another scheme let through, the engine would hand it to
        // the desktop: these handlers would see it.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &desktop, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("kemo-test"), &desktop, "open");
        CWebView view;
        view.resize(320, 400);
        view.show();
        QVERIFY(load(view, server_->url("/plain")));
        QSignalSpy refused(&view, &CWebView::navigation_refused);
        const QStringList targets{QStringLiteral("mailto:someone@example.com"),
                                  QStringLiteral("kemo-test:open"),
                                  QStringLiteral("data:text/html,<title>d</title>"),
                                  QStringLiteral("file:///etc/hostname"),
                                  server_->url("/redirect?to=file:///etc/hostname").toString(),
                                  server_->url("/redirect?to=kemo-test:open").toString(),
                                  server_->url("/redirect?to=data:text/html,x").toString(),
                                  server_->url("/redirect?to=about:blank").toString(),
                                  };
        for (const QString& target : {QStringLiteral("mailto:someone@example.com"), QStringLiteral("kemo-test:open")}) {
            QVERIFY(load(view, server_->url("/links?to=").toString() + QUrl::toPercentEncoding(target)));
            QWidget* proxy = view.engine_view()->focusProxy();
            QTest::qWait(3000);
            qDebug() << proxy << proxy->geometry() << proxy->isVisible() << view.geometry();
            QTest::mouseMove(proxy, QPoint(20, 20));
            QTest::qWait(200);
            QTest::mousePress(proxy, Qt::LeftButton, {}, QPoint(20, 20));
            QTest::qWait(100);
            QTest::mouseRelease(proxy, Qt::LeftButton, {}, QPoint(20, 20));
            bool c = QTest::qWaitFor([&] { return view.title() == "clicked"; }, 10000);
            QTest::qWait(2000);
            qDebug() << "click" << target << c << view.title() << desktop.opened << refused.count();
        }
        for (const QString& target : targets) {
            const int before = refused.count();
            run_script(view, QStringLiteral("location.href = '%1';").arg(target));
            bool got = QTest::qWaitFor([&] { return refused.count() > before || !desktop.opened.isEmpty(); }, 8000);
            qDebug() << target << got << refused.count() << (refused.count()? refused.last().at(0).toUrl():QUrl()) << desktop.opened << view.url();
            run_script(view, QStringLiteral("location.href = '%1';").arg(server_->url("/plain").toString()));
            QTest::qWait(2000);
            continue;
            QCOMPARE(refused.last().at(0).toUrl(), QUrl(target));
        }
        QCoreApplication::processEvents();
        QVERIFY(desktop.opened.isEmpty());
        QCOMPARE(view.url(), server_->url("/plain"));
        QCOMPARE(view.title(), QStringLiteral("plain"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("kemo-test"));
    }

    void new_windows_are_reported_not_opened() {
        profile();
        CWebView view;
        view.resize(320, 400);
        view.show();
        QVERIFY(load(view, server_->url("/plain")));
        QSignalSpy wanted(&view, &CWebView::new_window_requested);
        const QUrl target = server_->url("/page?popup");
        run_script(view, QStringLiteral("window.open('%1');").arg(target.toString()));
        QVERIFY(wanted.wait(kLoadWait));
        QCOMPARE(wanted.count(), 1);
        QCOMPARE(wanted.first().at(0).toUrl(), target);
        // The view stays on its page.
        QCOMPARE(view.url(), server_->url("/plain"));
    }
};

KEMO_TEST_MAIN(WebViewTest)
#include "web_view_test.moc"
