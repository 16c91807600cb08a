// The market window against the reference server: the figures it shows follow the
// notices the server publishes, hours from history pages are marked (and the followed
// city's pages are read when its hours hold few counts), its tables are read by screen
// readers, it follows the skin, a city without counted notices shows the empty state,
// and the main window's button and view menu open it.

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include <QtTest>
#include <memory>

#include "db/search_history_store.h"
#include "market/market_service.h"
#include "test_main.h"
#include "ui/main/main_frame.h"
#include "ui/market/market_chart.h"
#include "ui/market/market_dialog.h"
#include "ui/skins/skin_background.h"
#include "ui/skins/skin_install.h"
#include "ui/skins/skin_picture_loader.h"
#include "window_test_base.h"

namespace kemo {
namespace {

// The sum of a numeric column of the figures table.
int column_sum(QTableWidget* table, int column) {
    int sum = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        // An empty cell is skipped, and text that is not a number counts as 0 because toInt
        // returns 0 for it. A column of words would therefore add up to 0 without an error.
        if (QTableWidgetItem* item = table->item(row, column)) sum += item->text().toInt();
    }
    return sum;
}

// The cargo and trucks of a lane row "from → to", or -1 when the table lacks it.
std::pair<int, int> lane_figures(QTableWidget* lanes, const QString& lane) {
    // The text in column 0 has to match as a whole, including the spaces around the arrow. The
    // first matching row is returned.
    for (int row = 0; row < lanes->rowCount(); ++row) {
        if (lanes->item(row, 0)->text() == lane) {
            return {lanes->item(row, 1)->text().toInt(), lanes->item(row, 2)->text().toInt()};
        }
    }
    return {-1, -1};
}

// A desk whose context carries a market service of its own, as the program's does.
struct MarketDesk {
    // Declared before market and therefore destroyed after it: the service is built on this desk's
    // client.
    Desk desk;
    std::unique_ptr<MarketService> market;
    MarketDesk(std::uint16_t sotp, std::uint16_t probe) : desk(sotp, probe) {
        market = std::make_unique<MarketService>(
            *desk.client, std::filesystem::path(desk.dir.path().toStdString()) / "KemoConfig.db",
            "market-test");
        // Opening has to be over before the constructor returns, since tests ask for counts right
        // away.
        market->wait_until_open();
        // The context gets a plain pointer; the service stays owned by this struct.
        desk.context().market = market.get();
    }
    // The body of a destructor runs before the members are destroyed, so the context loses its
    // pointer while the service still exists.
    ~MarketDesk() { desk.context().market = nullptr; }
};

// Gives the market window already open for this frame, or null: opened_from_the_main_window gets
// null here before its first click, so asking does not create one.
MarketDialog* market_window_of(Desk& desk, QWidget* frame) {
    return qobject_cast<MarketDialog*>(
        desk.context().navigator.open_window(QStringLiteral("market"), frame));
}

}  // namespace

// Where a test has a main window, the desk is declared before it and so outlives it. Counts are
// compared with a baseline or checked to be zero first, because the reference server may already
// hold notices.
class MarketWindowTest : public WindowTestBase {
    Q_OBJECT

