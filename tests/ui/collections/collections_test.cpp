// The favourites window and the blocked-users manager on a client's own database: order,
// deletion, numbering, row heights, and the lists that follow the block list.

#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "info/block_list.h"
#include "info/favourites.h"
#include "test_main.h"
#include "ui/collections/black_list_mgr_dialog.h"
#include "ui/collections/favorites_dialog.h"
#include "ui/framework/skin_loader.h"
#include "ui/list/block_list_link.h"
#include "ui/list/message_list.h"
#include "window_fixture.h"

using namespace kemo;

namespace {

// Fills in Phone, State, Ext and Ico as well, so that a test can see which of them are replaced or
// dropped when the notice is stored as a favourite.
InformationRecord notice(std::int32_t id, const std::string& message, std::int32_t user = 7) {
    InformationRecord r;
    r.ID = id;
    r.GlobalID = 100000000 + id;
    r.UserID = user;
    r.TypeID = 1;
    r.FromCity = "杭州";
    r.ToCity = "上海";
    r.Message = message;
    r.Phone = "13805710001";
    r.State = "正常";
    r.SendTime = "10:00:00";
    r.Ext = R"({"Mid":1})";
    r.Ico = R"([{"ico":1}])";
    return r;
}

// The messages of the list's rows from the top down.
QStringList messages_top_down(CMessageListUI* list) {
    QStringList out;
    // The highest slot is the top row, so the loop counts down. A slot without a row adds an empty
    // string instead of being skipped, which makes it show up in the comparison.
    for (int i = list->slot_count() - 1; i >= 0; --i) {
        CMessageElementUI* row = list->row_at(i);
        out << (row != nullptr ? QString::fromStdString(row->record.Message) : QString());
    }
    return out;
}

// A name that a window routes must belong to a QPushButton in its layout. On a failure QVERIFY2
// leaves only this helper: the calling test is marked as failed but runs on.
void check_controls(const char* layout, const ControlRoutes& routes) {
    QWidget* root = load_layout(QString::fromLatin1(layout));
    QVERIFY2(root != nullptr, layout);
    for (const QString& name : routes.controls()) {
        QVERIFY2(root->findChild<QPushButton*>(name) != nullptr,
                 qPrintable(QString::fromLatin1(layout) + ": " + name));
    }
    delete root;
}

}  // namespace

// Each test makes its own Desk first and builds the windows from it, so the database and the block
// list outlive the windows that use them.
class CollectionsTest : public QObject {
    Q_OBJECT

