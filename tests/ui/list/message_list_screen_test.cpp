// The information list as it is on screen: what the window system shows after real paint
// events (not a fresh rendering), where clicks land, and the keyboard.

#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>
#include <climits>

#include "test_main.h"
#include "ui/list/message_list.h"
#include "ui_test_support.h"

using namespace kemo;
using namespace kemo::test;

namespace {

// The rows of the image whose pixels include pure red (a highlighted keyword).
std::vector<int> red_rows(const QImage& image) {
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

// The list on screen at `width` x `height`, without margins; whether it was shown.
bool shown(CMessageListUI& list, int width, int height) {
    list.setContentsMargins(0, 0, 0, 0);
    list.resize(width, height);
    list.show();
    return QTest::qWaitForWindowExposed(&list);
}

// What the window system shows of `widget` now (its backing store), without painting.
QImage on_screen(QWidget& widget) {
    QCoreApplication::processEvents();
    QTest::qWait(30);
    return widget.screen()->grabWindow(widget.winId()).toImage();
}

// Counts the list's paints: of all its rows, or of a part of them only.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(CMessageListUI& list) : list_(list) { list.installEventFilter(this); }
    int whole = 0;
    int partial = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const QRegion& painted = static_cast<QPaintEvent*>(event)->region();
            ++((QRegion(list_.row_area()) - painted).isEmpty() ? whole : partial);
        }
        return false;
    }

  private:
    CMessageListUI& list_;
};

}  // namespace

class MessageListScreenTest : public QObject {
    Q_OBJECT

  private slots:
    void a_page_above_shown_rows_repaints_what_moved() {
        CMessageListUI list;
        list.set_keywords({"目标"});
        // Tall enough that no scroll bar comes or goes (which would repaint everything).
        QVERIFY(shown(list, 500, 1000));
        list.reset(8);
        on_screen(list);  // placeholders painted

        // The page arrives: the first two lines are much taller than their placeholders,
        // so every row below them moves down.
        const std::string tall(60, 'x');
        list.place_at_line(make_notice(tall + " " + tall + " " + tall), 0);
        list.place_at_line(make_notice(tall + " " + tall + " " + tall), 1);
        list.place_at_line(make_notice("目标 这一条"), 2);
        const QImage screen = on_screen(list);

        const std::vector<int> red = red_rows(screen);
        QVERIFY2(!red.empty(), "the row of line 2 is not drawn where it now is");
        QVERIFY(!list.scroll_bar_visible());
        // A click where the row is drawn selects that row (array index 8 - 2 - 1).
        const int y = red[red.size() / 2];
        QTest::mouseClick(&list, Qt::LeftButton, Qt::NoModifier, QPoint(40, y));
        QCOMPARE(list.selected_index(), 5);
    }

    void a_pressed_row_takes_the_keyboard() {
        CMessageListUI list;
        QVERIFY(shown(list, 500, 400));
        list.reset(3);
        for (int line = 0; line < 3; ++line) list.place_at_line(make_notice("行"), line);
        on_screen(list);
        QSignalSpy spy(&list, &CMessageListUI::notify);
        // The second row from the top is array index 1.
        const int h = placeholder_height(list);
        QTest::mouseClick(&list, Qt::LeftButton, Qt::NoModifier, QPoint(30, h + h / 2));
        QCOMPARE(list.selected_index(), 1);
        QVERIFY(list.hasFocus());
        QTest::keyClick(&list, Qt::Key_Return);
        bool activated_pressed_row = false;
        for (const auto& args : spy) {
            if (args.at(0).toString() == "itemactivate") {
                activated_pressed_row = args.at(3).value<CMessageElementUI*>() == list.row_at(1);
            }
        }
        QVERIFY(activated_pressed_row);
    }

    void a_stream_of_appends_ends_with_its_newest_row_painted() {
        // Each append in a pass of its own, as live rows come: the repaints wait for the
        // frame, and the last one is never left unpainted.
        CMessageListUI list;
        QVERIFY(shown(list, 500, 300));
        for (int i = 0; i < 50; ++i) {
            list.append(make_notice("第" + std::to_string(i) + "条 杭州到上海"));
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY(!list.painted_rows().empty() &&
                    list.painted_rows().front().first == list.slot_count() - 1);
        QCOMPARE(list.row_at(list.painted_rows().front().first)->record.Message,
                 std::string("第49条 杭州到上海"));
    }

    void the_scroll_bar_repaints_without_the_rows_under_it() {
        // A live list changes its scroll bar with every row; the bar is opaque, so its
        // repaints leave the rows alone, and it shows the list's background, not a grey
        // box. Rows stream in from the list filling up to well beyond it.
        CMessageListUI list;
        QVERIFY(shown(list, 500, 300));
        PaintCounter paints(list);
        for (int i = 0; i < 40; ++i) {
            list.append(make_notice("第" + std::to_string(i) + "条 杭州到上海"));
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY(list.scroll_bar_visible());
        QTest::qWait(50);
        QCOMPARE(paints.partial, 0);
        QScrollBar* bar = list.scroll_bar();
        const int before = paints.whole;
        bar->update();
        QTest::qWait(50);
        QCOMPARE(paints.whole, before);
        QCOMPARE(paints.partial, 0);
        QCOMPARE(bar->palette().color(bar->backgroundRole()), list.palette().color(QPalette::Base));
    }

    void a_hostile_total_is_bounded() {
        CMessageListUI list;
        for (int total : {INT_MAX, CMessageListUI::kMaxLines + 1, -5}) {
            list.reset(total);
            QCOMPARE(list.slot_count(), total < 0 ? 0 : CMessageListUI::kMaxLines);
            QCOMPARE(list.total(), list.slot_count());
        }
        list.reset(CMessageListUI::kMaxLines);
        // The newest line still goes to the top; a line beyond the bound is not placed.
        QVERIFY(list.place_at_line(make_notice("最新"), 0));
        QVERIFY(!list.place_at_line(make_notice("太旧"), CMessageListUI::kMaxLines));
    }
};

KEMO_TEST_MAIN(MessageListScreenTest)
#include "message_list_screen_test.moc"