  private slots:
    void figures_follow_published_notices() {
        MarketDesk m(sotp_port(), probe_port());
        QVERIFY(m.market->counting());
        // Recorded before the window opens, so that the city is already among the searched ones
        // when the list is filled.
        SearchHistoryStore(m.desk.db).record({0, "温州", "", ""});
        std::unique_ptr<MainFrame> frame(log_in(m.desk, "demo"));
        QVERIFY(frame != nullptr);
        frame->click(QStringLiteral("marketbtn"));
        QPointer<MarketDialog> window = market_window_of(m.desk, frame.get());
        QVERIFY(window != nullptr);
        // The followed city first, then the searched ones.
        QStringList offered = window->offered_cities();
        // value(0) gives an empty string for an empty list, so a missing list fails this
        // comparison and does not abort on an index out of range.
        QCOMPARE(offered.value(0), QString::fromStdString(m.desk.client->current_city()));
        QVERIFY(offered.contains(QStringLiteral("温州")));
        auto* combo = qobject_cast<QComboBox*>(window->control(QStringLiteral("citycmb")));
        QVERIFY(combo != nullptr);
        QCOMPARE(combo->currentText(), offered.value(0));

        window->show_city(QStringLiteral("温州"));
        QTableWidget* figures = window->figures();
        // Notices from this city may have been counted before, so the checks below compare
        // differences and not absolute numbers.
        const int cargo_before = column_sum(figures, 1);
        const int trucks_before = column_sum(figures, 2);
        // Both are -1 when the lane has no row yet; the comparison further down allows for that.
        const auto [lane_cargo, lane_trucks] = lane_figures(window->lanes(), "温州 → 杭州");
        struct Published {
            int type;
            const char* message;
        };
        // Notices into 杭州, which the account follows, departing from 温州.
        for (const Published& p : {Published{1, "温州到杭州 服装 5吨 行情测试"},
                                   Published{1, "温州到杭州 鞋材 8吨 行情测试"},
                                   Published{2, "温州回杭州 9.6米空车 行情测试"}}) {
            // The city is the destination and from is the departure. The account follows the
            // destination, so the notices reach its client, and they are counted for the
            // departure, whose figures the window shows.
            QCOMPARE(admin("/admin/publish", {{"account", "demo2"},
                                              {"type", std::to_string(p.type)},
                                              {"city", "杭州"},
                                              {"from", "温州"},
                                              {"message", p.message},
                                              {"phone", "13800000003"}}),
                     200);
        }
        QVERIFY(wait_until([&] {
            // Done again in each round, because the notices arrive one by one: first the recorder
            // is flushed, then the window reads the figures anew. Without the click the table
            // would keep what it showed before.
            m.market->recorder()->flush();
            window->click(QStringLiteral("refreshbtn"));
            return column_sum(figures, 1) == cargo_before + 2 &&
                   column_sum(figures, 2) == trucks_before + 1;
        }));
        QVERIFY(!window->empty_shown());
        // isVisibleTo asks whether the chart is shown relative to the window, so the answer does
        // not depend on the window being on the screen.
        QVERIFY(window->chart()->isVisibleTo(window));
        QCOMPARE(figures->rowCount(), 24);
        // max turns the -1 of a missing lane into 0. With no such row before, the expected pair is
        // 0 + 2 and 0 + 1; without max it would be 1 and 0. With 3 and 1 before, it is 5 and 2.
        QCOMPARE(lane_figures(window->lanes(), "温州 → 杭州"),
                 std::make_pair(std::max(lane_cargo, 0) + 2, std::max(lane_trucks, 0) + 1));
        // The newest hour is live: not marked as coming from the history pages.
        QVERIFY(!figures->item(0, 0)->text().contains(QStringLiteral("(历史)")));
        QVERIFY(window->control(QStringLiteral("summary"))
                    ->property("text")
                    .toString()
                    .contains(QStringLiteral("货源 %1 条").arg(cargo_before + 2)));

        // Per day: the same notices in today's row, 30 rows.
        window->click(QStringLiteral("daysbtn"));
        QVERIFY(window->showing_days());
        QCOMPARE(figures->rowCount(), 30);
        // The sum over 30 days equals the sum over 24 hours plus the new notices only as long as
        // nothing older than those 24 hours is counted for this city.
        QCOMPARE(column_sum(figures, 1), cargo_before + 2);
        QCOMPARE(column_sum(figures, 2), trucks_before + 1);
        window->click(QStringLiteral("hoursbtn"));
        QCOMPARE(figures->rowCount(), 24);
    }

