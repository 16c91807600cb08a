// The single-instance step of the start-up: the question, and which process Yes ends.
#include "platform/single_instance.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <vector>

#include "app/client_startup.h"
#include "platform/process_control.h"
#include "ui/prompter.h"

namespace kemo {
namespace {

class AnsweringPrompter : public Prompter {
  public:
    bool ask_yes_no(QWidget*, const QString& caption, const QString& text) override {
        asked.push_back(caption + QLatin1Char('|') + text);
        return answer;
    }
    void show_message(QWidget*, const QString&, const QString&) override {}
    bool answer = false;
    std::vector<QString> asked;
};

const QString kQuestion = QStringLiteral("提示|客户端不能重复运行，是否关闭之前的程序！");

// A process of another program (as a stale id might name by now).
pid_t start_other_program() {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// The client program itself, at its login window, with its own data folder.
pid_t start_client(const QString& home) {
    pid_t pid = ::fork();
    if (pid == 0) {
        const std::string h = home.toStdString();
        ::setenv("HOME", h.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (h + "/data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (h + "/config").c_str(), 1);
        ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl(KEMO_CLIENT_PROGRAM, "kemo-client", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

bool running(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == 0; }

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    AnsweringPrompter prompter_;
    const std::string name_ = instance_lock_name();

  private slots:
    void initTestCase() { set_prompter(&prompter_); }
    void cleanupTestCase() { set_prompter(nullptr); }
    void init() { prompter_.asked.clear(); }

    void a_free_lock_is_taken_without_a_question() {
        SingleInstanceLock lock(dir_.path().toStdString(), name_);
        QVERIFY(claim_single_instance(lock, 0, std::chrono::milliseconds(0)));
        QVERIFY(lock.held());
        QVERIFY(prompter_.asked.empty());
    }

    void no_leaves_the_running_client_alone() {
        SingleInstanceLock running_client(dir_.path().toStdString(), name_);
        QVERIFY(running_client.try_lock());
        SingleInstanceLock lock(dir_.path().toStdString(), name_);
        prompter_.answer = false;
        const pid_t other = start_other_program();
        QVERIFY(!claim_single_instance(lock, std::uint32_t(other), std::chrono::milliseconds(0)));
        QCOMPARE(prompter_.asked, std::vector<QString>{kQuestion});
        QVERIFY(running(other));
        QVERIFY(!lock.held());
        ::kill(other, SIGKILL);
        ::waitpid(other, nullptr, 0);
    }

    void yes_never_ends_a_process_of_another_program() {
        SingleInstanceLock running_client(dir_.path().toStdString(), name_);
        QVERIFY(running_client.try_lock());
        SingleInstanceLock lock(dir_.path().toStdString(), name_);
        prompter_.answer = true;
        const pid_t other = start_other_program();
        QVERIFY(claim_single_instance(lock, std::uint32_t(other), std::chrono::milliseconds(50)));
        QCOMPARE(prompter_.asked, std::vector<QString>{kQuestion});
        QVERIFY2(running(other), "a stale process id ended another program");
        ::kill(other, SIGKILL);
        ::waitpid(other, nullptr, 0);
        // The other client still holds the lock: both run side by side.
        QVERIFY(!lock.held());
    }

    void yes_ends_the_previous_client() {
        QTemporaryDir home;
        const pid_t client = start_client(home.path());
        QTRY_VERIFY_WITH_TIMEOUT(is_own_program(std::uint32_t(client), "kemo-client"), 10000);
        SingleInstanceLock running_client(dir_.path().toStdString(), name_);
        QVERIFY(running_client.try_lock());
        SingleInstanceLock lock(dir_.path().toStdString(), name_);
        prompter_.answer = true;
        QVERIFY(claim_single_instance(lock, std::uint32_t(client), std::chrono::milliseconds(0)));
        int status = 0;
        QCOMPARE(::waitpid(client, &status, 0), client);
        QVERIFY(WIFSIGNALED(status) || WIFEXITED(status));
    }
};

}  // namespace kemo

QTEST_MAIN(kemo::SingleInstanceTest)
#include "single_instance_test.moc"
