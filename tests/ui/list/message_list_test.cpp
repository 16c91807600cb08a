// The information list: slots and display positions, page requests, following, selection,
// scrolling and the reclaim of discarded rows.

#include "ui/list/message_list.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include "test_main.h"
#include "ui_test_support.h"

using namespace kemo;
using namespace kemo::test;

// Exercises CMessageListUI without showing it: tests size a list to a known number of rows, fill
// it, paint it by hand and read back positions, rows and notifications. Slots are an array with
// the oldest row at index 0, while display positions and history lines count from the newest, so
// in a list of n history slots line L sits at index n - 1 - L. Painting creates the placeholders
// and settles what is visible, which is why many checks need a paint_once first. Notifications are
// recorded by a spy on notify, and row ownership is checked by comparing live_count with its value
// at the start.
class MessageListTest : public QObject {
    Q_OBJECT

  private:
    // A list whose row area holds exactly `rows` placeholder rows.
    std::unique_ptr<CMessageListUI> make_list(int rows) {
        auto list = std::make_unique<CMessageListUI>();
        // Without margins the widget's height is the height of the row area, so rows times the
        // placeholder height leaves no part of a row over.
        list->setContentsMargins(0, 0, 0, 0);
        list->resize(600, rows * placeholder_height(*list));
        return list;
    }

  private slots:
    void placeholders_and_page_requests_data() {
        QTest::addColumn<int>("rows_shown");
        QTest::addColumn<int>("scroll_to");
        QTest::addColumn<QList<int>>("pages");
        // Lines 0-20: page 1 is never asked for.
        QTest::newRow("lines 0-20") << 21 << 0 << QList<int>{};
        // Lines 25-45: page 2 (lines 30-45).
        QTest::newRow("lines 25-45") << 21 << 25 << QList<int>{2};
        // Lines 55-95: pages 2, 3 and 4 meet; the later page takes the second place.
        QTest::newRow("lines 55-95") << 41 << 55 << QList<int>{2, 4};
    }

    // Checks which pages one paint asks for, that the lines it showed got placeholders, and that
    // painting the same lines again asks for nothing more.
    void placeholders_and_page_requests() {
        QFETCH(int, rows_shown);
        QFETCH(int, scroll_to);
        QFETCH(QList<int>, pages);
        auto list = make_list(rows_shown);
        list->reset(100);
        QCOMPARE(list->slot_count(), 100);
        QSignalSpy spy(list.get(), &CMessageListUI::notify);
        if (scroll_to != 0) {
            // Reach the position without painting the lines in between.
            list->set_scroll_pos(0);
            // The list has to be painted at the top first, so that it has a scroll range to move
            // in when the jump comes.
            paint_once(*list);
            list->set_scroll_pos(scroll_to);
            // Checked before painting, so a position that was clamped fails here and not later as
            // a puzzling list of pages.
            QCOMPARE(list->first_visible(), scroll_to);
            spy.clear();
        }
        paint_once(*list);
        // QCOMPARE wants the same type on both sides and notified returns a std::vector, so the
        // QList of the data row is copied into one.
        std::vector<int> expected(pages.begin(), pages.end());
        QCOMPARE(notified(spy, "getpagemsg"), expected);
        QCOMPARE(list->visible_count(), rows_shown);
        // The rows shown are placeholders in their slots, one text line high, no text.
        for (int line = scroll_to; line < scroll_to + rows_shown; ++line) {
            CMessageElementUI* row = list->row_at(100 - line - 1);
            QVERIFY(row != nullptr);
            QVERIFY(row->record.Message.empty());
            QCOMPARE(row->index(), 100 - line - 1);
        }
        QVERIFY(list->row_at(100 - (scroll_to + rows_shown) - 1) == nullptr);
        // Going back over lines already shown asks for nothing.
        spy.clear();
        // Both positions were painted before, so their slots already hold placeholders and neither
        // paint has a new line to ask for.
        list->set_scroll_pos(0);
        paint_once(*list);
        list->set_scroll_pos(scroll_to);
        paint_once(*list);
        QCOMPARE(notified(spy, "getpagemsg"), std::vector<int>{});
    }

