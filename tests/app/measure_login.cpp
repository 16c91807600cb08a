// Time from the click on "登录" to the main window's first page painted (the live list
// with its first rows on screen), through the real login and main windows against a
// running server on loopback; then the memory of the program with the left web panel
// showing its page (the program and the web engine's processes together).
//
//   kemo_app_measure_login SOTP_PORT HTTP_PORT [RUNS]
//
// RUNS logins without the web panel, then RUNS with it (the first of those starts the web
// engine). Prints the times of every run, their medians and the memory figures.
#include <dirent.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "clientcomm/cgc_base_client.h"
#include "ui/list/message_list.h"
#include "ui/login/login_dialog.h"
#include "ui/main/main_frame.h"
#include "ui/web/web_engine_setup.h"
#include "ui/web/web_view.h"
#include "window_fixture.h"

namespace {

// Notes the moment the list is first painted with rows in it.
class FirstPaint : public QObject {
  public:
    FirstPaint(kemo::CMessageListUI* list, const QElapsedTimer& clock)
        : list_(list), clock_(clock) {
        list_->installEventFilter(this);
    }
    qint64 at_ms = -1;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && at_ms < 0 && list_->total() > 0) {
            at_ms = clock_.elapsed();
        }
        return false;
    }

  private:
    kemo::CMessageListUI* list_;
    const QElapsedTimer& clock_;
};

// A /proc/<pid>/<file> field in KiB, or 0.
long proc_kib(long pid, const char* file, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    }
    return 0;
}

long parent_of(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(stat.substr(close + 2));
    char state = 0;
    long ppid = -1;
    rest >> state >> ppid;
    return ppid;
}

// This process and every process below it.
std::vector<long> process_tree() {
    std::vector<long> all;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* e = readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(e->d_name, &end, 10);
            if (end != e->d_name && *end == '\0') all.push_back(pid);
        }
        closedir(proc);
    }
    std::vector<long> tree{static_cast<long>(::getpid())};
    for (bool grew = true; grew;) {
        grew = false;
        for (long pid : all) {
            if (std::find(tree.begin(), tree.end(), pid) != tree.end()) continue;
            if (std::find(tree.begin(), tree.end(), parent_of(pid)) != tree.end()) {
                tree.push_back(pid);
                grew = true;
            }
        }
    }
    return tree;
}

struct Memory {
    long rss_self = 0;   // KiB
    long pss_total = 0;  // KiB, shared pages divided among the processes that share them
    int processes = 0;
};

Memory memory_now() {
    Memory m;
    m.rss_self = proc_kib(::getpid(), "status", "VmRSS:");
    for (long pid : process_tree()) {
        m.pss_total += proc_kib(pid, "smaps_rollup", "Pss:");
        ++m.processes;
    }
    return m;
}

long median(std::vector<long> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// One login; the milliseconds to the first page painted, or -1. Leaves the window open
// in `frame`.
long one_login(kemo::Desk& desk, QPointer<kemo::MainFrame>& frame) {
    kemo::LoginDialog dialog(desk.context(), QString(), 0);
    dialog.show();
    kemo::type_in(dialog, QStringLiteral("demo"), QStringLiteral("demo123"));
    QElapsedTimer clock;
    std::unique_ptr<FirstPaint> paint;
    QObject::connect(&dialog, &kemo::LoginDialog::main_window_opened, [&](QWidget* window) {
        frame = qobject_cast<kemo::MainFrame*>(window);
        if (frame != nullptr && frame->master() != nullptr)
            paint = std::make_unique<FirstPaint>(frame->master(), clock);
    });
    clock.start();
    dialog.click(QStringLiteral("loginbtn"));
    if (!kemo::wait_until([&] { return paint != nullptr && paint->at_ms >= 0; }, 30000)) return -1;
    return static_cast<long>(paint->at_ms);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SOTP_PORT HTTP_PORT [RUNS]\n", argv[0]);
        return 2;
    }
    const auto sotp = static_cast<std::uint16_t>(std::stoi(argv[1]));
    const auto http = static_cast<std::uint16_t>(std::stoi(argv[2]));
    const int runs = argc > 3 ? std::stoi(argv[3]) : 7;
    kemo::prepare_web_engine();
    QApplication app(argc, argv);

    Memory without_panel, with_panel;
    for (bool panel : {false, true}) {
        std::vector<long> times;
        for (int run = 0; run < runs; ++run) {
            kemo::Desk desk(sotp, 0);
            desk.deployment.web_host = "127.0.0.1";
            desk.deployment.web_side_port = http;
            desk.deployment.web_left_panel = panel;
            QPointer<kemo::MainFrame> frame;
            const long ms = one_login(desk, frame);
            if (ms < 0 || frame == nullptr) return 1;
            times.push_back(ms);
            if (run == runs - 1) {
                if (panel) {
                    auto* ad = qobject_cast<kemo::CWebView*>(frame->control("WebAd"));
                    if (ad == nullptr ||
                        !kemo::wait_until([&] { return !ad->title().isEmpty(); }, 60000)) {
                        return 1;
                    }
                }
                QTest::qWait(2000);  // the side fetches and the page settle
                (panel ? with_panel : without_panel) = memory_now();
            }
            delete frame;
            desk.client->stop();
            QTest::qWait(100);
        }
        std::printf("%s: login_to_first_page_ms median=%ld runs:", panel ? "web_panel" : "no_panel",
                    median(times));
        for (long t : times) std::printf(" %ld", t);
        std::printf("\n");
    }
    std::printf("no_panel: rss_self_kib=%ld pss_total_kib=%ld processes=%d\n",
                without_panel.rss_self, without_panel.pss_total, without_panel.processes);
    std::printf("web_panel: rss_self_kib=%ld pss_total_kib=%ld processes=%d\n", with_panel.rss_self,
                with_panel.pss_total, with_panel.processes);
    return 0;
}
