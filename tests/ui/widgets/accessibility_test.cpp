// What screen readers and desktop automation see of our own controls: mark-up read as
// plain text, static texts reading what they show, labels acting as buttons and check
// boxes, push buttons with mark-up captions, the information list with its rows as list
// items, the tab strip's tabs, and actions that return before what they start is done.

#include "ui/accessibility.h"

#include <QAccessible>
#include <QDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "test_main.h"
#include "ui/list/message_list.h"
#include "ui/main/tab_accessible.h"
#include "ui/main/tab_item.h"
#include "ui/widgets/plain_text.h"
#include "ui/widgets/rich_label.h"
#include "ui_test_support.h"

using namespace kemo;
using namespace kemo::test;

namespace {

// Qt builds the interface at the first query for an object and keeps it in its cache, so asking
// again gives the same pointer. Tests hold on to that pointer while they change the widget, and
// nothing here deletes it.
QAccessibleInterface* accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// An interface that has no action part counts as offering no actions, so callers can compare or
// search the list without a null check of their own. The interface passed in must not be null.
QStringList actions(QAccessibleInterface* iface) {
    QAccessibleActionInterface* action = iface->actionInterface();
    return action != nullptr ? action->actionNames() : QStringList();
}

// Goes by role, because a list that overflows also has its scroll bar as a child: with five rows
// and a scroll bar there are six children but five names.
QStringList child_names(QAccessibleInterface* list) {
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* child = list->child(i);
        if (child->role() == QAccessible::ListItem) names << child->text(QAccessible::Name);
    }
    return names;
}

// A click handler that opens a modal window, as a window opened with exec() is: it
// records when it opens and when it closes (a timer closes it, from its own event loop).
struct ModalOpener {
    // A pointer, so that the copies of this handler which connect() keeps still write into the one
    // log of the test.
    QStringList* log;
    void operator()() const {
        QDialog modal;
        modal.setModal(true);
        // Started before exec(), which does not return until the dialog is closed. With a timeout
        // of 0 the timer fires once the dialog's own event loop runs; without it the test would
        // hang here.
        QTimer::singleShot(0, &modal, &QDialog::reject);
        *log << QStringLiteral("opened");
        modal.exec();
        *log << QStringLiteral("closed");
    }
};

// A strip like the main window's: the information tab with its own text, then items with
// titles and (for the second) a close button, as AppTabs places them.
struct Strip {
    QTabBar bar;
    COptionUIA* fixed = nullptr;
    COptionUIA* closable = nullptr;
    // Gives the indexes the tests count on: 0 is the information tab, which has text but no item,
    // 1 is the tab without a close button and 2 the one with it.
    Strip() {
        bar.addTab(QStringLiteral("信息"));
        fixed = add(QStringLiteral("专线查询"), false);
        closable = add(QStringLiteral("物流地图"), true);
        bar.resize(600, 40);
        bar.show();
    }
    // The tab's own text stays empty; its title lives in the item, which is set as the tab's left
    // button, and in the tool tip. A reader that looked at the tab text alone would find nothing.
    // Setting the item as a tab button makes the bar its parent, so the bar owns it.
    COptionUIA* add(const QString& title, bool can_close) {
        auto* item = new COptionUIA(title, can_close);
        const int position = bar.addTab(QString());
        bar.setTabButton(position, QTabBar::LeftSide, item);
        bar.setTabToolTip(position, title);
        QObject::connect(item, &COptionUIA::close_option, &bar, [this](COptionUIA* it) {
            // The position is looked up when the close comes, not remembered from the time of
            // adding, because removing a tab shifts those behind it: once tab 1 is gone, the
            // former tab 2 is found at 1.
            for (int i = 0; i < bar.count(); ++i) {
                if (bar.tabButton(i, QTabBar::LeftSide) == it) bar.removeTab(i);
            }
            // The item is still sending its signal at this point, so its deletion has to wait for
            // the event loop.
            it->deleteLater();
        });
        return item;
    }
};