    void history_hours_are_marked() {
        MarketDesk m(sotp_port(), probe_port());
        // Read once and also given to the window as its clock, so an hour that turns during the
        // test cannot move the record to another row.
        const MarketHour now = local_market_hour_now();
        InformationRecord r;
        r.GlobalID = 990001;
        r.UserID = 42;
        r.TypeID = 1;
        r.FromCity = "绍兴";
        r.ToCity = "上海";
        r.Message = "绍兴到上海 布匹 历史页";
        // Ten minutes past the hour three hours back, so the record lies inside that hour and not
        // on its edge.
        r.SendTime = format_market_hour(now - 3) + ":10:00";
        // Hands over the single record as a span of length one; the result 1 says that it was
        // counted.
        QCOMPARE(m.market->recorder()->merge_history(std::span(&r, 1)), 1);
        MarketDialog window(m.desk.context());
        window.set_clock([now] { return now; });
        window.show_city(QStringLiteral("绍兴"));
        QTableWidget* figures = window.figures();
        // Newest first: three hours back is the fourth row.
        QVERIFY(figures->item(3, 0)->text().endsWith(QStringLiteral("(历史)")));
        QCOMPARE(figures->item(3, 1)->text(), QStringLiteral("1"));
        // The row next to it has no mark, so the mark belongs to the hour and not to the whole
        // table.
        QVERIFY(!figures->item(2, 0)->text().contains(QStringLiteral("(历史)")));
        // The chart counts from the oldest hour, the table from the newest. Of 24 hours the newest
        // has index 23, so three hours back is 23 - 3 = 20.
        QVERIFY(window.chart()->describe(20).contains(QStringLiteral("(历史)")));
    }

    void reads_history_pages_for_the_followed_city() {
        // A plain desk and not a MarketDesk: the service must not exist yet while the login reads
        // its first page.
        Desk desk(sotp_port(), probe_port());
        std::unique_ptr<MainFrame> frame(log_in(desk, "demo"));
        QVERIFY(frame != nullptr);
        // Counting starts only now: the page the live list read at login went uncounted.
        auto market = std::make_unique<MarketService>(
            *desk.client, std::filesystem::path(desk.dir.path().toStdString()) / "KemoConfig.db",
            "market-test");
        market->wait_until_open();
        desk.context().market = market.get();
        const std::string city = desk.client->current_city();
        // Confirms the starting point. Were something counted already, the figures checked below
        // need not come from the history pages.
        QCOMPARE(market->store().view(city, local_market_hour_now()).last_24_hours.all, 0);

        frame->click(QStringLiteral("marketbtn"));
        QPointer<MarketDialog> window = market_window_of(desk, frame.get());
        QVERIFY(window != nullptr);
        // Waits for both conditions: the requests being sent does not mean that their notices have
        // been counted and shown.
        QVERIFY(wait_until([&] {
            return window->history_pages_requested() == MarketDialog::kHistoryPages &&
                   !window->empty_shown();
        }));
        // What is shown is what the pages brought, every hour of it marked as history.
        const MarketView& shown = window->view();
        QCOMPARE(shown.city, city);
        // Asks for the same hour that the window shows, so both views cover the same 24 hours even
        // if the clock has passed a full hour in between.
        const MarketView stored = market->store().view(city, shown.current_hour);
        QCOMPARE(shown.last_24_hours, stored.last_24_hours);
        QVERIFY(shown.last_24_hours.all > 0);
        QTableWidget* figures = window->figures();
        QCOMPARE(figures->rowCount(), 24);
        QCOMPARE(column_sum(figures, 1), stored.last_24_hours.cargo);
        QCOMPARE(column_sum(figures, 2), stored.last_24_hours.trucks);
        int marked = 0;
        for (int row = 0; row < 24; ++row) {
            // The view holds the oldest hour first and the table the newest first: row 0 is
            // hours[23], row 23 is hours[0].
            const MarketPeriod& period = shown.hours[std::size_t(23 - row)];
            const bool mark = figures->item(row, 0)->text().endsWith(QStringLiteral("(历史)"));
            QCOMPARE(mark, period.from_history);
            // Nothing was counted before the pages were read, so an hour is marked exactly when it
            // has notices. Empty hours carry no mark.
            QCOMPARE(mark, period.counts.all > 0);
            marked += mark ? 1 : 0;
        }
        // Without this the loop above would also pass if no hour were marked and none had counts.
        QVERIFY(marked > 0);
        // The market service was declared after the frame and would be destroyed before it. The
        // frame is therefore deleted here, together with its market window, while the service
        // still exists.
        frame.reset();
        // The context's pointer is cleared before the service goes at the end of the function,
        // since the desk lives longer than it.
        desk.context().market = nullptr;
    }

