// A list linked to a block list: rows of a blocked publisher show the blocked text at the
// list's next paint, which the change itself brings about, and the link ends with the list.

#include "ui/list/block_list_link.h"

#include <QtTest>
#include <memory>

#include "db/local_database.h"
#include "db_test_support.h"
#include "info/block_list.h"
#include "info/row_text.h"
#include "test_main.h"
#include "ui/list/message_list.h"
#include "ui_test_support.h"

using namespace kemo;
using namespace kemo::test;

namespace {

bool shows(const CMessageElementUI* row, std::string_view text) {
    return row != nullptr && row->row_text().find(text) != std::string::npos;
}

}  // namespace

class BlockListLinkTest : public QObject {
    Q_OBJECT

  private:
    TempFolder folder_;
    CppSQLite3DB db_;

  private slots:
    void initTestCase() {
        QVERIFY(open_local_database(db_, folder_ / "KemoConfig.db", DeploymentSettings{}).opened);
    }

    void init() { db_.exec_dml("delete from UserBlack_tbl"); }

    void blocking_shows_at_the_next_paint_and_unblocking_brings_the_notice_back() {
        BlockList blocks(db_);  // outlives the list
        CMessageListUI list;
        list.resize(600, 300);
        link_block_list(list, blocks);
        list.append(make_notice("甲的信息", 42));
        list.append(make_notice("乙的信息", 7));
        CMessageElementUI* first = list.row_at(0);
        CMessageElementUI* second = list.row_at(1);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTRY_VERIFY(shows(first, "甲的信息") && shows(second, "乙的信息"));

        // Only the change asks for the paint that shows it.
        blocks.block(42, "甲,公司");
        QTRY_VERIFY(shows(first, kBlockedText));
        QVERIFY(!shows(first, "甲的信息"));
        QVERIFY(shows(second, "乙的信息"));

        blocks.unblock(42);
        QTRY_VERIFY(shows(first, "甲的信息"));
        QVERIFY(!shows(first, kBlockedText));

        blocks.block(7, "乙");
        blocks.block(42, "甲");
        QTRY_VERIFY(shows(first, kBlockedText) && shows(second, kBlockedText));
        blocks.unblock_all();
        QTRY_VERIFY(shows(first, "甲的信息") && shows(second, "乙的信息"));
    }

    void every_linked_list_follows() {
        BlockList blocks(db_);
        CMessageListUI master, search;
        for (CMessageListUI* list : {&master, &search}) {
            list->resize(600, 300);
            link_block_list(*list, blocks);
            list->append(make_notice("同一发布者", 5));
            list->show();
            QVERIFY(QTest::qWaitForWindowExposed(list));
        }
        QTRY_VERIFY(shows(master.row_at(0), "同一发布者") && shows(search.row_at(0), "同一发布者"));
        blocks.block(5, "x");
        QTRY_VERIFY(shows(master.row_at(0), kBlockedText) && shows(search.row_at(0), kBlockedText));
    }

    void the_link_ends_with_the_list() {
        BlockList blocks(db_);
        auto list = std::make_unique<CMessageListUI>();
        link_block_list(*list, blocks);
        auto other = std::make_unique<CMessageListUI>();
        link_block_list(*other, blocks);
        QCOMPARE(blocks.listener_count(), std::size_t(2));
        list.reset();
        QCOMPARE(blocks.listener_count(), std::size_t(1));
        // A change after the list went touches nothing of it (the sanitizer builds see it).
        blocks.block(1, "x");
        other.reset();
        QCOMPARE(blocks.listener_count(), std::size_t(0));
        blocks.unblock(1);
    }
};

KEMO_TEST_MAIN(BlockListLinkTest)
#include "block_list_link_test.moc"