// What offers the action in the table of actions that open a modal window.
enum class Kind { PushButton, LabelButton, CheckBoxLabel, ListRow, Tab, TabClose };

}  // namespace

// Each test builds its own controls and talks to them through their accessible interfaces. Actions
// are queued, so a test waits with QTRY_ macros for an effect, and runs processEvents() where it
// expects none. The children of a list are its rows on screen, so the list is painted before they
// are read.
class AccessibilityTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this before the other tests. Installing has to come before the first query,
    // since an interface that Qt has already cached for a widget would go on being used. Switching
    // accessibility on by hand makes the tests independent of a screen reader running on the
    // machine.
    void initTestCase() {
        install_accessibility();
        QAccessible::setActive(true);
    }

    void markup_reads_as_plain_text_data() {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("plain");
        // The font and colour tags vanish and the two spaces inside the caption become one.
        QTest::newRow("font and colour") << "{f 微软雅黑 14}{c #FFFFFF}登  录{/c}{/f}"
                                         << "登 录";
        QTest::newRow("checked box") << "{l}{i imagelist.checkbox.png 6 0}记住我的帐号{/l}"
                                     << "记住我的帐号";
        QTest::newRow("unchecked box") << "{l}{x 21}自动登录{/l}"
                                       << "自动登录";
        // The picture leaves nothing behind, not even the space that set it apart from the
        // caption.
        QTest::newRow("picture caption") << "{i allmsg_ico.png 4 1}{/i} 零坦"
                                         << "零坦";
        // Tags may be written with angle brackets as well as braces, and text after the last
        // closing tag is kept.
        QTest::newRow("angle brackets") << "<f 宋体 12><c #FF0000>红色</c></f>字"
                                        << "红色字";
        // Line and paragraph breaks become single spaces, so words on two lines do not run
        // together; the closing tag at the end adds no trailing space.
        QTest::newRow("line break") << "第一行{n}第二行{p}第三段{/p}"
                                    << "第一行 第二行 第三段";
        // The address of the link is dropped, and its words join the text around them with no
        // space added.
        QTest::newRow("link") << "点击{a http://x.cn/}这里{/a}查看"
                              << "点击这里查看";
        // What stands between {r} and {/r} is taken literally. The first pair yields the brace and
        // the second the angle bracket, so neither is taken for the start of a tag.
        QTest::newRow("literal bracket") << "a{r}{{/r}b{r}<{/r}c"
                                         << "a{b<c";
        // A brace followed by a space opens no tag, so the text comes through unchanged, braces
        // and inner spaces included.
        QTest::newRow("not a tag") << "{ 100 }"
                                   << "{ 100 }";
        QTest::newRow("plain") << "北京到上海"
                               << "北京到上海";
        // An empty result matters to the labels: it is the case in which they fall back on the
        // name from the layout.
        QTest::newRow("only mark-up") << "{f 微软雅黑 13}{/f}"
                                      << "";
    }
    void markup_reads_as_plain_text() {
        QFETCH(QString, markup);
        QFETCH(QString, plain);
        QCOMPARE(markup_to_plain_text(markup), plain);
        // The overload for UTF-8 text must agree with the one for QString. The temporary string
        // lives until the comparison is done, so the view into it stays valid.
        QCOMPARE(markup_to_plain_text(std::string_view(markup.toStdString())), plain);
    }

    // The number is filled in before the label gets the text, so 25 is part of the mark-up that is
    // turned into the name. With no kind set the label is a static text and offers no press.
    void rich_labels_are_named_by_their_plain_text() {
        CRichLabel label;
        label.setText(QStringLiteral("{f 微软雅黑 13}共%1条信息{/f}").arg(25));
        QAccessibleInterface* iface = accessible(&label);
        QVERIFY(iface != nullptr);
        QCOMPARE(iface->role(), QAccessible::StaticText);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("共25条信息"));
        QVERIFY(!actions(iface).contains(QAccessibleActionInterface::pressAction()));
        // A new text is read at once.
        label.setText(QStringLiteral("{f 微软雅黑 13}共26条信息{/f}"));
        // Read through the interface obtained before the change, so the name has to be worked out
        // from the label's present text and not kept from the first reading.
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("共26条信息"));
    }

    void static_texts_read_what_they_show_and_describe_it_by_their_layout_name_data() {
        // A layout names a text that shows data ("信息内容", "电话"): the data is read, the
        // layout's name tells what it is; with nothing shown, the layout's name is read.
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("layout_name");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("notice") << "{f 宋体 12}{c #000000}郑州到西安 零担{/c}{/f}"
                                << "信息内容"
                                << "郑州到西安 零担"
                                << "信息内容";
        QTest::newRow("telephone") << "{f 宋体 12}{c #FF0000}13800138000{/c}{/f}"
                                   << "电话"
                                   << "13800138000"
                                   << "电话";
        QTest::newRow("counter") << "1/3"
                                 << "第几条"
                                 << "1/3"
                                 << "第几条";
        // The mark-up holds a font tag and no text, so it reads as empty. The layout's name moves
        // up to be the name, and the description is left empty so that the same word is not read
        // twice.
        QTest::newRow("nothing shown") << "{f 宋体 12}{/f}"
                                       << "电话"
                                       << "电话"
                                       << "";
        // Without a layout name there is nothing to describe the text by, so the description is
        // empty.
        QTest::newRow("no layout name") << "共25条信息"
                                        << ""
                                        << "共25条信息"
                                        << "";
    }
    void static_texts_read_what_they_show_and_describe_it_by_their_layout_name() {
        QFETCH(QString, markup);
        QFETCH(QString, layout_name);
        QFETCH(QString, name);
        QFETCH(QString, description);
        CRichLabel label;
        label.setAccessibleName(layout_name);
        label.setText(markup);
        QAccessibleInterface* iface = accessible(&label);
        QCOMPARE(iface->role(), QAccessible::StaticText);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(iface->text(QAccessible::Description), description);
    }

    // For a button the order is the reverse of that for static texts: the layout's name wins even
    // when there is a caption to read. The picture alone would give an empty name, and the later
    // caption, with its space, must not replace the name either.
    void a_button_label_keeps_the_name_its_layout_gave_it() {
        CRichLabel button;
        button.setText(QStringLiteral("{i login_btn.png}{/i}"));
        button.setAccessibleName(QStringLiteral("登录"));
        button.set_kind(CRichLabel::Kind::Button);
        QCOMPARE(accessible(&button)->text(QAccessible::Name), QStringLiteral("登录"));
        button.setText(QStringLiteral("登 录"));
        QCOMPARE(accessible(&button)->text(QAccessible::Name), QStringLiteral("登录"));
    }

    void labels_acting_as_check_boxes_and_buttons() {
        CRichLabel box;
        box.setText(QStringLiteral("{l}{x 21}自动登录{/l}"));
        box.set_kind(CRichLabel::Kind::CheckBox);
        QSignalSpy activated(&box, &CRichLabel::activated);
        QAccessibleInterface* iface = accessible(&box);
        QCOMPARE(iface->role(), QAccessible::CheckBox);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("自动登录"));
        QVERIFY(iface->state().checkable);
        QVERIFY(!iface->state().checked);
        // The interface is not asked for again after this: the checked state is read from the
        // label at the moment of the question.
        box.set_checked(true);
        QVERIFY(iface->state().checked);
        QAccessibleActionInterface* action = iface->actionInterface();
        QVERIFY(action != nullptr);
        QVERIFY(action->actionNames().contains(action->toggleAction()));
        action->doAction(action->toggleAction());
        // The action is queued, so the signal arrives once the event loop runs; an immediate
        // comparison would still see 0.
        QTRY_COMPARE(activated.count(), 1);
        // A disabled control offers nothing and does nothing.
        box.setEnabled(false);
        QVERIFY(!action->actionNames().contains(action->toggleAction()));
        action->doAction(action->toggleAction());
        // Gives a wrongly queued activation the chance to arrive. Without it the count would still
        // be 1 simply because nothing had been delivered yet.
        QCoreApplication::processEvents();
        QCOMPARE(activated.count(), 1);
        QVERIFY(iface->state().disabled);

        CRichLabel button;
        button.setText(QStringLiteral("{f 微软雅黑 14}{c #FFFFFF}正在登录中{/c}{/f}"));
        button.set_kind(CRichLabel::Kind::Button);
        QSignalSpy pressed(&button, &CRichLabel::activated);
        iface = accessible(&button);
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("正在登录中"));
        QVERIFY(!iface->state().checkable);
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(pressed.count(), 1);
    }

    void push_buttons_read_mark_up_captions_as_text() {
        QPushButton button(QStringLiteral("{i allmsg_ico.png 4 1}{/i} 零坦"));
        QSignalSpy clicked(&button, &QPushButton::clicked);
        QAccessibleInterface* iface = accessible(&button);
        QCOMPARE(iface->role(), QAccessible::PushButton);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("零坦"));
        // Windows change captions; the name follows.
        button.setText(QStringLiteral("{i allmsg_ico.png 4 1}{/i} 全部"));
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("全部"));
        // In a button caption Qt shows "&&" as one "&", a single one marking the shortcut letter.
        // The name has to read as the caption looks.
        button.setText(QStringLiteral("关闭&&退出"));
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("关闭&退出"));
        // A name set on the button itself goes before its caption.
        button.setAccessibleName(QStringLiteral("隐藏左边栏"));
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("隐藏左边栏"));
        QAccessibleActionInterface* action = iface->actionInterface();
        QCOMPARE(action->actionNames().value(0), action->pressAction());
        action->doAction(action->pressAction());
        QTRY_COMPARE(clicked.count(), 1);
        // The first action offered depends on the button's present state: press for a plain
        // button, toggle once it is checkable. The same action interface answers both times.
        button.setCheckable(true);
        QCOMPARE(action->actionNames().value(0), action->toggleAction());
        action->doAction(action->toggleAction());
        QTRY_VERIFY(button.isChecked());
        QVERIFY(iface->state().checked);
        // A button disabled before its queued press comes does not click.
        action->doAction(action->toggleAction());
        // The button is checked from the toggle before, so a click that got through would uncheck
        // it. That it is still checked after the events have run shows that the queued toggle
        // looked at the enabled state when it came round, not just when it was asked for.
        button.setEnabled(false);
        QCoreApplication::processEvents();
        QVERIFY(button.isChecked());
    }

    // Follows one list through loading, scrolling and reset. Interfaces obtained early are asked
    // again later, so an interface has to outlive its row and report itself invalid rather than
    // reach for a row that is gone.
    void the_list_shows_its_rows_on_screen_as_list_items() {
        CMessageListUI list;
        list.setAccessibleName(QStringLiteral("即时信息"));
        list.setContentsMargins(0, 0, 0, 0);
        // With no margins and a height of five placeholder rows, five rows fit on screen exactly,
        // which the counts below rely on.
        list.resize(600, 5 * placeholder_height(list));
        list.show();
        list.reset(40);
        paint_once(list);
        QAccessibleInterface* iface = accessible(&list);
        QVERIFY(iface != nullptr);
        QCOMPARE(iface->role(), QAccessible::List);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("即时信息"));
        // Five placeholder rows on screen, then the scroll bar: 40 lines do not fit.
        QVERIFY(list.scroll_bar_visible());
        QCOMPARE(iface->childCount(), 6);
        QCOMPARE(child_names(iface), QStringList(5, QStringLiteral("加载中")));
        // The scroll bar comes after the rows: the rows are children 0 to 4 and the bar is child
        // 5.
        QCOMPARE(iface->child(5)->role(), QAccessible::ScrollBar);
        QCOMPARE(iface->indexOfChild(iface->child(5)), 5);
        QAccessibleInterface* placeholder = iface->child(0);
        QVERIFY(placeholder->isValid());
        QCOMPARE(placeholder->parent(), iface);

        // Records arrive for lines 0 and 1: the placeholders' interfaces are gone, the
        // rows read their composed text.
        QVERIFY(list.place_at_line(make_notice("杭州到宁波 整车 9.6米"), 0));
        QVERIFY(list.place_at_line(make_notice("上海到南京 冷链"), 1));
        QVERIFY(!placeholder->isValid());
        paint_once(list);
        QCOMPARE(iface->childCount(), 6);
        QAccessibleInterface* top = iface->child(0);
        QVERIFY(top->isValid());
        QCOMPARE(top->role(), QAccessible::ListItem);
        // What the row shows: departure, notice, telephone and time, without mark-up.
        QCOMPARE(top->text(QAccessible::Name),
                 QStringLiteral("北京 杭州到宁波 整车 9.6米 Tel:13800138000 [12:00]"));
        QVERIFY(iface->child(1)->text(QAccessible::Name).contains(QStringLiteral("上海到南京")));
        QCOMPARE(iface->child(2)->text(QAccessible::Name), QStringLiteral("加载中"));
        QCOMPARE(iface->indexOfChild(top), 0);
        QCOMPARE(iface->child(0), top);  // one interface per row

        // Where the rows are: inside the list, top first; the point finds the row.
        const QRect list_area(list.mapToGlobal(QPoint(0, 0)), list.size());
        QVERIFY(list_area.contains(top->rect()));
        // QRect::bottom() is the last pixel line inside the rectangle: a row from 0 with a height
        // of 20 ends at 19, and the next one starts at 20.
        QVERIFY(top->rect().bottom() < iface->child(1)->rect().top() + 1);
        const QPoint centre = iface->child(1)->rect().center();
        // Both calls use screen coordinates, and finding by point must lead to the very interface
        // that child() returns.
        QCOMPARE(iface->childAt(centre.x(), centre.y()), iface->child(1));

        // Selection is a state of the row.
        QVERIFY(top->state().selectable);
        QVERIFY(!top->state().selected);
        // select() takes a slot, not a line. The row on the top line sits in the last slot, so
        // slots and lines count from opposite ends.
        list.select(list.slot_count() - 1, false);
        QVERIFY(top->state().selected);
        QVERIFY(!iface->child(1)->state().selected);

        // Scrolling changes which rows are children: rows out of view are not.
        list.set_scroll_pos(3);
        paint_once(list);
        // The row still exists, but is out of view, so it has no index among the children.
        QCOMPARE(iface->indexOfChild(top), -1);
        // The two lines with records have moved out above the view, so the first child is a
        // placeholder again.
        QCOMPARE(iface->child(0)->text(QAccessible::Name), QStringLiteral("加载中"));
        QCOMPARE(iface->childCount(), 6);

        // A reset discards every row: their interfaces report it.
        list.set_scroll_pos(0);
        paint_once(list);
        top = iface->child(0);
        list.reset(2);
        QVERIFY(!top->isValid());
        QVERIFY(top->state().invalid);
        // An interface whose row is gone still answers: invalid state and empty text instead of a
        // read of the discarded row.
        QVERIFY(top->text(QAccessible::Name).isEmpty());
        paint_once(list);
        QCOMPARE(iface->childCount(), 2);  // two rows fit: no scroll bar
    }

    void screen_readers_hear_when_other_rows_are_shown() {
        // The list tells screen readers (an ObjectReorder event, delivered only while one
        // listens) whenever a paint shows another set of rows.
        CMessageListUI list;
        list.setContentsMargins(0, 0, 0, 0);
        list.resize(600, 5 * placeholder_height(list));
        list.show();
        // Connected before the reset, so the first paint of the new rows is counted as well.
        QSignalSpy told(&list, &CMessageListUI::shown_rows_changed);
        list.reset(40);
        paint_once(list);
        QCOMPARE(told.count(), 1);
        paint_once(list);  // the same rows again: nothing to tell
        QCOMPARE(told.count(), 1);
        list.place_at_line(make_notice("新到的一条"), 0);
        paint_once(list);
        QCOMPARE(told.count(), 2);
        list.set_scroll_pos(2);
        paint_once(list);
        QCOMPARE(told.count(), 3);
    }

    void the_row_action_does_what_a_double_click_does() {
        CMessageListUI list;
        list.resize(600, 300);
        list.show();
        list.reset(3);
        QVERIFY(list.place_at_line(make_notice("郑州到西安 零担"), 1));
        paint_once(list);
        QAccessibleInterface* iface = accessible(&list);
        QAccessibleInterface* row = iface->child(1);
        QVERIFY(row->text(QAccessible::Name).contains(QStringLiteral("郑州到西安")));
        QAccessibleActionInterface* action = row->actionInterface();
        QVERIFY(action != nullptr);
        QCOMPARE(action->actionNames(), QStringList{action->pressAction()});

        QSignalSpy spy(&list, &CMessageListUI::notify);
        action->doAction(action->pressAction());
        // Nothing before the call returns; then "itemselect", "itemactivate" and
        // "itemdblclick", all for the row that was pressed.
        QCOMPARE(spy.count(), 0);
        // Waits for the double-click notification, the last of the three; the other two can then
        // be compared without waiting.
        QTRY_COMPARE(notified(spy, "itemdblclick").size(), std::size_t(1));
        QCOMPARE(notified(spy, "itemactivate").size(), std::size_t(1));
        QCOMPARE(notified(spy, "itemselect"), std::vector<int>{1});
        CMessageElementUI* pressed = list.row_at(1);
        for (const QList<QVariant>& args : spy) {
            // The fourth argument is compared for the activation and the double-click; the
            // selection was already checked by its index.
            if (args.at(0).toString() == QLatin1String("itemselect")) continue;
            QCOMPARE(args.at(3).value<CMessageElementUI*>(), pressed);
        }
        QVERIFY(row->state().selected);

        // The same as a real double-click on that row.
        spy.clear();
        // The row's rectangle is in screen coordinates, while the simulated mouse takes a point
        // within the list, hence the mapping back.
        QTest::mouseDClick(&list, Qt::LeftButton, {}, list.mapFromGlobal(row->rect().center()));
        QTRY_COMPARE(notified(spy, "itemdblclick").size(), std::size_t(1));
        QCOMPARE(notified(spy, "itemactivate").size(), std::size_t(1));

        // A disabled list offers no action.
        list.setEnabled(false);
        QVERIFY(action->actionNames().isEmpty());
        spy.clear();
        // The action interface was obtained while the list was enabled, so it has to check the
        // state again at each call.
        action->doAction(action->pressAction());
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0);
    }

    void a_pressed_row_that_left_its_slot_is_not_opened() {
        CMessageListUI list;
        list.resize(600, 300);
        list.show();
        list.reset(3);
        QVERIFY(list.place_at_line(make_notice("郑州到西安 零担"), 1));
        paint_once(list);
        QAccessibleActionInterface* action = accessible(&list)->child(1)->actionInterface();
        QSignalSpy spy(&list, &CMessageListUI::notify);
        action->doAction(action->pressAction());
        // The list again has three lines, so slot 1 is filled, but by another row. A queued press
        // that went by position alone would open that one; it has to find its own row gone and do
        // nothing.
        list.reset(3);  // before the press comes round
        QCoreApplication::processEvents();
        // A second round delivers whatever the first one may have queued.
        QCoreApplication::processEvents();
        QVERIFY(notified(spy, "itemactivate").empty());
        QVERIFY(notified(spy, "itemdblclick").empty());
    }

    void tabs_are_read_by_their_titles_and_close_by_their_action() {
        Strip strip;
        QAccessibleInterface* row = accessible(&strip.bar);
        QCOMPARE(row->role(), QAccessible::PageTabList);
        QCOMPARE(row->childCount(), 3);  // no scroll arrows: everything fits
        QStringList names;
        for (int i = 0; i < row->childCount(); ++i) {
            QAccessibleInterface* tab = row->child(i);
            QCOMPARE(tab->role(), QAccessible::PageTab);
            QCOMPARE(tab->parent(), row);
            QCOMPARE(row->indexOfChild(tab), i);
            names << tab->text(QAccessible::Name);
        }
        QCOMPARE(names, (QStringList{"信息", "专线查询", "物流地图"}));
        QAccessibleInterface* information = row->child(0);
        QAccessibleInterface* fixed = row->child(1);
        QAccessibleInterface* closable = row->child(2);
        // Stable interfaces matter to the steps below, which go on using these three pointers
        // while the strip changes.
        QCOMPARE(row->child(2), closable);  // one interface per tab
        const QString press = QAccessibleActionInterface::pressAction();
        const QString close = TabAccessible::closeAction();
        QCOMPARE(actions(information), QStringList{press});
        QCOMPARE(actions(fixed), QStringList{press});
        QCOMPARE(actions(closable), (QStringList{press, close}));
        QCOMPARE(closable->actionInterface()->localizedActionName(close), QStringLiteral("关闭"));
        const QPoint centre = closable->rect().center();
        QCOMPARE(row->childAt(centre.x(), centre.y()), closable);

        // Selection: pressing shows the tab once the event loop runs.
        QVERIFY(information->state().selected);
        fixed->actionInterface()->doAction(press);
        // Still the old tab: the press has been queued and the switch happens when the event loop
        // runs.
        QCOMPARE(strip.bar.currentIndex(), 0);
        QTRY_COMPARE(strip.bar.currentIndex(), 1);
        QVERIFY(fixed->state().selected && !information->state().selected);

        // A page that names itself: the tab reads its new title.
        strip.closable->set_title(QStringLiteral("全国物流地图"));
        QCOMPARE(closable->text(QAccessible::Name), QStringLiteral("全国物流地图"));

        // Closing: after the call, through the item's own close button.
        QSignalSpy closing(strip.closable, &COptionUIA::close_option);
        closable->actionInterface()->doAction(close);
        QCOMPARE(closing.count(), 0);
        QCOMPARE(strip.bar.count(), 3);
        QTRY_COMPARE(strip.bar.count(), 2);
        // The strip's handler and this spy hear the same signal, so when the tab is gone the spy
        // has counted too. One signal, and not two, shows that the close went through the item's
        // button once.
        QCOMPARE(closing.count(), 1);
        // The interface outlives its tab, as with the rows of the list, and reports that it is no
        // longer valid.
        QVERIFY(!closable->isValid());
        QVERIFY(closable->state().invalid);
        QCOMPARE(row->childCount(), 2);
        QCOMPARE(row->indexOfChild(closable), -1);

        // A tab whose item was replaced before a queued press came does nothing.
        QAccessibleInterface* second = row->child(1);
        second->actionInterface()->doAction(close);  // offers no close: nothing queued
        // Tab 0 is made current so that a press which wrongly got through would show as a change
        // to index 1.
        strip.bar.setCurrentIndex(0);
        second->actionInterface()->doAction(press);
        strip.bar.removeTab(1);
        // The new item lands on index 1, the place of the removed one. A press that remembered the
        // index alone would switch to this tab; it has to recognise that the item there is a
        // different one.
        strip.add(QStringLiteral("三证查询"), true);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(strip.bar.currentIndex(), 0);
        QCOMPARE(row->child(1)->text(QAccessible::Name), QStringLiteral("三证查询"));
    }

    void actions_return_before_a_modal_window_they_open_closes_data() {
        // The kind travels as an int, which Qt Test can store in a column without the enum being
        // registered as a type; the test casts it back.
        QTest::addColumn<int>("kind");
        QTest::newRow("push button") << int(Kind::PushButton);
        QTest::newRow("label acting as a button") << int(Kind::LabelButton);
        QTest::newRow("label acting as a check box") << int(Kind::CheckBoxLabel);
        QTest::newRow("information row") << int(Kind::ListRow);
        QTest::newRow("tab") << int(Kind::Tab);
        QTest::newRow("tab's close") << int(Kind::TabClose);
    }
    // An action that waited for its effect would keep the caller blocked until the modal window
    // closes, and the log would read opened, closed, returned. The expected order, with returned
    // first, shows that the action was queued.
    void actions_return_before_a_modal_window_they_open_closes() {
        QFETCH(int, kind);
        // Declared before the controls, so it is destroyed after them, and the handlers they hold
        // never have a dangling pointer to it.
        QStringList log;
        const ModalOpener open_modal{&log};
        QPushButton button(QStringLiteral("搜索"));
        CRichLabel label;
        CMessageListUI list;
        Strip strip;
        QAccessibleActionInterface* action = nullptr;
        QString name;
        switch (Kind(kind)) {
            case Kind::PushButton:
                QObject::connect(&button, &QPushButton::clicked, open_modal);
                action = accessible(&button)->actionInterface();
                name = action->pressAction();
                break;
            case Kind::LabelButton:
            // Both kinds of label share the set-up and differ in the kind set and the action used:
            // press for a button, toggle for a check box.
            case Kind::CheckBoxLabel:
                label.setText(QStringLiteral("{l}{x 21}自动登录{/l}"));
                label.set_kind(Kind(kind) == Kind::LabelButton ? CRichLabel::Kind::Button
                                                               : CRichLabel::Kind::CheckBox);
                QObject::connect(&label, &CRichLabel::activated, open_modal);
                action = accessible(&label)->actionInterface();
                name = Kind(kind) == Kind::LabelButton ? action->pressAction()
                                                       : action->toggleAction();
                break;
            case Kind::ListRow:
                list.resize(600, 300);
                list.show();
                list.reset(1);
                QVERIFY(list.place_at_line(make_notice("郑州到西安 零担"), 0));
                paint_once(list);
                QObject::connect(&list, &CMessageListUI::notify, [open_modal](const QString& type) {
                    // A press on a row also notifies of a selection and a double-click. Without
                    // this filter the window would open more than once and the log would not
                    // match.
                    if (type == QLatin1String("itemactivate")) open_modal();
                });
                action = accessible(&list)->child(0)->actionInterface();
                name = action->pressAction();
                break;
            case Kind::Tab:
                // Connected after the strip has added its tabs, so their arrival is not logged.
                // Tab 2 is pressed while tab 0 is current, because pressing the current tab would
                // change nothing and send no signal.
                QObject::connect(&strip.bar, &QTabBar::currentChanged, open_modal);
                action = accessible(&strip.bar)->child(2)->actionInterface();
                name = action->pressAction();
                break;
            case Kind::TabClose:
                // The strip's own handler was connected earlier and runs first, so the tab is
                // already removed when the window opens.
                QObject::connect(strip.closable, &COptionUIA::close_option, open_modal);
                action = accessible(&strip.bar)->child(2)->actionInterface();
                name = TabAccessible::closeAction();
                break;
        }
        QVERIFY(action != nullptr);
        // An action that is not offered does nothing when called, so a wrong name would otherwise
        // show up as a log that never fills.
        QVERIFY(action->actionNames().contains(name));
        action->doAction(name);
        log << QStringLiteral("returned");
        QTRY_COMPARE(log, (QStringList{"returned", "opened", "closed"}));
    }

    void row_interfaces_go_with_the_list() {
        // The id is kept outside the block because the pointer to the interface must not be used
        // once the list is destroyed; looking up the id is a way to ask whether the interface
        // still exists.
        QAccessible::Id id = 0;
        {
            CMessageListUI list;
            list.resize(400, 200);
            list.show();
            list.reset(1);
            QVERIFY(list.place_at_line(make_notice("广州到深圳"), 0));
            paint_once(list);
            QAccessibleInterface* row = accessible(&list)->child(0);
            QVERIFY(row != nullptr);
            id = QAccessible::uniqueId(row);
            QCOMPARE(QAccessible::accessibleInterface(id), row);
        }
        // Destroying the list must also take the row's interface out of Qt's cache; otherwise a
        // screen reader that holds the id would reach an interface for a row that is gone.
        QCOMPARE(QAccessible::accessibleInterface(id), nullptr);
    }
};

KEMO_TEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