    void tables_are_read_by_screen_readers() {
        MarketDesk m(sotp_port(), probe_port());
        std::unique_ptr<MainFrame> frame(log_in(m.desk, "demo"));
        QVERIFY(frame != nullptr);
        const std::string city = m.desk.client->current_city();
        // The city's list rows were counted when the window opens.
        QVERIFY(wait_until([&] {
            m.market->recorder()->flush();
            return m.market->store().view(city, local_market_hour_now()).last_24_hours.all > 0;
        }));
        // A stack object with a parent: declared after the frame, it is destroyed first and leaves
        // the frame's children, so it is not deleted twice.
        MarketDialog window(m.desk.context(), frame.get());
        window.show();
        QCOMPARE(window.city(), QString::fromStdString(city));
        QVERIFY(!window.empty_shown());
        auto tree = test::accessible_tree(QAccessible::queryAccessibleInterface(&window));
        // Prints the controls without a name on failure, which tells where one has to be added.
        QVERIFY2(test::unnamed_controls(tree).isEmpty(),
                 qPrintable(test::unnamed_controls(tree).join("; ")));
        for (QTableWidget* table : {window.figures(), window.lanes()}) {
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(table);
            QVERIFY(node != nullptr);
            QCOMPARE(node->role(), QAccessible::Table);
            QVERIFY(!node->text(QAccessible::Name).isEmpty());
            QAccessibleTableInterface* cells = node->tableInterface();
            QVERIFY(cells != nullptr);
            // The accessible table has to report the size of the real one, or a reader would leave
            // rows out or announce cells that do not exist.
            QCOMPARE(cells->rowCount(), table->rowCount());
            QCOMPARE(cells->columnCount(), table->columnCount());
            for (int row = 0; row < table->rowCount(); ++row) {
                QAccessibleInterface* cell = cells->cellAt(row, 1);
                QVERIFY(cell != nullptr);
                // Column 1 stands for the numeric cells: what is read out is the text on display.
                QCOMPARE(cell->text(QAccessible::Name), table->item(row, 1)->text());
            }
        }
        // The loop above does nothing for a table without rows, so this makes sure that the lanes
        // were really checked.
        QVERIFY(window.lanes()->rowCount() > 0);
    }

    void follows_the_skin() {
        MarketDesk m(sotp_port(), probe_port());
        // Done before the login, so the pictures are in the context's data folder by the time
        // apply_skin is called.
        install_shipped_skins(skin_folder(m.desk.context().data_folder));
        std::unique_ptr<MainFrame> frame(log_in(m.desk, "demo"));
        QVERIFY(frame != nullptr);
        frame->click(QStringLiteral("marketbtn"));
        QPointer<MarketDialog> window = market_window_of(m.desk, frame.get());
        QVERIFY(window != nullptr);
        QVERIFY(SkinBackground::of(window->control(QStringLiteral("bg"))) != nullptr);
        const QColor before = window->chart()->cargo_colour();
        bool recoloured = false;
        // Ends at the first skin that changes the bars' colour. One skin alone would not do, since
        // its colour may lead to the same bars as before.
        for (int number = 1; number <= 4 && !recoloured; ++number) {
            QVERIFY(frame->apply_skin(number));
            const SkinBackground* bg = SkinBackground::of(window->control(QStringLiteral("bg")));
            // Picture and colour are checked for each skin tried, also for one that leaves the
            // bars' colour as it was.
            QCOMPARE(bg->picture(), skin_picture_name(number));
            QCOMPARE(bg->colour(), QRgb(m.desk.context().skin.colour));
            recoloured = window->chart()->cargo_colour() != before;
        }
        // Some shipped skin has a colour of another hue, which the bars take.
        QVERIFY(recoloured);
    }

