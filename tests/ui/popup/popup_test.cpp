// The notification popup: what it shows and how it pages, the body's height, sliding in,
// fading out, the pointer resting on it, not taking the focus, links and dragging, and the
// popups the main window builds. The window timers are driven by the tests, step by step.

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QtTest>
#include <map>
#include <memory>

#include "manual_timers.h"
#include "test_main.h"
#include "ui/framework/window_timers.h"
#include "ui/popup/popup_dialog.h"
#include "ui/popup/popup_openers.h"
#include "ui/widgets/rich_label.h"

using namespace kemo;

using namespace kemo::test;

namespace {

// The popup owns its timers, but the log is shared with the test, so it can still be read after
// the popup has deleted itself. A QPointer is returned for the same reason: it turns null at that
// moment.
QPointer<PopupDialog> make_popup(const std::shared_ptr<TimerLog>& log) {
    return new PopupDialog(std::make_unique<ManualTimers>(log));
}

// Null when the control is missing and also when it is of another class.
CRichLabel* label(PopupDialog* popup, const char* name) {
    return qobject_cast<CRichLabel*>(popup->control(QString::fromLatin1(name)));
}

// The marker for a missing label makes a comparison fail with readable text instead of crashing.
QString text_of(PopupDialog* popup, const char* name) {
    CRichLabel* l = label(popup, name);
    return l != nullptr ? l->text() : QStringLiteral("<missing>");
}

QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Lets a closed popup's deferred deletion happen.
void flush_deletions() {
    // A deferred deletion is not sure to be carried out by processEvents alone, so events of this
    // type are sent explicitly. Without this line the checks that a closed popup is gone could
    // fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Slides a shown popup all the way in.
int slide_in(TimerLog& log) {
    // Fires the slide timer by hand until it no longer runs. The limit of 1000 ends the loop for a
    // slide that would never arrive, and the number of steps is returned.
    int steps = 0;
    while (fire(log, PopupDialog::kSlideTimer) && steps < 1000) ++steps;
    return steps;
}

// Qt calls a URL handler through its slot's name, so this has to be a QObject with Q_OBJECT and a
// public slot. A test that registers a recorder has to remove it again before the recorder is
// destroyed.
class LinkRecorder : public QObject {
    Q_OBJECT
  public slots:
    void open(const QUrl& url) { opened << url.toString(); }

  public:
    QStringList opened;
};

}  // namespace

// The tests advance time themselves: fire() runs one timer once, and log->running holds the
// running timers with their periods in milliseconds. The popups built by the show_ helpers are the
// exception and run on real timers.
class PopupTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() {
        // The list of top-level widgets is a copy, so deleting a popup does not disturb the loop.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<PopupDialog*>(w) != nullptr) delete w;
        }
        // Takes the pointer back to the corner. Left where a test put it, it could rest on the
        // next test's popup and hold its fade off.
        QCursor::setPos(0, 0);
        flush_deletions();
    }

    void the_layout_has_every_declared_control() {
        auto log = std::make_shared<TimerLog>();
        QPointer<PopupDialog> popup = make_popup(log);
        QCOMPARE(popup->objectName(), QStringLiteral("PopupDialog"));
        QCOMPARE(popup->windowTitle(), QStringLiteral("通知"));
        QCOMPARE(popup->size(), QSize(308, 228));
        const QStringList declared = popup->controls().controls();
        // Compares the complete list with its order, so a control added to the layout or taken out
        // of it shows up here.
        QCOMPARE(declared, (QStringList{"closebtn", "prevbtn", "nextbtn"}));
        for (const QString& name : declared) {
            QVERIFY2(qobject_cast<QPushButton*>(popup->control(name)) != nullptr, qPrintable(name));
        }
        for (const char* name : {"lblTitle", "txtMessage", "lblCounter"}) {
            QVERIFY2(label(popup, name) != nullptr, name);
        }
        QVERIFY(popup->control("ctrlpanel") != nullptr);
        // Word wrapping has to be on for the body, because long notices run over several lines.
        QVERIFY(label(popup, "txtMessage")->word_break());
        QCOMPARE(text_of(popup, "headertext"),
                 QStringLiteral("{i logo.png}{/i}{f 微软雅黑 14 bold}{c #FFFFFFFF}   系统公告"
                                "{/c}{/f}"));
        QCOMPARE(label(popup, "lblCounter")->width(), 50);
        delete popup;
    }

    void counter_and_paging() {
        auto log = std::make_shared<TimerLog>();
        QPointer<PopupDialog> popup = make_popup(log);
        for (int i = 1; i <= 3; ++i) {
            popup->add_item(QStringLiteral("标题%1").arg(i), QStringLiteral("内容%1").arg(i));
        }
        // No owner, no fading, no delay: nothing but the clicks below changes the popup.
        popup->show(nullptr, false, 0);
        // Index and counter differ by one: current 0 goes with 1/3 and 标题1. A failed comparison in
        // here leaves only the lambda, so the test then continues with its next step.
        auto expect = [&](int current, const char* counter) {
            QCOMPARE(popup->current(), current);
            QCOMPARE(text_of(popup, "lblCounter"), QString::fromLatin1(counter));
            QCOMPARE(text_of(popup, "lblTitle"), QStringLiteral("标题%1").arg(current + 1));
            QCOMPARE(text_of(popup, "txtMessage"), QStringLiteral("内容%1").arg(current + 1));
        };
        expect(0, "1/3");
        popup->click("prevbtn");  // the first stays the first
        expect(0, "1/3");
        popup->click("nextbtn");
        expect(1, "2/3");
        // A real mouse click this time, to show that the button is connected and not just
        // reachable through click().
        QTest::mouseClick(qobject_cast<QPushButton*>(popup->control("nextbtn")), Qt::LeftButton);
        expect(2, "3/3");
        popup->click("nextbtn");  // the last stays the last
        expect(2, "3/3");
        popup->click("prevbtn");
        expect(1, "2/3");
        QVERIFY(!popup->control("ctrlpanel")->isHidden());
    }

    void the_body_fills_what_header_title_and_panel_leave_data() {
        QTest::addColumn<int>("items");
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("body");
        QTest::addColumn<bool>("panel");
        // Header, title and panel take 30 pixels each: 228 - 90 = 138 for the body, and 320 - 90 =
        // 230 in the larger window. Without the panel it is 228 - 60 = 168 and 320 - 60 = 260.
        QTest::newRow("two notices") << 2 << QSize(0, 0) << QSize(308, 228) << 138 << true;
        // One notice: no paging panel, and the body is 30 pixels taller.
        QTest::newRow("one notice") << 1 << QSize(0, 0) << QSize(308, 228) << 168 << false;
        QTest::newRow("asked size, two") << 2 << QSize(420, 320) << QSize(420, 320) << 230 << true;
        QTest::newRow("asked size, one") << 1 << QSize(420, 320) << QSize(420, 320) << 260 << false;
        // Only both numbers resize the window.
        QTest::newRow("width only") << 2 << QSize(420, 0) << QSize(308, 228) << 138 << true;
    }
    void the_body_fills_what_header_title_and_panel_leave() {
        QFETCH(int, items);
        QFETCH(QSize, asked);
        QFETCH(QSize, window);
        QFETCH(int, body);
        QFETCH(bool, panel);
        auto log = std::make_shared<TimerLog>();
        QPointer<PopupDialog> popup = make_popup(log);
        for (int i = 0; i < items; ++i) popup->add_item("t", "{f 微软雅黑 16}正文{/f}");
        popup->set_size(asked.width(), asked.height());
        popup->show(nullptr, false, 0);
        // The heights are final only after the layout has run for the shown window, so they are
        // measured after this.
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QCOMPARE(popup->size(), window);
        CRichLabel* text = label(popup, "txtMessage");
        QCOMPARE(text->height(), body);
        QWidget* ctrl = popup->control("ctrlpanel");
        QCOMPARE(!ctrl->isHidden(), panel);
        // Header, title, body and panel fill the window exactly: nothing is cut off.
        const int body_bottom = text->mapTo(popup.data(), QPoint(0, text->height())).y();
        // With a panel, the body has to end where the panel begins and the panel at the window's
        // lower edge. Without one, the body itself reaches that edge.
        if (panel) {
            QCOMPARE(body_bottom, ctrl->mapTo(popup.data(), QPoint(0, 0)).y());
            QCOMPARE(ctrl->mapTo(popup.data(), QPoint(0, ctrl->height())).y(), window.height());
        } else {
            QCOMPARE(body_bottom, window.height());
        }
    }

    void an_asked_size_beyond_the_screen_keeps_to_its_available_area_data() {
        QTest::addColumn<QSize>("asked");
        QTest::newRow("5000 high") << QSize(320, 5000);
        QTest::newRow("5000 wide") << QSize(5000, 300);
        QTest::newRow("both") << QSize(9000, 9000);
        // The boundary: exactly the available area, which must not be reduced.
        QTest::newRow("just fits") << available().size();
    }
    void an_asked_size_beyond_the_screen_keeps_to_its_available_area() {
        QFETCH(QSize, asked);
        auto log = std::make_shared<TimerLog>();
        QPointer<PopupDialog> popup = make_popup(log);
        popup->add_item("t", "b");
        // The second notice brings the paging panel in, which is one of the controls checked
        // below.
        popup->add_item("t2", "b2");
        popup->set_size(asked.width(), asked.height());
        popup->show(nullptr, false, 0);
        // The popup starts below the screen, so its place can be compared with the available area
        // only after the slide is finished.
        slide_in(*log);
        const QRect area = available();
        // boundedTo takes the smaller value for width and height separately. On an area of 800 x
        // 800, a wish of 5000 x 300 would become 800 x 300.
        QCOMPARE(popup->size(), asked.boundedTo(area.size()));
        QVERIFY(area.contains(popup->geometry()));
        // The close button and the paging panel are on the screen, and the body fills the
        // window between the title and the panel.
        for (const char* name : {"closebtn", "ctrlpanel"}) {
            QWidget* control = popup->control(QString::fromLatin1(name));
            QVERIFY(control != nullptr);
            const QRect on_screen(control->mapToGlobal(QPoint(0, 0)), control->size());
            QVERIFY2(area.contains(on_screen), name);
        }
        // 90 is three rows of 30: header, title and panel.
        QCOMPARE(label(popup, "txtMessage")->height(), popup->height() - 90);
    }

    void it_slides_up_to_the_bottom_of_the_available_area_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("steps");
        // A step is the height divided by 30 in whole numbers: 228 / 30 = 7, and 32 steps make
        // 224, so a 33rd covers the last 4 pixels. For 250 it is 8; 31 steps make 248 and the 32nd
        // covers 2.
        QTest::newRow("skin size") << 0 << 33;   // 7 pixels a step, the last one 4
        QTest::newRow("300 high") << 300 << 30;  // 10 pixels a step exactly
        QTest::newRow("250 high") << 250 << 32;  // 8 pixels a step, the last one 2
    }
    void it_slides_up_to_the_bottom_of_the_available_area() {
        QFETCH(int, height);
        QFETCH(int, steps);
        auto log = std::make_shared<TimerLog>();
        QPointer<PopupDialog> popup = make_popup(log);
        popup->add_item("t", "b");
        // For height 0 set_size is not called at all, which leaves the skin's size of 228.
        if (height != 0) popup->set_size(320, height);
        popup->show(nullptr, false, 0);
        const QRect area = available();
        const int h = popup->height();
        // Right edge on the area's right edge, top edge on its bottom edge: out of sight.
        QCOMPARE(popup->geometry().right(), area.right());
        // QRect::bottom() is the last row inside the area, so the first row below it is bottom() +
        // 1.
        QCOMPARE(popup->y(), area.bottom() + 1);
        QCOMPARE(log->running[PopupDialog::kSlideTimer], 10);
        // Shown without auto close, so no fade may be waiting in the background.
        QVERIFY(!log->running.count(PopupDialog::kFadeStartTimer));
        const int target = area.bottom() + 1 - h;
        int taken = 0;
        int last = popup->y();
        while (fire(*log, PopupDialog::kSlideTimer)) {
            ++taken;
            const int moved = last - popup->y();
            // A step moves the popup by exactly h / 30. A shorter one is accepted only when it
            // ends on the target, and the check after it excludes going past the target.
            QVERIFY2(moved == h / 30 || (popup->y() == target && moved < h / 30),
                     qPrintable(QString::number(moved)));
            QVERIFY(popup->y() >= target);
            last = popup->y();
            // Also ends the loop if the slide never stops: one step more than expected fails the
            // test.
            QVERIFY(taken <= steps);
        }
        QCOMPARE(taken, steps);
        QCOMPARE(popup->target_top(), target);
        QCOMPARE(popup->y(), target);
        // Cross-checks the target through the rectangle's own edge: the last row of the popup lies
        // on the last row of the area.
        QCOMPARE(popup->geometry().bottom(), area.bottom());
        QCOMPARE(popup->geometry().right(), area.right());
    }

    void it_fades_after_the_delay_and_closes_at_the_fifth_step() {
        auto log = std::make_shared<TimerLog>();
        QPointer<PopupDialog> popup = make_popup(log);
        popup->add_item("t", "b");
        // Fades after 3 seconds, so the timer started has a period of 3000 ms.
        popup->show(nullptr, true, 3);
        QCOMPARE(popup->layer_alpha(), 200);
        // An alpha of 200 out of 255 is an opacity of about 0.784. The tolerance is there because
        // the opacity can come back rounded.
        QVERIFY(qAbs(popup->windowOpacity() - 200 / 255.0) < 0.01);
        QCOMPARE(log->running[PopupDialog::kFadeStartTimer], 3000);
        slide_in(*log);
        QVERIFY(fire(*log, PopupDialog::kFadeStartTimer));
        // The delay runs out once. Its timer is replaced by the one for the fade steps, and the
        // two never have to run together.
        QVERIFY(!log->running.count(PopupDialog::kFadeStartTimer));
        QCOMPARE(log->running[PopupDialog::kFadeTimer], 50);
        // The steps are fifths of 255: 204 is four fifths, 51 is one. They do not start from the
        // resting value of 200, so the first one makes the popup slightly more opaque.
        for (int alpha : {204, 153, 102, 51}) {
            QVERIFY(fire(*log, PopupDialog::kFadeTimer));
            QCOMPARE(popup->layer_alpha(), alpha);
            QVERIFY(qAbs(popup->windowOpacity() - alpha / 255.0) < 0.01);
            QVERIFY(popup->isVisible());
        }
        // The fifth step would reach 0. The popup stops its timers and closes instead.
        QVERIFY(fire(*log, PopupDialog::kFadeTimer));
        QVERIFY(log->running.empty());
        QVERIFY(!popup->isVisible());
        flush_deletions();
        // Closing only schedules the deletion, which is why flush_deletions() comes before this
        // check.
        QVERIFY(popup.isNull());  // closing deletes it
    }

    void without_auto_close_it_stays() {
        auto log = std::make_shared<TimerLog>();
        QPointer<PopupDialog> popup = make_popup(log);
        popup->add_item("t", "b");
        // The delay of 3 has no effect, because auto close is off.
        popup->show(nullptr, false, 3);
        slide_in(*log);
        QVERIFY(log->running.empty());
        QVERIFY(popup->isVisible());
    }

    void the_pointer_resting_on_it_holds_the_fade_off() {
        auto log = std::make_shared<TimerLog>();
        QPointer<PopupDialog> popup = make_popup(log);
        popup->add_item("t", "b");
        popup->show(nullptr, true, 2);
        slide_in(*log);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        // Kept before the pointer moves; the distances below are measured from this rectangle.
        const QRect frame = popup->frameGeometry();

        QCursor::setPos(frame.center());
        // The enter event comes from the window system through the event loop, so the state has to
        // be waited for.
        QTRY_VERIFY(popup->hovering());
        // Opaque while the pointer rests on it; the fade start timer is stopped, and a hover timer
        // checks the pointer's position every 200 ms.
        QCOMPARE(popup->layer_alpha(), 255);
        QCOMPARE(log->running[PopupDialog::kHoverTimer], 200);
        QVERIFY(!log->running.count(PopupDialog::kFadeStartTimer));
        QVERIFY(fire(*log, PopupDialog::kHoverTimer));  // still inside: nothing changes
        QVERIFY(popup->hovering());
        // Within 10 pixels of the window still counts as on it.
        QCursor::setPos(frame.left() - 10, frame.center().y());
        QVERIFY(fire(*log, PopupDialog::kHoverTimer));
        QVERIFY(popup->hovering());
        QVERIFY(!log->running.count(PopupDialog::kFadeStartTimer));

        // One pixel further than the margin allows. With the left edge at 500, the pointer still
        // counts at 490 and no longer at 489.
        QCursor::setPos(frame.left() - 11, frame.center().y());
        QVERIFY(fire(*log, PopupDialog::kHoverTimer));
        // The hover timer has done its work once the pointer is gone: it stops, and the delay
        // starts again from its full length.
        QVERIFY(!popup->hovering());
        QVERIFY(!log->running.count(PopupDialog::kHoverTimer));
        QCOMPARE(log->running[PopupDialog::kFadeStartTimer], 2000);  // the full delay again
        QCOMPARE(popup->layer_alpha(), 200);
    }

    void the_pointer_does_not_stop_a_fade_already_running() {
        auto log = std::make_shared<TimerLog>();
        QPointer<PopupDialog> popup = make_popup(log);
        popup->add_item("t", "b");
        popup->show(nullptr, true, 1);
        slide_in(*log);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        // Here the delay has already run out before the pointer arrives, unlike in the test above.
        QVERIFY(fire(*log, PopupDialog::kFadeStartTimer));
        QVERIFY(fire(*log, PopupDialog::kFadeTimer));
        QCOMPARE(popup->layer_alpha(), 204);

        QCursor::setPos(popup->frameGeometry().center());
        QTRY_VERIFY(popup->hovering());
        // Full opacity appears for the moment, but the timer of the fade steps goes on running.
        QCOMPARE(popup->layer_alpha(), 255);
        QCOMPARE(log->running[PopupDialog::kFadeTimer], 50);
        QVERIFY(!log->running.count(PopupDialog::kFadeStartTimer));
        QVERIFY(fire(*log, PopupDialog::kFadeTimer));
        // The fade keeps its own count and does not restart from the displayed 255: the second
        // step gives 153, where a new start would give 204.
        QCOMPARE(popup->layer_alpha(), 153);
    }

    void without_auto_close_the_pointer_starts_no_fade() {
        auto log = std::make_shared<TimerLog>();
        QPointer<PopupDialog> popup = make_popup(log);
        popup->add_item("t", "b");
        popup->show(nullptr, false, 0);
        slide_in(*log);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QCursor::setPos(popup->frameGeometry().center());
        QTRY_VERIFY(popup->hovering());
        // The corner lies far outside the popup and its margin, so the next hover check finds the
        // pointer gone.
        QCursor::setPos(0, 0);
        QVERIFY(fire(*log, PopupDialog::kHoverTimer));
        QVERIFY(!popup->hovering());
        // Leaving the popup must not start a delay that was never asked for, so no timer is left.
        QVERIFY(log->running.empty());
        QCOMPARE(popup->layer_alpha(), 200);
    }

    void it_does_not_take_the_focus() {
        QWidget owner;
        auto* edit = new QLineEdit(&owner);
        owner.resize(300, 200);
        owner.show();
        owner.activateWindow();
        // A widget gets the keyboard focus only in the active window, so the test waits for that
        // before it sets the focus.
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        edit->setFocus();
        QCOMPARE(QApplication::focusWidget(), edit);

        auto log = std::make_shared<TimerLog>();
        QPointer<PopupDialog> popup = make_popup(log);
        popup->add_item("t", "b");
        popup->add_item("t2", "b2");
        popup->show(&owner, false, 0);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QVERIFY(popup->isWindow());
        // It has a parent for its lifetime and is still a window of its own.
        QCOMPARE(popup->parentWidget(), &owner);
        QVERIFY(popup->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(popup->windowFlags().testFlag(Qt::FramelessWindowHint));
        // What the desktop's platform reads (X11 and Wayland): no focus, shown without
        // activation.
        QWindow* window = popup->windowHandle();
        QVERIFY(window->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(window->property("_q_showWithoutActivating").toBool());
        QCOMPARE(popup->focusPolicy(), Qt::NoFocus);
        // The popup's own policy is not enough: a child that accepts the focus on a click would
        // take it away from the owner.
        for (QWidget* child : popup->findChildren<QWidget*>()) {
            QVERIFY2(child->focusPolicy() == Qt::NoFocus, qPrintable(child->objectName()));
        }

        // The offscreen platform activates every window it shows; from here on what Qt
        // itself decides: neither clicks nor a request make the popup active.
        owner.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        edit->setFocus();
        QTest::mouseClick(label(popup, "lblTitle"), Qt::LeftButton);
        QTest::mouseClick(qobject_cast<QPushButton*>(popup->control("nextbtn")), Qt::LeftButton);
        // The click did reach the button, so the unchanged focus below is not due to a click that
        // got lost.
        QCOMPARE(popup->current(), 1);
        // Qt warns when activation is requested for a window that does not accept the focus. The
        // warning is expected here; if it did not come, the test would fail.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("requestActivate\\(\\) called for"));
        popup->activateWindow();
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), &owner);
        QCOMPARE(QApplication::focusWidget(), edit);
        // Closing the popup must not move the focus either.
        QTest::mouseClick(qobject_cast<QPushButton*>(popup->control("closebtn")), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), edit);
        flush_deletions();
        QVERIFY(popup.isNull());
    }

    void links_in_the_body_open_only_web_addresses() {
        LinkRecorder recorder;
        // The schemes that must stay closed get a handler too, so an address opened by mistake
        // would be recorded and would not reach the desktop.
        const QStringList schemes{"http", "https", "file", "kemo", "javascript"};
        for (const QString& scheme : schemes) {
            QDesktopServices::setUrlHandler(scheme, &recorder, "open");
        }
        auto log = std::make_shared<TimerLog>();
        QPointer<PopupDialog> popup = make_popup(log);
        popup->add_item("t",
                        "{a http://kemo.test/n?id=1}详情{/a} {a file:///etc/passwd}文件{/a} "
                        "{a kemo:run}程序{/a} {a javascript:alert(1)}脚本{/a} "
                        "{a https://kemo.test/s}安全{/a}");
        popup->show(nullptr, false, 0);
        slide_in(*log);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        // Taken after the slide, so a change found later can only come from the clicks.
        const QPoint at = popup->pos();
        CRichLabel* body = label(popup, "txtMessage");
        const std::vector<RichTextLink> links = body->links();
        // All five are recognised as links. What is refused is the opening, not the display.
        QCOMPARE(int(links.size()), 5);
        for (const RichTextLink& link : links) {
            // The rectangles are in the label's coordinates, so their centres can be clicked
            // directly.
            QTest::mouseClick(body, Qt::LeftButton, {}, link.rect.center());
        }
        // Removed before the comparisons, since a failed one returns at once and the recorder is a
        // local object.
        for (const QString& scheme : schemes) QDesktopServices::unsetUrlHandler(scheme);
        QCOMPARE(recorder.opened, (QStringList{"http://kemo.test/n?id=1", "https://kemo.test/s"}));
        QCOMPARE(popup->pos(), at);  // a press on a link is no drag
    }

    void any_point_but_a_button_drags_the_window() {
        auto log = std::make_shared<TimerLog>();
        QPointer<PopupDialog> popup = make_popup(log);
        popup->add_item("t", "b");
        popup->add_item("t2", "b2");
        popup->show(nullptr, false, 0);
        // One step of the slide only, so that its timer is still running when the drag begins.
        fire(*log, PopupDialog::kSlideTimer);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        // Sends press, move and release straight to the widget, with local and global positions
        // shifted by the same distance. The move reports no button of its own but the left one as
        // held down, which is how Qt describes a drag.
        auto drag = [&](QWidget* on, QPoint from, QPoint by) {
            const QPoint global = on->mapToGlobal(from);
            QMouseEvent press(QEvent::MouseButtonPress, from, global, Qt::LeftButton,
                              Qt::LeftButton, {});
            QApplication::sendEvent(on, &press);
            QMouseEvent move(QEvent::MouseMove, from + by, global + by, Qt::NoButton,
                             Qt::LeftButton, {});
            QApplication::sendEvent(on, &move);
            QMouseEvent release(QEvent::MouseButtonRelease, from + by, global + by, Qt::LeftButton,
                                Qt::NoButton, {});
            QApplication::sendEvent(on, &release);
        };
        const QPoint start = popup->pos();
        drag(label(popup, "lblTitle"), QPoint(5, 5), QPoint(-40, -25));
        QCOMPARE(popup->pos(), start + QPoint(-40, -25));
        // The user placed it: the slide is over.
        QVERIFY(!log->running.count(PopupDialog::kSlideTimer));
        drag(popup->control("header"), QPoint(100, 10), QPoint(10, 10));
        // The drags add up: -40 + 10 = -30 and -25 + 10 = -15. The second starts on the header,
        // the first on the title.
        QCOMPARE(popup->pos(), start + QPoint(-30, -15));
        // A button takes its own press.
        drag(popup->control("nextbtn"), QPoint(3, 3), QPoint(50, 50));
        QCOMPARE(popup->pos(), start + QPoint(-30, -15));
    }

    void the_close_button_stops_the_fade_and_closes() {
        auto log = std::make_shared<TimerLog>();
        QPointer<PopupDialog> popup = make_popup(log);
        popup->add_item("t", "b");
        popup->show(nullptr, true, 1);
        // The slide has not been run to its end, so at the click both the slide timer and the fade
        // timer are active.
        QVERIFY(fire(*log, PopupDialog::kFadeStartTimer));
        QVERIFY(log->running.count(PopupDialog::kFadeTimer));
        QTest::mouseClick(qobject_cast<QPushButton*>(popup->control("closebtn")), Qt::LeftButton);
        // Empty means that the slide is stopped as well as the fade. A timer left over would act
        // on a closed popup.
        QVERIFY(log->running.empty());
        QVERIFY(!popup->isVisible());
        flush_deletions();
        QVERIFY(popup.isNull());
    }

    void screen_readers_get_names_without_markup() {
        auto log = std::make_shared<TimerLog>();
        QPointer<PopupDialog> popup = make_popup(log);
        // The markup surrounds the whole text, and none of it may be read out.
        popup->add_item("{f 微软雅黑 20}{c #FF0000}发布提示{/c}{/f}", "{f 微软雅黑 20}成功{/f}");
        popup->add_item("b", "c");
        popup->show(nullptr, false, 0);
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(popup.data());
        QVERIFY(window != nullptr);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("通知"));
        // The keys are pointers, so the map is ordered by address and is only walked through,
        // never searched.
        const std::map<const char*, QString> expected{
            {"closebtn", "关闭"},     {"prevbtn", "上一条"},  {"nextbtn", "下一条"},
            {"lblTitle", "发布提示"}, {"txtMessage", "成功"}, {"lblCounter", "1/2"}};
        for (const auto& [name, text] : expected) {
            QAccessibleInterface* node =
                QAccessible::queryAccessibleInterface(popup->control(name));
            QVERIFY2(node != nullptr, name);
            // Buttons give their label, texts give what they show without the markup, and the
            // counter reads as 1/2.
            QCOMPARE(node->text(QAccessible::Name), text);
        }
        // The texts read what they show; their layout names say what that is.
        const std::map<const char*, QString> described{
            {"lblTitle", "通知标题"}, {"txtMessage", "通知内容"}, {"lblCounter", "第几条"}};
        for (const auto& [name, what] : described) {
            QCOMPARE(QAccessible::queryAccessibleInterface(popup->control(name))
                         ->text(QAccessible::Description),
                     what);
        }
    }

    void the_login_popup_takes_every_notice_and_the_largest_wishes() {
        // The numbers of a notice are its width, height and delay in seconds, and the flag asks
        // for fading. Width, height and delay have their largest values in different notices.
        std::vector<PopupNotice> notices{
            {"一", "甲", 300, 200, 3, false},
            {"", "乙", 0, 260, 8, true},  // the caller filters; the helper shows what it gets
            {"三", "", 500, 0, 0, false},
        };
        QWidget owner;
        QPointer<PopupDialog> popup = show_login_popup(&owner, notices);
        QVERIFY(popup != nullptr);
        QCOMPARE(popup->item_count(), 3);
        QCOMPARE(popup->parentWidget(), &owner);
        // Width and height are chosen separately: 500 comes from the third notice and 260 from the
        // second, although no single notice asks for 500 x 260.
        QCOMPARE(popup->size(), QSize(500, 260));
        // One notice that asks for fading is enough, even though the other two do not.
        QVERIFY(popup->auto_close());
        // The longest of the delays 3, 8 and 0 counts, in milliseconds.
        QCOMPARE(popup->timers().period(PopupDialog::kFadeStartTimer), 8000);
        QCOMPARE(text_of(popup, "lblCounter"), QStringLiteral("1/3"));
        QCOMPARE(text_of(popup, "lblTitle"), QStringLiteral("一"));
        popup->click("nextbtn");
        // A notice without a title is shown with an empty one; it is neither skipped nor given the
        // title of the notice before it.
        QCOMPARE(text_of(popup, "lblTitle"), QString());
        QCOMPARE(text_of(popup, "txtMessage"), QStringLiteral("乙"));
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->geometry().right(),
                 QGuiApplication::primaryScreen()->availableGeometry().right());

        // Nobody asks to fade: it stays; no size wish: the skin's size.
        QPointer<PopupDialog> still =
            show_login_popup(&owner, {{"a", "b", 0, 0, 5, false}, {"c", "d", 0, 0, 9, false}});
        // The delays of 5 and 9 seconds have no effect as long as no notice asks for fading.
        QVERIFY(!still->auto_close());
        QVERIFY(!still->timers().running(PopupDialog::kFadeStartTimer));
        QCOMPARE(still->size(), QSize(308, 228));
    }

    void no_notices_show_no_popup() {
        // Counts hidden popups too, so one that was built but never shown would be noticed.
        const auto popups = [] {
            int n = 0;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (qobject_cast<PopupDialog*>(w) != nullptr) ++n;
            }
            return n;
        };
        QWidget owner;
        // A count taken before the call, so only a popup added by the call itself can make the
        // test fail.
        const int before = popups();
        QVERIFY(show_login_popup(&owner, {}) == nullptr);
        QCOMPARE(popups(), before);
    }

    void publish_results_data() {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("body");
        QTest::newRow("0") << 0 << "{f 微软雅黑 20}    信息发布成功！{/f}";
        QTest::newRow("1") << 1 << "{f 微软雅黑 20}    测试用户不允许发布信息！{/f}";
        QTest::newRow("2") << 2 << "{f 微软雅黑 20}    您今天发布信息条数已达上限！{/f}";
        QTest::newRow("3") << 3 << "{f 微软雅黑 20}    您发布信息过于频繁！{/f}";
        const QString failed = "{f 微软雅黑 20}    因网络错误，信息发布失败，请重新发布！{/f}";
        // 4, 7 and -1 share one text: a number without a text of its own is reported as a failed
        // publication, negative ones included.
        QTest::newRow("4") << 4 << failed;
        QTest::newRow("7") << 7 << failed;
        QTest::newRow("-1") << -1 << failed;
    }
    void publish_results() {
        QFETCH(int, result);
        QFETCH(QString, body);
        QCOMPARE(publish_result_body(result), body);
        QWidget owner;
        QPointer<PopupDialog> popup = show_publish_result_popup(&owner, result);
        QVERIFY(popup != nullptr);
        QCOMPARE(popup->parentWidget(), &owner);
        QCOMPARE(popup->item_count(), 1);
        QCOMPARE(text_of(popup, "lblTitle"),
                 QStringLiteral("{f 微软雅黑 20}{c #FF0000}发布提示{/c}{/f}"));
        QCOMPARE(text_of(popup, "txtMessage"), body);
        // A single notice has nothing to page through, so the panel stays hidden.
        QVERIFY(popup->control("ctrlpanel")->isHidden());
        // It fades away one second after it is shown.
        QVERIFY(popup->auto_close());
        QCOMPARE(popup->timers().period(PopupDialog::kFadeStartTimer), 1000);
        // The slide and the delay run side by side from the moment the popup is shown; the delay
        // does not wait for the slide.
        QCOMPARE(popup->timers().period(PopupDialog::kSlideTimer), 10);
    }

    void a_service_notice_stays_until_closed() {
        QWidget owner;
        QPointer<PopupDialog> popup =
            show_notice_popup(&owner, QStringLiteral("公告"), QStringLiteral("内容"));
        QCOMPARE(popup->item_count(), 1);
        QCOMPARE(text_of(popup, "lblTitle"), QStringLiteral("公告"));
        QCOMPARE(text_of(popup, "txtMessage"), QStringLiteral("内容"));
        QVERIFY(!popup->auto_close());
        // No delay is counting, while the slide below still runs: staying open does not mean
        // appearing without movement.
        QVERIFY(!popup->timers().running(PopupDialog::kFadeStartTimer));
        QVERIFY(popup->timers().running(PopupDialog::kSlideTimer));
    }

    void the_real_clock_slides_it_in() {
        QWidget owner;
        // This helper uses real timers, so the test has to wait for the event loop and cannot fire
        // steps itself.
        QPointer<PopupDialog> popup = show_publish_result_popup(&owner, 0);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // 33 steps of 10 ms.
        QTRY_COMPARE_WITH_TIMEOUT(popup->y(), area.bottom() + 1 - popup->height(), 5000);
        QVERIFY(!popup->timers().running(PopupDialog::kSlideTimer));
        // The slide takes about a third of a second and the delay a whole one, so the delay is
        // still running when the popup arrives. On a machine slow enough to miss that, this check
        // would fail.
        QVERIFY(popup->timers().running(PopupDialog::kFadeStartTimer));
    }

    void texts_fit_and_render() {
        QWidget owner;
        // Result 4 has the longest of the texts, which makes it the one to measure.
        QPointer<PopupDialog> popup = show_publish_result_popup(&owner, 4);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        // The header, the title and the counter fit their 30-pixel rows.
        for (const char* name : {"headertext", "lblTitle"}) {
            CRichLabel* l = label(popup, name);
            QVERIFY2(l->sizeHint().height() <= l->height(), name);
            QVERIFY2(l->sizeHint().width() <= l->width(), name);
        }
        // The longest result fits the body.
        CRichLabel* body = label(popup, "txtMessage");
        // The body wraps its lines, so the height it needs depends on its width and is asked for
        // at the actual one.
        QVERIFY(body->heightForWidth(body->width()) <= body->height());
        const QImage image = popup->grab().toImage();
        QVERIFY(image.save(QStringLiteral(KEMO_ARTEFACT_DIR "/popup_publish_result.png")));
        // The header band is blue, the body white.
        const QColor band = image.pixelColor(image.width() / 2, 3);
        // Wide limits and not one exact colour: the band has to be clearly blue, in whatever shade
        // the header has at this point.
        QVERIFY2(band.blue() > 150 && band.red() < 120, qPrintable(band.name()));
        // Near the left edge and 100 pixels down, below the header and title rows: a spot for the
        // background, which is compared exactly.
        const QColor page = image.pixelColor(5, 100);
        QCOMPARE(page, QColor(Qt::white));
        // The title is drawn in red.
        int red = 0;
        // Rows 30 to 59 are the title's row, so red elsewhere in the popup is not counted.
        for (int y = 30; y < 60; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The limits leave room for the paler pixels that smoothing puts at the edges of
                // the letters.
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++red;
            }
        }
        // More than a few stray pixels are needed, so that a title that is missing or in another
        // colour fails here.
        QVERIFY(red > 30);

        // Two notices, so that the paging panel and its counter are drawn, with a bold title and a
        // link in the body.
        QPointer<PopupDialog> paged =
            show_login_popup(&owner, {{"{f 微软雅黑 16 bold}春运期间运价上涨提示{/f}",
                                       "各位用户：春运期间部分线路运价上涨，请发布信息时注明价格。"
                                       "详情请见{a http://kemo.test/notice}公告{/a}。",
                                       0, 0, 0, false},
                                      {"第二条", "内容", 0, 0, 0, false}});
        QVERIFY(QTest::qWaitForWindowExposed(paged));
        QVERIFY(paged->grab().save(QStringLiteral(KEMO_ARTEFACT_DIR "/popup_paged.png")));
        CRichLabel* counter = label(paged, "lblCounter");
        // The counter has a fixed width of 50 pixels, which its text must not exceed.
        QVERIFY(counter->sizeHint().width() <= counter->width());
    }
};

// Both the recorder and the test class are defined in this .cpp file with Q_OBJECT, so moc's
// output has to follow them.
KEMO_TEST_MAIN(PopupTest)
#include "popup_test.moc"