  private slots:
    void favourites_newest_on_top_and_deleted_by_selection() {
        Desk desk(1, 1);
        RecordingPrompter prompter;
        set_prompter(&prompter);
        for (int i = 1; i <= 3; ++i) {
            QVERIFY(add_favourite(desk.db, notice(i, "第" + std::to_string(i) + "条"), "电话"));
        }
        FavoritesDialog dialog(desk.context());
        check_controls("favoritesdialog.xml", dialog.controls());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("收藏夹"));
        CMessageListUI* list = dialog.list();
        QVERIFY(list != nullptr);
        QCOMPARE(messages_top_down(list), QStringList({"第3条", "第2条", "第1条"}));
        // Favourites carry no icons and no logo, and their state is unknown.
        CMessageElementUI* top = list->row_at(list->slot_count() - 1);
        QCOMPARE(top->record.State, std::string("未知"));
        QVERIFY(top->record.Ico.empty() && top->record.Ext.empty());
        QCOMPARE(top->record.Phone, std::string("电话"));
        // Nothing selected: nothing deleted.
        dialog.click(QStringLiteral("DelMsgbtn"));
        QCOMPARE(load_favourites(desk.db).size(), std::size_t(3));
        // The middle one.
        QVERIFY(list->select(1, false));
        dialog.click(QStringLiteral("DelMsgbtn"));
        // The row has to leave both the list and the database, so the two are checked separately.
        QCOMPARE(messages_top_down(list), QStringList({"第3条", "第1条"}));
        QCOMPARE(load_favourites(desk.db).size(), std::size_t(2));
        // Neither the click without a selection nor the deletion showed the user a message.
        QVERIFY(prompter.shown.empty());
        // The prompter is a local object and must not stay installed after this function returns.
        set_prompter(nullptr);
    }

    void favourites_of_a_blocked_publisher_are_blocked() {
        Desk desk(1, 1);
        QVERIFY(add_favourite(desk.db, notice(1, "甲", 55), ""));
        // The favourite was stored before this block, so the text checked below follows from the
        // block list and the record's UserID, not from anything stored with the favourite.
        desk.blocks->block(55, "张三,某公司");
        FavoritesDialog dialog(desk.context());
        dialog.resize(700, 500);
        // grab() paints the list without showing it, so row_text() is read after the rows have
        // been through a paint.
        dialog.list()->grab();
        CMessageElementUI* row = dialog.list()->row_at(0);
        QVERIFY(QString::fromStdString(row->row_text()).contains(QStringLiteral("此信息已屏蔽")));
    }

    void manager_numbers_by_user_id_and_unblocks() {
        Desk desk(1, 1);
        // Blocked out of order, so that rows 10, 20, 30 below prove the sorting by user id.
        for (int id : {30, 10, 20}) {
            desk.blocks->block(id, "用户" + std::to_string(id) + ",公司");
        }
        // A list elsewhere follows the block list.
        CMessageListUI other;
        link_block_list(other, *desk.blocks);
        // Counting starts after the three blocks above, so only changes made through the dialog
        // are counted.
        int repaints = 0;
        desk.blocks->subscribe([&repaints] { ++repaints; });

        BlackListMgrDialog dialog(desk.context());
        check_controls("blacklistmgr_dialog.xml", dialog.controls());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("管理屏蔽用户"));
        QTableWidget* table = dialog.list();
        QVERIFY(table != nullptr);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("序号"));
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("屏蔽用户"));
        QCOMPARE(table->rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(table->item(row, 0)->text(), QString::number(row + 1));
            QCOMPARE(dialog.user_id_at(row), (row + 1) * 10);
            QCOMPARE(table->item(row, 1)->text(),
                     QStringLiteral("用户%1,公司").arg((row + 1) * 10));
        }
        // A double-click unblocks the row's publisher.
        dialog.activate_row(0);
        QVERIFY(!desk.blocks->is_blocked(10));
        QCOMPARE(table->rowCount(), 2);
        // The numbers are given anew after a removal: user 20 moves up from row 1 to row 0 and
        // from number 2 to 1.
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("1"));
        QCOMPARE(dialog.user_id_at(0), 20);
        QCOMPARE(repaints, 1);
        // "删 除" needs a selection.
        table->clearSelection();
        dialog.click(QStringLiteral("delbtn"));
        QCOMPARE(table->rowCount(), 2);
        // Users 20 and 30 are left, so row 1 is user 30.
        table->selectRow(1);
        dialog.click(QStringLiteral("delbtn"));
        QVERIFY(!desk.blocks->is_blocked(30));
        QCOMPARE(table->rowCount(), 1);
        dialog.click(QStringLiteral("delallbtn"));
        QCOMPARE(table->rowCount(), 0);
        QVERIFY(desk.blocks->entries().empty());
        QCOMPARE(desk.count("select count(*) from UserBlack_tbl"), 0);
        // One call each for user 10, for user 30 and for clearing the remaining user 20. The click
        // without a selection added none.
        QCOMPARE(repaints, 3);
    }

    void manager_rows_grow_with_wrapped_names() {
        Desk desk(1, 1);
        desk.blocks->block(1, "短,名");
        desk.blocks->block(2, std::string(30, 'x') + "," +
                                  "一个非常非常长的公司名称需要折行显示才能完整地看到全部文字内容");
        BlackListMgrDialog dialog(desk.context());
        dialog.show();
        // The height of a wrapped name depends on the width its column really gets, so the rows
        // are measured only after the window has been laid out and exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTableWidget* table = dialog.list();
        QVERIFY(table->rowHeight(1) > table->rowHeight(0));
        // Room beyond one line of text.
        QVERIFY(table->rowHeight(0) >= table->fontMetrics().height() + 4);
    }
};

KEMO_TEST_MAIN(CollectionsTest)
#include "collections_test.moc"
