// The web engine module, where it is looked for and which files may be loaded; preparing
// the engine after the login: only for an account with applications and a deployment that
// allows it; then the module is loaded, the profile made and the engine's processes run
// before any view asked for a page, and a view's first page uses them.
#include "ui/web/web_warm_up.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/deployment_settings.h"
#include "test_main.h"
#include "ui/web/web_engine_module.h"
#include "ui/web/web_profile.h"
#include "ui/web/web_view.h"
#include "ui_test_support.h"

using namespace kemo;
using kemo::test::engine_processes;

namespace {

// Whether this process has mapped a library whose name holds `name`.
bool maps_library(const QString& name) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && QString::fromLocal8Bit(maps.readAll()).contains(name);
}

DeploymentSettings with_preparation(bool on) {
    DeploymentSettings deployment;
    deployment.web_prepare_engine = on;
    return deployment;
}

}  // namespace

class WebWarmUpTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

  private slots:
    void module_is_looked_for_in_the_lib_folder_then_beside_the_program() {
        const auto files = web_engine_module_candidates("/opt/kemo/bin");
        QVERIFY(files.size() >= 2);
        QCOMPARE(files[0].lexically_normal().string(),
                 std::string("/opt/kemo/lib/kemo/libkemo_web_engine.so"));
        QCOMPARE(files[1].string(), std::string("/opt/kemo/bin/libkemo_web_engine.so"));
    }

    void module_file_checks_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("fault");
        QTest::newRow("plain, ours") << "file" << 0644 << "";
        QTest::newRow("executable") << "file" << 0755 << "";
        QTest::newRow("group may write") << "file" << 0664 << "writable by other users";
        QTest::newRow("anyone may write") << "file" << 0646 << "writable by other users";
        QTest::newRow("empty") << "empty" << 0644 << "empty";
        QTest::newRow("a folder") << "folder" << 0755 << "not a plain file";
        QTest::newRow("missing") << "none" << 0 << "missing";
    }
    void module_file_checks() {
        QFETCH(QString, kind);
        QFETCH(int, mode);
        QFETCH(QString, fault);
        const QString path = dir_.filePath(QStringLiteral("module-") + QTest::currentDataTag());
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind != QLatin1String("none")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (kind == QLatin1String("file"))
                file.write(
                    "\x7f"
                    "ELF");
        }
        if (mode != 0) QVERIFY(::chmod(path.toLocal8Bit().constData(), mode_t(mode)) == 0);
        QCOMPARE(QString::fromStdString(web_engine_module_fault(path.toStdString())), fault);
    }

    void wanted_only_with_applications_and_the_switch_on_data() {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("applications");
        QTest::addColumn<bool>("wanted");
        QTest::newRow("applications") << true << 6 << true;
        QTest::newRow("one application") << true << 1 << true;
        QTest::newRow("no application") << true << 0 << false;
        QTest::newRow("switched off") << false << 6 << false;
        QTest::newRow("off and none") << false << 0 << false;
    }
    void wanted_only_with_applications_and_the_switch_on() {
        QFETCH(bool, on);
        QFETCH(int, applications);
        QFETCH(bool, wanted);
        QCOMPARE(web_warm_up_wanted(with_preparation(on), std::size_t(applications)), wanted);
    }

    // Runs first: nothing of the engine is in the process before it is prepared.
    void account_without_applications_starts_nothing() {
        QVERIFY(!maps_library(QStringLiteral("libQt6WebEngineCore")));
        WebProfile profile(dir_.filePath(QStringLiteral("web")));
        QWidget window;
        window.resize(300, 200);
        window.show();
        QVERIFY(!warm_up_web_engine_for(&window, with_preparation(true), 0));
        QVERIFY(!warm_up_web_engine_for(&window, with_preparation(false), 4));
        QTest::qWait(4000);  // longer than a prepared window waits (unpainted, then quiet)
        QVERIFY(!web_engine_loaded());
        QVERIFY(!web_engine_warmed_up());
        QVERIFY(!WebProfile::current_made());
        QVERIFY(!maps_library(QStringLiteral("libQt6WebEngineCore")));
        QCOMPARE(engine_processes(), 0);
    }

    void account_with_applications_gets_the_engine_ready() {
        WebProfile profile(dir_.filePath(QStringLiteral("web")));
        {
            QWidget window;
            window.resize(300, 200);
            window.show();
            QVERIFY(warm_up_web_engine_for(&window, with_preparation(true), 3));
            QVERIFY(QTest::qWaitFor([] { return web_engine_warmed_up(); }, 20000));
            QVERIFY(web_engine_loaded());
            QVERIFY(maps_library(QStringLiteral("libQt6WebEngineCore")));
            QVERIFY(WebProfile::current_made());
            QVERIFY(QTest::qWaitFor([] { return engine_processes() > 0; }, 20000));
            // A view's first page goes on with the prepared engine and profile.
            CWebView view(&window);
            view.resize(200, 100);
            view.show();
            QVERIFY(view.load_page(QUrl(QStringLiteral("http://127.0.0.1:9/"))));
            QVERIFY(view.engine_view() != nullptr);
            QCOMPARE(view.profile(), profile.profile());
        }
        QTest::qWait(200);  // the views go before the profile
    }
};

KEMO_TEST_MAIN(WebWarmUpTest)
#include "web_warm_up_test.moc"
