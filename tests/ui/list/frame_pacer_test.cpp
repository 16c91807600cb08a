// Repaints paced to the screen's frames, on a clock and a timer the test moves by hand: at
// most one paint per frame however often rows arrive, the last change always painted,
// and no timer while nothing arrives.

#include "ui/list/frame_pacer.h"

#include <QtTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "manual_timers.h"

using namespace kemo;
using namespace kemo::test;

namespace {

constexpr int kTimer = FramePacer::kFrameTimer;

// A widget as the pacer sees it: an update makes the next pass of the loop paint it
// (whole), as QWidget::update does; the frame timer has it painted at once.
struct Screen {
    std::int64_t now_us = 1'000'000;
    std::shared_ptr<TimerLog> log = std::make_shared<TimerLog>();
    ManualTimers timers{log};
    bool update_asked = false;
    int changes = 0;        // requests so far
    int shown_changes = 0;  // requests that the last paint showed
    std::vector<std::int64_t> paints;
    FramePacer pacer{timers, [this] { return now_us; }, [this] { update_asked = true; },
                     [this] { paint(true); }};

    void change() {
        ++changes;
        pacer.request();
    }
    // One pass of the event loop after the current events: the asked-for paint.
    void run_pass() {
        if (!update_asked) return;
        update_asked = false;
        paint(true);
    }
    void paint(bool whole) {
        pacer.painted(whole);
        paints.push_back(now_us);
        if (whole) shown_changes = changes;
    }
    // Time passes; a running frame timer expires when its period is over.
    void advance_us(std::int64_t us, std::int64_t& timer_due) {
        const std::int64_t until = now_us + us;
        if (timer_due >= 0 && timer_due <= until && log->running.count(kTimer) != 0) {
            now_us = timer_due;
            timer_due = -1;
            fire(*log, kTimer);
            run_pass();
        }
        now_us = until;
    }
    // The most paints that began within any one frame.
    int most_paints_per_frame() const {
        int most = 0;
        for (std::size_t i = 0; i < paints.size(); ++i) {
            std::size_t j = i;
            while (j < paints.size() && paints[j] - paints[i] < pacer.frame_us()) ++j;
            most = std::max(most, int(j - i));
        }
        return most;
    }
};

}  // namespace

class FramePacerTest : public QObject {
    Q_OBJECT

  private slots:
    void a_change_after_a_quiet_frame_repaints_at_once() {
        Screen s;
        s.change();
        QVERIFY(s.update_asked);
        QVERIFY(!s.pacer.waiting());
        s.run_pass();
        s.now_us += s.pacer.frame_us();  // a whole frame later
        s.change();
        QVERIFY(s.update_asked);
        QVERIFY(s.log->running.empty());
    }

    void changes_within_a_frame_wait_for_one_timer() {
        Screen s;
        s.change();
        s.run_pass();
        s.now_us += 4'000;
        s.change();
        QVERIFY(!s.update_asked);
        QVERIFY(s.pacer.waiting());
        // The rest of the frame, rounded up to whole milliseconds: 16,667 - 4,000 us.
        QCOMPARE(s.timers.period(kTimer), 13);
        s.now_us += 1'000;
        s.change();
        s.change();
        QCOMPARE(s.log->running.size(), std::size_t(1));
        QCOMPARE(s.timers.period(kTimer), 13);  // not restarted: the frame does not move
        QVERIFY(fire(*s.log, kTimer));
        QCOMPARE(s.paints.size(), std::size_t(2));  // the frame's one paint
        QCOMPARE(s.shown_changes, s.changes);
        QVERIFY(!s.pacer.waiting());
        QVERIFY(s.log->running.empty());  // single shot
    }

    void a_whole_paint_meanwhile_cancels_the_timer_data() {
        QTest::addColumn<bool>("whole");
        QTest::newRow("whole paint: nothing left to show") << true;
        QTest::newRow("paint of a part: the frame still paints") << false;
    }

    void a_whole_paint_meanwhile_cancels_the_timer() {
        QFETCH(bool, whole);
        Screen s;
        s.change();
        s.run_pass();
        s.now_us += 2'000;
        s.change();
        QVERIFY(s.pacer.waiting());
        s.now_us += 3'000;
        s.paint(whole);  // another update (a selection, a scroll) painted meanwhile
        QCOMPARE(s.pacer.waiting(), !whole);
        QCOMPARE(s.log->running.count(kTimer) != 0, !whole);
        if (!whole) {
            QVERIFY(fire(*s.log, kTimer));
            s.run_pass();
        }
        QCOMPARE(s.shown_changes, s.changes);
    }

    void the_screen_sets_the_frame_data() {
        QTest::addColumn<double>("hz");
        QTest::addColumn<std::int64_t>("frame_us");
        QTest::newRow("60 Hz") << 60.0 << std::int64_t(16'667);
        QTest::newRow("144 Hz") << 144.0 << std::int64_t(6'944);
        QTest::newRow("no rate known: 60 Hz") << 0.0 << std::int64_t(16'667);
    }

    void the_screen_sets_the_frame() {
        QFETCH(double, hz);
        QFETCH(std::int64_t, frame_us);
        Screen s;
        s.pacer.set_refresh_rate(hz);
        QCOMPARE(s.pacer.frame_us(), frame_us);
    }

    void a_stream_paints_once_a_frame_and_shows_its_last_change_data() {
        QTest::addColumn<int>("gap_us");  // between changes
        QTest::addColumn<double>("hz");
        QTest::newRow("1,000 a second at 60 Hz") << 1'000 << 60.0;
        QTest::newRow("several per pass at 60 Hz") << 150 << 60.0;
        QTest::newRow("1,000 a second at 144 Hz") << 1'000 << 144.0;
        QTest::newRow("one every 20 ms at 60 Hz") << 20'000 << 60.0;
        QTest::newRow("one every 7 ms at 60 Hz") << 7'000 << 60.0;
    }

    void a_stream_paints_once_a_frame_and_shows_its_last_change() {
        QFETCH(int, gap_us);
        QFETCH(double, hz);
        Screen s;
        s.pacer.set_refresh_rate(hz);
        std::int64_t timer_due = -1;
        for (int i = 0; i < 2'000; ++i) {
            const bool was_running = s.log->running.count(kTimer) != 0;
            s.change();
            if (!was_running && s.log->running.count(kTimer) != 0)
                timer_due = s.now_us + std::int64_t(s.timers.period(kTimer)) * 1000;
            s.run_pass();
            s.advance_us(gap_us, timer_due);
        }
        // The stream stops: the pending frame still paints, then all is quiet.
        s.advance_us(s.pacer.frame_us() + 1'000, timer_due);
        QCOMPARE(s.shown_changes, s.changes);
        QVERIFY(s.log->running.empty());
        QVERIFY(!s.pacer.waiting());
        QCOMPARE(s.most_paints_per_frame(), 1);
        // And the screen kept up: no frame went by without a paint while changes came.
        const std::int64_t frames = (s.paints.back() - s.paints.front()) / s.pacer.frame_us();
        if (gap_us < s.pacer.frame_us()) QVERIFY(std::int64_t(s.paints.size()) >= frames / 2);
    }
};

QTEST_GUILESS_MAIN(FramePacerTest)
#include "frame_pacer_test.moc"