    // A page request raised by a paint is emitted later from the event loop, so a receiver that
    // fills the list in answer does not change rows while they are being drawn.
    void page_requests_are_delivered_after_the_paint() {
        auto list = make_list(21);
        list->reset(100);
        list->set_scroll_pos(0);
        paint_once(*list);
        list->set_scroll_pos(25);
        QSignalSpy spy(list.get(), &CMessageListUI::notify);
        // grab paints synchronously, and a QSignalSpy records an emission at once; a count of 0
        // here therefore means the signal has not been emitted yet.
        list->grab();
        QCOMPARE(spy.count(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(notified(spy, "getpagemsg"), std::vector<int>{2});
    }

    // Valid lines run from 0 to total - 1. The list takes the row over whether or not it can place
    // it, and nothing is painted here, so live_count holds no placeholders.
    void place_at_line_bounds() {
        const long before = CMessageElementUI::live_count();
        auto list = make_list(5);
        list->reset(100);
        RowPtr row = make_notice("第零行");
        // The raw pointer is kept because the move below empties the RowPtr; it stays valid while
        // the list holds the row.
        CMessageElementUI* raw = row.get();
        QVERIFY(list->place_at_line(std::move(row), 0));
        QCOMPARE(list->row_at(99), raw);
        QCOMPARE(raw->index(), 99);
        QCOMPARE(raw->owner(), static_cast<IMessageOwnerUI*>(list.get()));
        // 100 is the first line past the end, since lines count from 0.
        for (int line : {100, -1, 1000}) {
            QVERIFY(!list->place_at_line(make_notice("越界"), line));
        }
        // Only the placed row is left: the three refused ones were destroyed by the time their
        // calls returned.
        QCOMPARE(CMessageElementUI::live_count(), before + 1);
        // A second record for the same line replaces the first.
        QVERIFY(list->place_at_line(make_notice("替换"), 0));
        QCOMPARE(list->row_at(99)->record.Message, std::string("替换"));
        // The replaced row is freed without the event loop running, so the count does not rise
        // even for a moment that a caller could see.
        QCOMPARE(CMessageElementUI::live_count(), before + 1);
        QVERIFY(!list->place_at_line(RowPtr(), 3));
    }

    // With follow on, which is how a reset leaves the list, new rows enter at display position 0
    // and the view stays there.
    void follow_on_keeps_the_top() {
        auto list = make_list(10);
        list->reset(50);
        paint_once(*list);
        QVERIFY(list->scroll_bar_visible());
        for (int i = 0; i < 3; ++i) {
            QVERIFY(list->append(make_notice("新信息" + std::to_string(i))));
            paint_once(*list);
            QCOMPARE(list->first_visible(), 0);
        }
        QCOMPARE(list->slot_count(), 53);
        // The newest row is at the top: display position 0 is the last array index.
        QCOMPARE(list->row_at(52)->record.Message, std::string("新信息2"));
        QCOMPARE(list->row_at(52)->index(), 52);
    }

    // Display positions count from the newest row, so each append pushes the rows on screen one
    // position down. With follow off the list moves its scroll position along by one to keep the
    // same rows in view.
    void follow_off_freezes_the_rows_shown() {
        auto list = make_list(10);
        list->reset(50);
        paint_once(*list);
        list->set_follow(false);
        list->set_scroll_pos(5);
        paint_once(*list);
        const int range = list->scroll_range();
        // The array index of the top row is 50 - 1 - 5 = 44. After four appends it is 54 - 1 - 9,
        // again 44.
        const int top_index = list->slot_count() - 1 - list->first_visible();
        for (int i = 1; i <= 4; ++i) {
            list->append(make_notice("冻结"));
            // These are read before the paint: the append itself must move the range, the position
            // and the scroll bar together, and the paint after it must leave them alone.
            QCOMPARE(list->scroll_range(), range + i);
            QCOMPARE(list->first_visible(), 5 + i);
            QCOMPARE(list->scroll_bar()->maximum(), range + i);
            QCOMPARE(list->scroll_bar()->value(), 5 + i);
            paint_once(*list);
            QCOMPARE(list->slot_count() - 1 - list->first_visible(), top_index);
        }
    }

    // A full list keeps kMaxLiveRows slots: each further append drops index 0 and moves the other
    // rows down by one, and the selection has to move with them.
    void appending_beyond_the_cap_drops_the_oldest_rows() {
        const int cap = CMessageListUI::kMaxLiveRows;
        auto list = make_list(10);
        // Dropped rows are then freed within the append, so live_count can be compared exactly
        // without running the event loop.
        list->set_delayed_destroy(false);
        const long before = CMessageElementUI::live_count();
        for (int i = 0; i < cap; ++i) list->append(make_notice("n" + std::to_string(i)));
        QCOMPARE(list->slot_count(), cap);
        QVERIFY(list->select(1, false));  // "n1"
        for (int i = cap; i < cap + 3; ++i) {
            QVERIFY(list->append(make_notice("n" + std::to_string(i))));
            QCOMPARE(list->slot_count(), cap);
        }
        // The three oldest are gone and freed; the rest moved down, newest on top.
        QCOMPARE(CMessageElementUI::live_count(), before + cap);
        // n0, n1 and n2 were dropped, so n3 is now the oldest at index 0, and the last index holds
        // n(cap + 2).
        QCOMPARE(list->row_at(0)->record.Message, std::string("n3"));
        QCOMPARE(list->row_at(cap - 1)->record.Message, "n" + std::to_string(cap + 2));
        // A row reports its own index, which must agree with its slot after the move; the sample
        // covers both ends and the middle.
        for (int j : {0, 1, cap / 2, cap - 1}) QCOMPARE(list->row_at(j)->index(), j);
        // The selected row went with the dropped ones.
        QCOMPARE(list->selected_index(), -1);
        QVERIFY(list->get_selected_row() == nullptr);
        QVERIFY(list->select(0, false));
        QVERIFY(list->row_at(0)->is_selected());
        list->append(make_notice("newer"));
        QCOMPARE(list->selected_index(), -1);  // "n3" dropped in turn
        QVERIFY(list->select(5, false));
        list->append(make_notice("newest"));
        // One row was dropped from below the selected one, which takes it from index 5 to 4 while
        // it remains the same row.
        QCOMPARE(list->selected_index(), 4);  // the selection follows its row
        QVERIFY(list->row_at(4)->is_selected());
    }

    void history_lines_keep_their_slots_after_drops() {
        const int cap = CMessageListUI::kMaxLiveRows;
        auto list = make_list(10);
        list->reset(cap);
        paint_once(*list);
        for (int i = 0; i < 40; ++i) list->append(make_notice("live"));
        QCOMPARE(list->slot_count(), cap);
        // Lines cap - 40 and below went with the oldest slots; line 0 lies under the live rows.
        QVERIFY(list->place_at_line(make_notice("line 0"), 0));
        QCOMPARE(list->row_at(cap - 41)->record.Message, std::string("line 0"));
        QVERIFY(!list->place_at_line(make_notice("dropped"), cap - 1));
        // The boundary: line cap - 40 would come out at index -1 and is refused, while line cap -
        // 41 below lands on index 0.
        QVERIFY(!list->place_at_line(make_notice("dropped"), cap - 40));
        QVERIFY(list->place_at_line(make_notice("last kept"), cap - 41));
        QCOMPARE(list->row_at(0)->record.Message, std::string("last kept"));
        // The placeholders above "last kept" ask for the page of the lines they stand for
        // (4951-4958: page 166), not of the lines their slots held before (page 167).
        QSignalSpy spy(list.get(), &CMessageListUI::notify);
        list->end();
        paint_once(*list);
        const int bottom_line = cap - 41;
        // The bottom line already holds a real row and asks for nothing, so the first placeholder
        // that asks is one line newer. Adding 1 turns the zero-based quotient into a page number.
        const std::vector<int> expected{(bottom_line - 1) / CMessageListUI::kPageLines + 1};
        QCOMPARE(notified(spy, "getpagemsg"), expected);
    }

    // In a full list an append adds one row and drops one, so the slot count and the scroll range
    // stay put while the position still grows by one to hold the view.
    void with_follow_off_the_rows_shown_stay_while_the_oldest_go() {
        const int cap = CMessageListUI::kMaxLiveRows;
        auto list = make_list(10);
        list->reset(cap);
        paint_once(*list);
        list->set_follow(false);
        list->set_scroll_pos(5);
        paint_once(*list);
        const int range = list->scroll_range();
        // The row is remembered by pointer and not by index, because its index falls by one with
        // each append here.
        CMessageElementUI* top = list->row_at(list->slot_count() - 1 - list->first_visible());
        for (int i = 1; i <= 4; ++i) {
            list->append(make_notice("冻结"));
            paint_once(*list);
            QCOMPARE(list->scroll_range(), range);
            QCOMPARE(list->first_visible(), 5 + i);
            QCOMPARE(list->scroll_bar()->maximum(), range);
            QVERIFY(list->row_at(list->slot_count() - 1 - list->first_visible()) == top);
        }
    }

    // Asking for follow jumps to the newest row even when follow is already on, so the call must
    // not return early on an unchanged flag.
    void set_follow_true_scrolls_to_the_top() {
        auto list = make_list(10);
        list->reset(50);
        paint_once(*list);
        QVERIFY(list->follow());
        list->set_scroll_pos(7);
        list->set_follow(true);
        QCOMPARE(list->first_visible(), 0);
        // Switching follow on after it was off jumps to the top too.
        list->set_follow(false);
        list->set_scroll_pos(7);
        list->set_follow(true);
        QCOMPARE(list->first_visible(), 0);
        QVERIFY(list->follow());
    }

    // A new result must not inherit the reader's old position or the frozen view of the last one.
    void reset_turns_follow_on_and_scrolls_to_the_top() {
        auto list = make_list(10);
        list->reset(50);
        paint_once(*list);
        list->set_follow(false);
        list->set_scroll_pos(9);
        list->reset(30);
        QVERIFY(list->follow());
        QCOMPARE(list->first_visible(), 0);
        QCOMPARE(list->slot_count(), 30);
        QCOMPARE(list->total(), 30);
        // A reset only makes empty slots; rows appear in them when a page places them or a paint
        // needs placeholders.
        QVERIFY(list->row_at(0) == nullptr);
    }

    // The itemselect notification carries the new index and then the previous one, with -1 for
    // none. It is sent when the selection moves to another row, not when it is repeated or
    // cleared.
    void selection() {
        auto list = make_list(10);
        list->reset(5);
        // Real rows are placed because select refuses an index that has no row, and nothing here
        // paints placeholders.
        for (int line = 0; line < 5; ++line) list->place_at_line(make_notice("行"), line);
        QSignalSpy spy(list.get(), &CMessageListUI::notify);
        QVERIFY(list->select(3, false));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QString("itemselect"));
        QCOMPARE(spy.at(0).at(1).toInt(), 3);
        QCOMPARE(spy.at(0).at(2).toInt(), -1);
        QVERIFY(list->row_at(3)->is_selected());
        QCOMPARE(list->get_selected_row(), list->row_at(3));
        // The selected row again: no notification.
        QVERIFY(list->select(3, false));
        QCOMPARE(spy.count(), 1);
        // Another row: both indexes.
        QVERIFY(list->select(1, false));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(1).toInt(), 1);
        QCOMPARE(spy.at(1).at(2).toInt(), 3);
        QVERIFY(!list->row_at(3)->is_selected());
        // -1 clears and answers false; an index without a row likewise.
        QVERIFY(!list->select(-1, false));
        QCOMPARE(list->selected_index(), -1);
        QVERIFY(list->get_selected_row() == nullptr);
        QVERIFY(!list->row_at(1)->is_selected());
        // Clearing went unannounced: the count is still the 2 from before.
        QCOMPARE(spy.count(), 2);
        QVERIFY(!list->select(17, false));
        // Through the owner interface and from a row.
        list->select_item(2, false);
        QCOMPARE(list->selected_index(), 2);
        // A row passes the request on through its owner, so the list's own selected index has to
        // change too.
        list->row_at(4)->set_selected(true, true);
        QCOMPARE(list->selected_index(), 4);
        // A reset ends the selection.
        list->reset(5);
        QCOMPARE(list->selected_index(), -1);
    }