    void empty_state_without_counted_notices_data() {
        QTest::addColumn<bool>("with_market");
        QTest::newRow("no notices of the city") << true;
        QTest::newRow("no market file") << false;
    }
    void empty_state_without_counted_notices() {
        QFETCH(bool, with_market);
        std::unique_ptr<MarketDesk> m = std::make_unique<MarketDesk>(sotp_port(), probe_port());
        // Only the context's pointer is cleared; the service itself goes on existing inside m. The
        // window sees what it would see in a program without a market service.
        if (!with_market) m->desk.context().market = nullptr;
        // Built without a main window and without a login, so there is no followed city, and the
        // city has to be chosen by hand below.
        MarketDialog window(m->desk.context());
        window.show();
        window.show_city(QStringLiteral("拉萨"));
        QVERIFY(window.empty_shown());
        // isVisible is meaningful here because the window has been shown; in a hidden window it
        // would be false for any child.
        QVERIFY(!window.chart()->isVisible());
        auto* empty = qobject_cast<QLabel*>(window.control(QStringLiteral("emptytip")));
        QVERIFY(empty != nullptr && empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("还没有足够的数据"));
        // No followed city: no history pages are read.
        QCOMPARE(window.history_pages_requested(), 0);
        // Without counts the table has no rows at all, in contrast to the 24 rows, zeros included,
        // that it has as soon as there are notices.
        QCOMPARE(window.figures()->rowCount(), 0);
        QCOMPARE(window.lanes()->rowCount(), 0);
        // Switching to days must not bring the chart back while there is nothing to draw.
        window.click(QStringLiteral("daysbtn"));
        QVERIFY(window.empty_shown());
    }

    void opened_from_the_main_window_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("control");
        QTest::newRow("button") << "demo"
                                << "marketbtn";
        QTest::newRow("view menu") << "demo"
                                   << "menu_market";
        // Another account, whose main window uses a different layout, to check that the button
        // exists and works there too.
        QTest::newRow("button, 长沙 layout") << "changsha"
                                             << "marketbtn";
    }
    void opened_from_the_main_window() {
        QFETCH(QString, account);
        QFETCH(QString, control);
        MarketDesk m(sotp_port(), probe_port());
        std::unique_ptr<MainFrame> frame(log_in(m.desk, account.toUtf8().constData()));
        QVERIFY(frame != nullptr);
        // No market window is open after the login, so the one found below comes from the click.
        QVERIFY(market_window_of(m.desk, frame.get()) == nullptr);
        frame->click(control);
        QPointer<MarketDialog> window = market_window_of(m.desk, frame.get());
        QVERIFY(window != nullptr);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("行情分析"));
        QCOMPARE(window->parentWidget(), frame.get());
        // A second click raises the same window.
        frame->click(control);
        // The same pointer as before: the click did not build a second window that would replace
        // the first.
        QCOMPARE(market_window_of(m.desk, frame.get()), window.data());
        frame.reset();
        // The window is a child of the frame and goes with it; QPointer turns null when that
        // happens.
        QVERIFY(window == nullptr);
    }
};

}  // namespace kemo

// The test class is defined in this .cpp file with Q_OBJECT, so the moc output is included below
// it.
KEMO_TEST_MAIN(kemo::MarketWindowTest)
#include "market_window_test.moc"
