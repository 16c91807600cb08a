// The reclaim thread of the information lists: it sleeps while nothing is queued (no
// periodic wake-up), starts on a discarded array at once, keeps its pause between rows and
// hands back what it has not released when it is stopped.
//
// Wake-ups are read from the kernel's context-switch counters of the reclaim thread
// (/proc/self/task/*/status), found by its name.

#include "ui/list/row_reclaimer.h"

#include <QElapsedTimer>
#include <QtTest>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ui/list/message_element.h"

using namespace kemo;
using namespace std::chrono_literals;

namespace {

// The tasks of this process that carry the reclaim thread's name.
std::vector<std::filesystem::path> reclaim_tasks() {
    std::vector<std::filesystem::path> found;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == RowReclaimer::kThreadName) {
            found.push_back(task.path());
        }
    }
    return found;
}

// Voluntary plus involuntary context switches of a task so far.
long switches(const std::filesystem::path& task) {
    std::ifstream status(task / "status");
    std::string line;
    long total = 0;
    while (std::getline(status, line)) {
        for (const char* field : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
            if (line.rfind(field, 0) == 0) total += std::stol(line.substr(std::strlen(field)));
        }
    }
    return total;
}

// Whether the task is blocked in a wait (state S) rather than running or runnable.
bool asleep(const std::filesystem::path& task) {
    std::ifstream status(task / "status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("State:", 0) == 0) {
            std::istringstream fields(line.substr(6));
            std::string code;
            fields >> code;
            return code == "S";
        }
    }
    return false;
}

std::vector<CMessageElementUI*> new_rows(int count) {
    std::vector<CMessageElementUI*> rows;
    for (int i = 0; i < count; ++i) rows.push_back(make_row().release());
    return rows;
}

}  // namespace

class RowReclaimerTest : public QObject {
    Q_OBJECT

  private slots:
    void sleeps_while_idle_and_reclaims_at_once() {
        const long before = CMessageElementUI::live_count();
        // A long pause between rows: only the first row of an array goes without waiting,
        // so an array of one shows how soon the thread starts on it.
        RowReclaimer reclaimer(std::chrono::hours(1));
        QCOMPARE(reclaimer.state(), RowReclaimer::kRunning);
        const auto tasks = reclaim_tasks();
        QCOMPARE(tasks.size(), std::size_t(1));
        QTRY_VERIFY_WITH_TIMEOUT(asleep(tasks[0]), 5000);  // it has reached its wait

        // Idle: a thread polling every 20 ms would switch about 40 times here.
        long idle_start = switches(tasks[0]);
        std::this_thread::sleep_for(800ms);
        QVERIFY2(switches(tasks[0]) - idle_start <= 2, "the idle reclaim thread woke up");

        // A discarded array wakes it at once.
        QElapsedTimer clock;
        clock.start();
        reclaimer.discard(new_rows(1));
        QTRY_COMPARE_WITH_TIMEOUT(CMessageElementUI::live_count(), before, 5000);
        QVERIFY(clock.elapsed() < 5000);
        QTRY_COMPARE_WITH_TIMEOUT(reclaimer.pending(), std::size_t(0), 5000);

        // And it goes back to sleep once the queue is empty.
        QTRY_VERIFY_WITH_TIMEOUT(asleep(tasks[0]), 5000);
        idle_start = switches(tasks[0]);
        std::this_thread::sleep_for(800ms);
        QVERIFY2(switches(tasks[0]) - idle_start <= 2, "the reclaim thread kept waking up");
    }

    void pauses_between_rows_only() {
        const long before = CMessageElementUI::live_count();
        RowReclaimer reclaimer(40ms);
        // Five rows and two empty slots: four pauses, none for an empty slot.
        std::vector<CMessageElementUI*> rows = new_rows(5);
        rows.insert(rows.begin() + 2, nullptr);
        rows.push_back(nullptr);
        QElapsedTimer clock;
        clock.start();
        reclaimer.discard(std::move(rows));
        QCOMPARE(reclaimer.pending(), std::size_t(1));
        QTRY_COMPARE_WITH_TIMEOUT(CMessageElementUI::live_count(), before, 10000);
        QVERIFY2(clock.elapsed() >= 4 * 40, "rows were released without the pause");
        QTRY_COMPARE_WITH_TIMEOUT(reclaimer.pending(), std::size_t(0), 5000);
    }

    void arrays_are_taken_in_order() {
        const long before = CMessageElementUI::live_count();
        RowReclaimer reclaimer(1ms);
        for (int i = 0; i < 20; ++i) reclaimer.discard(new_rows(i % 4));
        QTRY_COMPARE_WITH_TIMEOUT(reclaimer.pending(), std::size_t(0), 10000);
        QCOMPARE(CMessageElementUI::live_count(), before);
    }

    void stopping_ends_a_pause_and_releases_the_rest() {
        const long before = CMessageElementUI::live_count();
        QElapsedTimer clock;
        {
            RowReclaimer reclaimer(std::chrono::hours(1));
            reclaimer.discard(new_rows(3));
            reclaimer.discard(new_rows(2));
            // The first row goes at once; the thread then pauses before the second.
            QTRY_COMPARE_WITH_TIMEOUT(CMessageElementUI::live_count(), before + 4, 5000);
            QCOMPARE(reclaimer.pending(), std::size_t(2));
            clock.start();
        }
        QVERIFY2(clock.elapsed() < 5000, "stopping waited for the pause");
        QCOMPARE(CMessageElementUI::live_count(), before);
    }

    void a_held_row_outlives_its_array() {
        const long before = CMessageElementUI::live_count();
        RowReclaimer reclaimer(1ms);
        std::vector<CMessageElementUI*> rows = new_rows(2);
        rows[1]->record.Message = "详细";
        RowHold held(rows[1]);
        reclaimer.discard(std::move(rows));
        QTRY_COMPARE_WITH_TIMEOUT(reclaimer.pending(), std::size_t(0), 5000);
        QCOMPARE(CMessageElementUI::live_count(), before + 1);
        QCOMPARE(held->record.Message, std::string("详细"));
        held = RowHold();
        QCOMPARE(CMessageElementUI::live_count(), before);
    }
};

QTEST_GUILESS_MAIN(RowReclaimerTest)
#include "row_reclaimer_test.moc"