    void scroll_bar_appears_when_rows_overflow() {
        auto list = make_list(6);
        list->reset(0);
        for (int i = 0; i < 5; ++i) list->append(make_notice("短"));
        paint_once(*list);
        QVERIFY(!list->scroll_bar_visible());
        QCOMPARE(list->scroll_range(), 0);
        // The list fits six rows exactly; the sixth reaches the bottom and counts as cut.
        for (int i = 0; i < 4; ++i) list->append(make_notice("短"));
        paint_once(*list);
        QVERIFY(list->scroll_bar_visible());
        paint_once(*list);
        // Nine rows with five counted as whole give a range of 4. The range is read after a second
        // paint, which lays the rows out with the scroll bar already there.
        QCOMPARE(list->scroll_range(), 9 - (6 - 1));
        QCOMPARE(list->scroll_bar()->maximum(), list->scroll_range());
        // Clearing hides it.
        list->remove_all();
        // remove_all has to update the bar, the range and the position itself, as no paint comes
        // between.
        QVERIFY(!list->scroll_bar_visible());
        QCOMPARE(list->scroll_range(), 0);
        QCOMPARE(list->first_visible(), 0);
    }

    // Each key is checked against the position before it, clamped to the scroll range. Down
    // straight after End and Up straight after Home try both limits.
    void scrolling_by_whole_rows() {
        auto list = make_list(10);
        list->reset(40);
        paint_once(*list);
        QVERIFY(list->scroll_bar_visible());
        QCOMPARE(list->scroll_range(), 40 - (10 - 1));
        const int keys[] = {Qt::Key_Down, Qt::Key_Down,    Qt::Key_Up,     Qt::Key_PageDown,
                            Qt::Key_End,  Qt::Key_Down,    Qt::Key_PageUp, Qt::Key_Home,
                            Qt::Key_Up,   Qt::Key_PageDown};
        for (int key : keys) {
            const int before = list->first_visible();
            // The page step is the number of rows the last paint showed, which is why the loop
            // paints after each key.
            const int page = list->visible_count();
            const int last = list->scroll_range();
            int expected = before;
            switch (key) {
                case Qt::Key_Down:
                    expected = before + 1;
                    break;
                case Qt::Key_Up:
                    expected = before - 1;
                    break;
                case Qt::Key_PageDown:
                    expected = before + page;
                    break;
                case Qt::Key_PageUp:
                    expected = before - page;
                    break;
                case Qt::Key_Home:
                    expected = 0;
                    break;
                case Qt::Key_End:
                    expected = last;
                    break;
            }
            QTest::keyClick(list.get(), Qt::Key(key));
            QCOMPARE(list->first_visible(), std::clamp(expected, 0, last));
            paint_once(*list);
        }
        list->home();
        paint_once(*list);
        // The wheel: one notch is one row.
        QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -240), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        // Qt counts 120 units of angle for one notch, so -240 is two notches towards the older
        // rows.
        QCoreApplication::sendEvent(list.get(), &down);
        QCOMPARE(list->first_visible(), 2);
        // The scroll bar drives the position.
        list->scroll_bar()->setValue(5);
        QCOMPARE(list->first_visible(), 5);
    }

    void rows_report_mouse_events() {
        auto list = make_list(10);
        list->reset(3);
        for (int line = 0; line < 3; ++line) list->place_at_line(make_notice("行"), line);
        paint_once(*list);
        QSignalSpy spy(list.get(), &CMessageListUI::notify);
        // The list is exactly ten placeholder rows high and these short rows are as high as a
        // placeholder, so this is the height of one row.
        const int h = list->height() / 10;
        // Display line 1 is array index 1 (n - 1 - 1).
        QTest::mouseClick(list.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, h + h / 2));
        QCOMPARE(list->selected_index(), 1);
        QTest::mouseClick(list.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, h / 2));
        QTest::mouseDClick(list.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, h / 2));
        QCOMPARE(list->selected_index(), 2);
        QCOMPARE(notified(spy, "itemactivate").size(), std::size_t(1));
        // Activation is reported during the mouse event, but itemdblclick waits for the event
        // loop, so its receiver runs after the list has finished handling the mouse.
        QVERIFY(notified(spy, "itemdblclick").empty());
        QCoreApplication::processEvents();
        QCOMPARE(notified(spy, "itemdblclick").size(), std::size_t(1));
        // The double-clicked row travels with the notification.
        for (const auto& args : spy) {
            if (args.at(0).toString() == "itemdblclick") {
                QCOMPARE(args.at(3).value<CMessageElementUI*>(), list->row_at(2));
            }
        }
        // Enter activates the row that has the keyboard.
        spy.clear();
        list->select(0, true);
        QTest::keyClick(list.get(), Qt::Key_Return);
        QCOMPARE(notified(spy, "itemactivate").size(), std::size_t(1));
    }

    // A row learns where its links are when it is painted, and link_area is in the list's
    // coordinates, so its centre can serve directly as a mouse position.
    void clicking_a_link_reports_its_index() {
        auto list = make_list(10);
        list->reset(1);
        RowPtr row = make_notice("带图标");
        row->record.Ico = R"([{"ico":1,"link":"http://kemo.test/svc"}])";
        CMessageElementUI* raw = row.get();
        list->place_at_line(std::move(row), 0);
        paint_once(*list);
        QCOMPARE(raw->link_count(), 1);
        QSignalSpy spy(list.get(), &CMessageListUI::notify);
        const QPoint on_link = raw->link_area(0).center();
        QMouseEvent move(QEvent::MouseMove, QPointF(on_link), list->mapToGlobal(QPointF(on_link)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list.get(), &move);
        QCOMPARE(list->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(raw->hovered_link(), 0);
        QTest::mouseClick(list.get(), Qt::LeftButton, Qt::NoModifier, on_link);
        // The notification carries the link's index in the row; the address is then fetched from
        // the row with link_target.
        QCOMPARE(notified(spy, "link"), std::vector<int>{0});
        QCOMPARE(raw->link_target(0), std::string("http://kemo.test/svc"));
        // Elsewhere on the row: no link, the arrow.
        QTest::mouseClick(list.get(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QCOMPARE(notified(spy, "link").size(), std::size_t(1));
    }

    void rows_keep_their_text_only_while_on_screen() {
        // A day of rows must not keep a second copy of every notice: the composed text,
        // which screen readers read from the rows on screen, goes when a row leaves it and
        // comes back with the row.
        auto list = make_list(3);
        list->reset(10);
        for (int line = 0; line < 10; ++line)
            list->place_at_line(make_notice("屏上文字" + std::to_string(line)), line);
        // Looks the row up afresh by line, index 9 - line in a list of ten.
        const auto text_of = [&](int line) { return list->row_at(9 - line)->row_text(); };
        list->set_scroll_pos(0);
        paint_once(*list);
        QVERIFY(text_of(0).find("屏上文字0") != std::string::npos);
        list->set_scroll_pos(5);
        paint_once(*list);
        QVERIFY(text_of(0).empty());
        QVERIFY(text_of(5).find("屏上文字5") != std::string::npos);
        list->set_scroll_pos(0);
        paint_once(*list);
        QVERIFY(text_of(0).find("屏上文字0") != std::string::npos);
        QVERIFY(text_of(5).empty());
    }

    // By default a reset only queues the old rows and returns with the new slots ready; the event
    // loop frees the queue afterwards.
    void discarded_rows_are_reclaimed() {
        const long before = CMessageElementUI::live_count();
        auto list = make_list(5);
        list->reset(10);
        for (int line = 0; line < 4; ++line) list->place_at_line(make_notice("回收"), line);
        paint_once(*list);  // and placeholders
        // Five rows fit and four were placed, so the paint must have added at least one
        // placeholder, which has to be reclaimed as well.
        QVERIFY(CMessageElementUI::live_count() > before + 4);
        list->reset(10);
        QCOMPARE(list->slot_count(), 10);
        // This form of QTRY runs the event loop while it waits, which is what lets the queued rows
        // go.
        QTRY_COMPARE_WITH_TIMEOUT(CMessageElementUI::live_count(), before, 10000);
        QCOMPARE(list->discard_pending(), std::size_t(0));
    }

    void without_delayed_destroy_rows_go_at_once() {
        const long before = CMessageElementUI::live_count();
        auto list = make_list(5);
        list->set_delayed_destroy(false);
        list->reset(4);
        for (int line = 0; line < 4; ++line) list->place_at_line(make_notice("立即"), line);
        // A RowHold keeps its row alive independently of the list; assigning an empty one below
        // lets go of it, and the row is then freed.
        RowHold kept(list->row_at(0));
        list->remove_all();
        QCOMPARE(list->discard_pending(), std::size_t(0));
        QCOMPARE(CMessageElementUI::live_count(), before + 1);  // only the held row
        kept = RowHold();
        QCOMPARE(CMessageElementUI::live_count(), before);
    }

    // A detail view may keep showing a row after the list has moved on. The held row keeps its
    // record but loses its owner and its selected state, so it no longer leads back to the list.
    void a_held_row_outlives_a_reset() {
        const long before = CMessageElementUI::live_count();
        auto list = make_list(5);
        list->reset(3);
        list->place_at_line(make_notice("详细"), 0);
        list->select(2, false);
        RowHold shown(list->get_selected_row());
        list->reset(3);
        QTRY_COMPARE_WITH_TIMEOUT(list->discard_pending(), std::size_t(0), 10000);
        // The queue is empty, yet one row remains: the list let go of it and the hold now keeps it
        // alone.
        QCOMPARE(CMessageElementUI::live_count(), before + 1);
        QCOMPARE(shown->record.Message, std::string("详细"));
        QVERIFY(shown->owner() == nullptr);
        QVERIFY(!shown->is_selected());
        shown = RowHold();
        QCOMPARE(CMessageElementUI::live_count(), before);
    }

    // The list is destroyed with 200 rows queued and no event loop run in between, so its
    // destruction has to free them itself.
    void rows_still_queued_are_freed_with_the_list() {
        const long before = CMessageElementUI::live_count();
        {
            auto list = make_list(5);
            list->reset(200);
            for (int line = 0; line < 200; ++line) list->place_at_line(make_notice("排队"), line);
            list->reset(0);
        }
        QCOMPARE(CMessageElementUI::live_count(), before);
    }

    void interfaces_by_name() {
        CMessageListUI list;
        // The pointer comes back as void*, and a base class may lie at another address than the
        // whole object, so a caller must cast it back to exactly the type that the name stands
        // for.
        QCOMPARE(list.get_interface("IMessageListUI"),
                 static_cast<void*>(static_cast<IMessageOwnerUI*>(&list)));
        QCOMPARE(list.get_interface("MessageListUI"), static_cast<void*>(&list));
        QVERIFY(list.get_interface("Other") == nullptr);
        // Owner defaults.
        QCOMPARE(list.get_back_color(), 0xFFFFFFFFu);
        QCOMPARE(list.get_text_color(), 0x000000u);
        QCOMPARE(list.get_keyword_color(), 0xFF0000u);
        QCOMPARE(list.get_tel_color(), 0x800000u);
        QCOMPARE(list.get_front_color(), 0x008080u);
        QCOMPARE(list.get_tail_color(), 0x808080u);
        QCOMPARE(list.get_font_face(), std::string("微软雅黑"));
        QCOMPARE(list.get_font_size(), 26);
        QCOMPARE(list.get_line_color(), 0xC0C0C0u);
        QCOMPARE(list.get_selected_image(), std::string("file='tree_select.bmp' corner='2,1,2,1'"));
        QVERIFY(list.is_tel_shown() && list.is_front_shown());
        QCOMPARE(list.get_phone_mode(), 0);
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a source file and
// not in a header; the test slots are found through it.
KEMO_TEST_MAIN(MessageListTest)
#include "message_list_test.moc"
