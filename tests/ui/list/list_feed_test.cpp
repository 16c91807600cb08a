// A list and its source: pages are asked of the source as they scroll into view, a new
// result resets the list, rows of pages go to their lines and live rows on top.

#include "ui/list/list_feed.h"

#include <QtTest>

#include "test_main.h"
#include "ui/list/message_list.h"
#include "ui_test_support.h"

using namespace kemo;
using namespace kemo::test;

namespace {

class RecordedPages : public ListSource {
  public:
    explicit RecordedPages(std::vector<int>& pages) : pages_(pages) {}
    void request_page(int page) override { pages_.push_back(page); }

  private:
    std::vector<int>& pages_;
};

}  // namespace

class ListFeedTest : public QObject {
    Q_OBJECT
  private slots:
    void pages_rows_and_live_rows() {
        CMessageListUI list;
        list.setContentsMargins(0, 0, 0, 0);
        list.resize(600, 21 * placeholder_height(list));
        std::vector<int> pages;
        ListFeed feed(list, std::make_unique<RecordedPages>(pages));
        feed.begin(100);
        QCOMPARE(list.slot_count(), 100);
        list.set_scroll_pos(0);
        paint_once(list);
        list.set_scroll_pos(25);
        paint_once(list);
        QCOMPARE(pages, std::vector<int>{2});

        RowPtr row = make_notice("第三十行");
        row->record.LineNum = 30;
        QVERIFY(feed.place(std::move(row)));
        QCOMPARE(list.row_at(100 - 30 - 1)->record.Message, std::string("第三十行"));
        RowPtr beyond = make_notice("不在结果里");
        beyond->record.LineNum = 100;
        QVERIFY(!feed.place(std::move(beyond)));
        QVERIFY(feed.append(make_notice("实时")));
        QCOMPARE(list.row_at(100)->record.Message, std::string("实时"));

        // A new result starts over.
        feed.begin(3);
        QCOMPARE(list.slot_count(), 3);
    }

    // The favourites' way: the whole list at hand, emptied and given again line by line
    // at every reload; the last given ends on top.
    void list_given_at_once() {
        CMessageListUI list;
        ListFeed feed(list, no_pages());
        for (int round = 0; round < 2; ++round) {
            feed.clear();
            QCOMPARE(list.slot_count(), 0);
            for (const char* text : {"旧", "中", "新"}) QVERIFY(feed.append(make_notice(text)));
            QCOMPARE(list.slot_count(), 3);
            QCOMPARE(list.row_at(2)->record.Message, std::string("新"));
            QCOMPARE(list.row_at(0)->record.Message, std::string("旧"));
        }
    }
};

KEMO_TEST_MAIN(ListFeedTest)
#include "list_feed_test.moc"
