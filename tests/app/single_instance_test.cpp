// The single-instance step of the start-up: the question, which process Yes ends, and
// that the new client waits for the old one to end (bounded) instead of running beside it.
#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/client_startup.h"
#include "foreign_ipc.h"
#include "platform/process_control.h"
#include "platform/shared_process_id.h"
#include "test_main.h"
#include "ui/framework/prompter.h"

namespace kemo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class AnsweringPrompter : public Prompter {
  public:
    bool ask_yes_no(QWidget*, const QString& caption, const QString& text) override {
        asked.push_back(caption + QLatin1Char('|') + text);
        return answer;
    }
    void show_message(QWidget*, const QString& caption, const QString& text) override {
        shown.push_back(caption + QLatin1Char('|') + text);
    }
    bool answer = false;
    std::vector<QString> asked;
    std::vector<QString> shown;
};

const QString kQuestion = QStringLiteral("提示|客户端不能重复运行，是否关闭之前的程序！");
const QString kStillRunning = QStringLiteral("提示|之前的程序未能关闭，请稍后再运行本程序！");

// A process of another program (as a stale id might name by now).
pid_t start_other_program() {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// A process under the client's program name that holds the lock `folder`/`name` and,
// asked to end, ends after `delay_ms` (never when negative). Returns once it holds the
// lock; -1 when it did not get it.
pid_t start_holder(const std::string& folder, const std::string& name, int delay_ms) {
    int out[2];
    if (::pipe(out) != 0) return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        const std::string delay = std::to_string(delay_ms);
        ::execl(KEMO_LOCK_HOLDER, "kemo-client", folder.c_str(), name.c_str(), delay.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    pollfd p{out[0], POLLIN, 0};
    char line[16] = {};
    const bool locked = ::poll(&p, 1, 10000) == 1 && ::read(out[0], line, sizeof line - 1) > 0 &&
                        std::string(line) == "locked\n";
    ::close(out[0]);
    if (!locked) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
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

// The client program, started as for a start-up measurement: it opens its login window,
// says so on standard output and ends. Its output goes to `home`/out and `home`/err.
pid_t start_client_once(const QString& home) {
    pid_t pid = ::fork();
    if (pid == 0) {
        const std::string h = home.toStdString();
        ::setenv("HOME", h.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (h + "/data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (h + "/config").c_str(), 1);
        ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("KEMO_MEASURE_STARTUP", "1", 1);
        const int out = ::open((h + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open((h + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0) ::_exit(126);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execl(KEMO_CLIENT_PROGRAM, "kemo-client", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// Whether `pid` holds a flock on `file` (read from /proc/locks, without touching the lock).
bool holds_lock(pid_t pid, const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return false;
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, owner, device_inode;
        fields >> number >> kind >> mode >> access >> owner >> device_inode;
        const auto colon = device_inode.rfind(':');
        if (kind == "FLOCK" && owner == std::to_string(pid) && colon != std::string::npos &&
            device_inode.substr(colon + 1) == std::to_string(st.st_ino)) {
            return true;
        }
    }
    return false;
}

// A child process that is killed and reaped when the test ends, also on a failed check.
class Child {
  public:
    explicit Child(pid_t pid) : pid_(pid) {}
    ~Child() { end_for_good(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    std::uint32_t id() const { return std::uint32_t(pid_); }
    bool running() {
        if (pid_ <= 0) return false;
        if (::waitpid(pid_, &status_, WNOHANG) == 0) return true;
        pid_ = -1;
        return false;
    }
    // Waits for the end; the wait status.
    int wait() {
        if (pid_ > 0 && ::waitpid(pid_, &status_, 0) == pid_) pid_ = -1;
        return status_;
    }
    void end_for_good() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        wait();
    }

  private:
    pid_t pid_;
    int status_ = -1;
};

std::chrono::milliseconds since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    AnsweringPrompter prompter_;
    const std::string name_ = instance_lock_name();
    std::string folder() const { return dir_.path().toStdString(); }

  private slots:
    void initTestCase() { set_prompter(&prompter_); }
    void cleanupTestCase() { set_prompter(nullptr); }
    void init() {
        prompter_.asked.clear();
        prompter_.shown.clear();
    }

    void a_free_lock_is_taken_without_a_question() {
        SingleInstanceLock lock(folder(), name_);
        QCOMPARE(claim_single_instance(lock, 0, 100ms, 0ms), InstanceClaim::Taken);
        QVERIFY(lock.held());
        QVERIFY(prompter_.asked.empty());
    }

    void no_leaves_the_running_client_alone() {
        Child holder(start_holder(folder(), name_, 0));
        QVERIFY(holder.pid() > 0);
        SingleInstanceLock lock(folder(), name_);
        prompter_.answer = false;
        QCOMPARE(claim_single_instance(lock, holder.id(), 100ms, 1s), InstanceClaim::Declined);
        QCOMPARE(prompter_.asked, std::vector<QString>{kQuestion});
        QVERIFY(prompter_.shown.empty());
        QVERIFY(holder.running());
        QVERIFY(!lock.held());
    }

    // Yes ends the old client; the new one takes the lock as soon as the old one has
    // ended, also when that takes longer than a second.
    void yes_waits_for_the_previous_client_to_end_data() {
        QTest::addColumn<int>("delay_ms");
        QTest::newRow("ends at once") << 0;
        QTest::newRow("ends late, within the bound") << 2000;
    }
    void yes_waits_for_the_previous_client_to_end() {
        QFETCH(int, delay_ms);
        Child holder(start_holder(folder(), name_, delay_ms));
        QVERIFY(holder.pid() > 0);
        SingleInstanceLock lock(folder(), name_);
        prompter_.answer = true;
        const auto start = Clock::now();
        QCOMPARE(claim_single_instance(lock, holder.id(), 100ms, 5s), InstanceClaim::Taken);
        const auto waited = since(start);
        QVERIFY(lock.held());
        QCOMPARE(prompter_.asked, std::vector<QString>{kQuestion});
        QVERIFY(prompter_.shown.empty());
        // The holder ended by itself after being asked, and only then was the lock ours.
        const int status = holder.wait();
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QVERIFY2(waited >= std::chrono::milliseconds(delay_ms), "took the lock too early");
        QVERIFY2(waited < std::chrono::milliseconds(delay_ms) + 2s, "waited far past the end");
    }

    void yes_gives_up_when_the_previous_client_does_not_end() {
        Child holder(start_holder(folder(), name_, -1));
        QVERIFY(holder.pid() > 0);
        SingleInstanceLock lock(folder(), name_);
        prompter_.answer = true;
        const auto start = Clock::now();
        QCOMPARE(claim_single_instance(lock, holder.id(), 100ms, 1500ms),
                 InstanceClaim::StillRunning);
        const auto waited = since(start);
        QVERIFY(waited >= 1500ms);
        QVERIFY(waited < 4s);
        QCOMPARE(prompter_.asked, std::vector<QString>{kQuestion});
        QCOMPARE(prompter_.shown, std::vector<QString>{kStillRunning});
        QVERIFY(!lock.held());
        QVERIFY(holder.running());
        // Once it has gone, the lock is free for the next start.
        holder.end_for_good();
        QVERIFY(lock.try_lock());
    }

    void yes_never_ends_a_process_of_another_program() {
        Child holder(start_holder(folder(), name_, 0));
        QVERIFY(holder.pid() > 0);
        SingleInstanceLock lock(folder(), name_);
        prompter_.answer = true;
        Child other(start_other_program());
        // The shared memory names a process that is no client: nothing is ended, the
        // client holding the lock goes on, and this one does not start beside it.
        QCOMPARE(claim_single_instance(lock, other.id(), 100ms, 500ms),
                 InstanceClaim::StillRunning);
        QCOMPARE(prompter_.asked, std::vector<QString>{kQuestion});
        QCOMPARE(prompter_.shown, std::vector<QString>{kStillRunning});
        QVERIFY2(other.running(), "a stale process id ended another program");
        QVERIFY(holder.running());
        QVERIFY(!lock.held());
    }

    // Another account put a memory under the client's name before it started: the client
    // starts all the same (an empty one used to end it at once), says so in its log, and
    // publishes its id only in a memory of its own user.
    void start_survives_a_foreign_shared_memory_data() {
        QTest::addColumn<int>("kind");
        for (auto kind :
             {testing::Foreign::Empty, testing::Foreign::OpenToAll, testing::Foreign::OtherOwner}) {
            QTest::newRow(testing::to_string(kind)) << int(kind);
        }
    }
    void start_survives_a_foreign_shared_memory() {
        QFETCH(int, kind);
        const auto foreign = testing::Foreign(kind);
        if (!testing::can_plant(foreign)) QSKIP("giving an object away needs root");
        QTemporaryDir home;
        // Without a runtime folder the client's is its data folder.
        const std::string name =
            "/" + client_shared_memory_name((home.path() + "/data/KemoClient").toStdString());
        const std::string file = testing::memory_file(name);
        QVERIFY(testing::plant_foreign_memory(name, SharedProcessId::kSize, foreign));
        struct Unlink {
            std::string name;
            ~Unlink() { ::shm_unlink(name.c_str()); }
        } unlink{name};

        Child client(start_client_once(home.path()));
        const pid_t pid = client.pid();
        QTRY_VERIFY_WITH_TIMEOUT(!client.running(), 30000);
        const int status = client.wait();
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0,
                 qPrintable(QString::number(status)));
        QCOMPARE(QString::fromStdString(testing::file_bytes(home.path().toStdString() + "/out")),
                 QStringLiteral("login window shown\n"));
        const std::string log = testing::file_bytes(home.path().toStdString() + "/err");
        QVERIFY2(log.find(name + " is not this user's own object") != std::string::npos,
                 log.c_str());

        const testing::FileFacts facts = testing::file_facts(file);
        const std::string bytes = testing::file_bytes(file);
        if (foreign == testing::Foreign::OtherOwner) {
            // Left as it was: the client's id is not handed to another user's object.
            QCOMPARE(facts.owner, testing::kOtherUser);
            QCOMPARE(bytes, std::string(SharedProcessId::kSize, 'F'));
        } else {
            // This user's own, misshapen or open to all: replaced by a private one.
            QCOMPARE(facts.mode, mode_t(0600));
            QCOMPARE(bytes.size(), SharedProcessId::kSize);
            std::uint32_t published = 0;
            std::memcpy(&published, bytes.data(), sizeof published);
            QCOMPARE(published, std::uint32_t(pid));
        }
    }

    void yes_ends_the_previous_client_and_takes_its_lock() {
        QTemporaryDir home;
        Child client(start_client(home.path()));
        // The program keeps its lock in its data folder when there is no runtime folder.
        const std::string lock_folder = (home.path() + "/data/KemoClient").toStdString();
        QTRY_VERIFY_WITH_TIMEOUT(holds_lock(client.pid(), lock_folder + "/" + name_ + ".lock"),
                                 20000);
        QVERIFY(is_own_program(client.id(), "kemo-client"));
        SingleInstanceLock lock(lock_folder, name_);
        prompter_.answer = true;
        QCOMPARE(claim_single_instance(lock, client.id(), 100ms, 5s), InstanceClaim::Taken);
        QVERIFY(lock.held());
        const int status = client.wait();
        QVERIFY(WIFSIGNALED(status) || WIFEXITED(status));
    }
};

}  // namespace kemo

KEMO_TEST_MAIN(kemo::SingleInstanceTest)
#include "single_instance_test.moc"
