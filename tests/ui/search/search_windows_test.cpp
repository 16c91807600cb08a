// The search window's forms, the quick search of both layouts, the search scope, the
// search header and paging, and the city picker, driven through the windows against a
// reference server on ephemeral loopback ports.
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <set>

#include "db/followed_search_store.h"
#include "db/keyword_history_store.h"
#include "db/option_switches.h"
#include "dev_server.h"
#include "info_server.h"
#include "search_test_support.h"
#include "test_main.h"
#include "ui/list/message_list.h"
#include "ui/main/main_frame.h"
#include "ui/search/city_sel_dialog.h"
#include "ui/search/pick_list.h"
#include "ui/search/search_customer_dialog.h"
#include "ui/search/search_dialog.h"
#include "ui/widgets/plain_text.h"
#include "ui/widgets/rich_label.h"
#include "ui_test_support.h"
#include "window_test_base.h"

namespace kemo {

using namespace test;

namespace {

// One form of the search window: what the user does, and what follows.
struct FormCase {
    // Printed when a check of the case fails. It also steers the test: a name containing 全省 makes
    // the check build the expected city list from CCityList instead of taking from_city.
    const char* name;
    // The account logged in for the case. Its level decides the search scope, and the server's
    // search count is read per account.
    const char* account;
    // Index of the form's page, counted from 0. It is passed to open_search() and compared with
    // page() before the form is filled.
    int page;
    // Runs on the open window before the button is clicked. A QVERIFY that fails inside it returns
    // from the lambda, not from the test function.
    std::function<void(SearchDialog&)> fill;
    const char* button;
    // Compared as a whole with what the prompter recorded, so an empty list means that no message
    // may appear. A message does not imply a refusal: the five-city notice comes with a search
    // that is sent.
    QStringList messages;            // shown, in order
    // Chooses between two sets of checks. When false, the window must stay open and leave no
    // history row, no search list and no header text; when true, it must close and the server's
    // count must rise by one.
    bool sent;                       // a SearchMsg reached the server
    // Names joined by ",", turned into codes by codes_of() in the same order, so a different order
    // of cities fails the case. Empty for unsent searches, and for the 全省 case, whose list is
    // built during the check.
    std::string from_city;           // the city names whose codes FromCity carries
    // A filled first keyword arrives with "|公告" appended, as "钢材|木材" becomes "钢材|木材|公告". An empty
    // one stays empty, as the 全国 case shows.
    std::string keyword1, keyword2;  // as received (KeyWord1 with the client's suffix)
    // Holds the keywords without the suffix the server receives. If both its city and key1 are
    // empty, the row is not compared as a whole; its city alone is checked against the list of
    // names.
    SearchValues history;            // the newest history row when sent
};

// Shown while the search still goes out with the first five cities, so the case that expects it
// also has sent set to true.
const QString kFiveCities =
    QStringLiteral("出发城市最多搜索5个城市，多于5个城市的只能搜索前5个城市的信息");
// Expected for both causes it names: the over-long keyword cases of the form table, and the test
// that stops the client after login.
const QString kNotSent = QStringLiteral(
    "搜索未能发出：尚未连接到服务器，或搜索条件过长。请稍后再试，或减少城市和关键字。");
// One keyword of 2400 GBK bytes: more than a message may carry, so the session refuses to
// send it.
const QString kTooLong = QStringLiteral("钢材").repeated(600);

// Returns the text of a CRichLabel without its markup, so that tests need not repeat font
// settings. A label that is not found and one without text both give an empty string.
QString plain_label(MainFrame* frame, const char* name) {
    auto* label = frame->findChild<CRichLabel*>(QString::fromLatin1(name));
    return label != nullptr ? markup_to_plain_text(label->text()) : QString();
}

}  // namespace

// Tests that open a MainFrame build a Desk of their own, whose database, client and navigator
// serve that frame, and delete the frame before the Desk goes out of scope. Server counts can
// already hold earlier searches of an account, so they are compared with a value read beforehand
// instead of with fixed numbers.
class SearchWindowsTest : public WindowTestBase {
    Q_OBJECT

    std::optional<InfoServer::ReceivedSearch> received(const char* account) {
        // The server's record of the account's search, read directly from the reference server and
        // not through the client. It is empty until there is one, which searches_of() turns into
        // 0.
        return server_->info().received_search(account);
    }
    int searches_of(const char* account) {
        auto r = received(account);
        return r ? r->count : 0;
    }
    // The click goes through the main window's own button, then the navigator is asked for the
    // window registered as "search" under that frame. The result is null if no such window is open
    // or if it is of another type.
    SearchDialog* open_search(Desk& desk, MainFrame* frame, const char* button) {
        frame->click(QString::fromLatin1(button));
        return qobject_cast<SearchDialog*>(desk.context().navigator.open_window("search", frame));
    }

    // Scrolls `list` from top to bottom, waiting at each screen for its lines to load, and
    // collects their messages.
    void read_every_line(CMessageListUI* list, std::set<std::string>& seen) {
        // Read once, so the caller needs a result whose count has settled and a list that no
        // longer follows its newest rows; both callers see to this first.
        const int total = list->total();
        paint_once(*list);
        // One row less than a screen holds, so the last row of one screen is the first of the
        // next. With 10 visible rows the step is 9 and the tops are 0, 9, 18 and so on. The lower
        // bound of 1 keeps the loop moving when visible_count() is 0 or 1.
        const int step = std::max(1, list->visible_count() - 1);
        for (int top = 0; top < total; top += step) {
            // Scrolling and painting are the whole stimulus here: nothing asks for lines directly,
            // so the wait below succeeds only if the list loads what it is made to show.
            list->set_scroll_pos(top);
            paint_once(*list);
            // Keeps the final screen within the list. With 92 lines and a step of 9 the last top
            // is 90, and last becomes 92 instead of 99; without the limit, row 98 would map to
            // slot -7.
            const int last = std::min(total, top + step);
            QVERIFY2(wait_until([&] {
                         // The newest line is on top: display row i is slot total - 1 - i.
                         for (int i = top; i < last; ++i) {
                             // For 90 lines, display row 0 is slot 89 and row 89 is slot 0. A null
                             // row and a row without message text both count as not loaded yet, so
                             // the wait goes on.
                             CMessageElementUI* row = list->row_at(total - 1 - i);
                             if (row == nullptr || row->record.Message.empty()) return false;
                         }
                         return true;
                     }),
                     qPrintable(QStringLiteral("rows from %1").arg(top)));
            // Runs after the wait has found these rows filled, so row_at() can be dereferenced.
            // Lines with equal text collapse into one entry of the set, which is why the callers
            // publish numbered messages.
            for (int i = top; i < last; ++i)
                seen.insert(list->row_at(total - 1 - i)->record.Message);
        }
    }

  private slots:
    // Runs each case of the table in the same order: log in, open the page, fill the form, click,
    // compare the messages, then check either that nothing happened or that the server, the
    // history and the main window agree on the search.
    void every_form_sends_what_it_says() {
        // Values follow the field order of FormCase. The cases are grouped by form, page 0 to page
        // 2, with the scope cases of the restricted accounts at the end.
        const FormCase cases[] = {
            {"list: nothing collected",
             "demo",
             0,
             [](SearchDialog&) {},
             "search1btn",
             {QStringLiteral("请至少添加一个关键字")},
             false,
             "",
             "",
             "",
             {}},
            {"list: collected keywords",
             "demo",
             0,
             [](SearchDialog& d) {
                 // The space and the full-width semicolon both separate keywords, and the repeated
                 // 钢材 is dropped: three words typed give "钢材|木材". The start city is not typed; 杭州,
                 // the current city of this account, is used.
                 type_into(&d, "keywordedit", QStringLiteral("钢材 木材；钢材"));
                 d.click("addmykeybtn");
             },
             "search1btn",
             {},
             true,
             "杭州",
             "钢材|木材|公告",
             "",
             {0, "杭州", "钢材|木材", ""}},
            {"keywords: both empty",
             "demo",
             1,
             [](SearchDialog&) {},
             "search2_1btn",
             {QStringLiteral("请至少输入一个城市或关键字")},
             false,
             "",
             "",
             "",
             {}},
            {"keywords: bars and pluses",
             "demo",
             1,
             [](SearchDialog& d) {
                 // The first box accepts the full-width semicolon and the comma as separators and
                 // joins its words with "|".
                 type_into(&d, "key1_1edit", QStringLiteral("钢材；木材,煤"));
                 // The second box joins with "+" instead, so "现货 急" is received as "现货+急".
                 type_into(&d, "key1_2edit", QStringLiteral("现货 急"));
             },
             "search2_1btn",
             {},
             true,
             "杭州",
             "钢材|木材|煤|公告",
             "现货+急",
             {0, "杭州", "钢材|木材|煤", "现货+急"}},
            {"list: too long to send",
             "demo",
             0,
             [](SearchDialog& d) {
                 // The 1200 characters take two bytes each in GBK. Collecting such a keyword is
                 // accepted; the refusal comes when the search is to be sent.
                 type_into(&d, "keywordedit", kTooLong);
                 d.click("addmykeybtn");
             },
             "search1btn",
             {kNotSent},
             false,
             "",
             "",
             "",
             {}},
            {"keywords: too long to send",
             "demo",
             1,
             [](SearchDialog& d) { type_into(&d, "key1_1edit", kTooLong); },
             "search2_1btn",
             {kNotSent},
             false,
             "",
             "",
             "",
             {}},
            {"return trip: the chosen city, the current one as keyword",
             "demo",
             1,
             [](SearchDialog& d) {
                 // The province comes before the city because choose_text() finds just what the
                 // city drop-down offers at that moment.
                 QVERIFY(choose_text(&d, "key2_1", QStringLiteral("江苏")));
                 QVERIFY(choose_text(&d, "key2_2", QStringLiteral("南京")));
                 // In this form the typed words go to the second keyword and are joined with "|",
                 // not "+". The first keyword is taken by the current city, which makes 杭州 the
                 // destination of the return trip.
                 type_into(&d, "key2_3edit", QStringLiteral("钢材,木材"));
             },
             "search2_2btn",
             {},
             true,
             "南京",
             "杭州|公告",
             "钢材|木材",
             {0, "南京", "杭州", "钢材|木材"}},
            {"departures: 全国 is the only city entry",
             "demo",
             1,
             [](SearchDialog& d) {
                 // With no words typed both keywords are sent empty, without the "|公告" suffix. The
                 // history still records 全国 as the city, so its row is compared in full.
                 QVERIFY(choose_text(&d, "key3_1", QStringLiteral("全国")));
                 // The second drop-down must already have been refilled by the choice of 全国, with
                 // that entry current, since the case never chooses a city itself.
                 auto* city = d.findChild<QComboBox*>(QStringLiteral("key3_2"));
                 QCOMPARE(city->count(), 1);
                 QCOMPARE(city->currentText(), QStringLiteral("全国"));
             },
             "search2_3btn",
             {},
             true,
             "全国",
             "",
             "",
             {0, "全国", "", ""}},
            {"departures: 全省 is every city of the province",
             "demo",
             1,
             [](SearchDialog& d) {
                 // The cities of 海南 are not listed in the table: the check below reads them from
                 // CCityList and expects their codes in that order.
                 QVERIFY(choose_text(&d, "key3_1", QStringLiteral("海南")));
                 QVERIFY(choose_text(&d, "key3_2", QStringLiteral("全省")));
                 type_into(&d, "key3_3edit", QStringLiteral("水果"));
                 // An ASCII semicolon separates words as well, and this box joins with "+", giving
                 // "冷藏+急".
                 type_into(&d, "key3_4edit", QStringLiteral("冷藏;急"));
             },
             "search2_3btn",
             {},
             true,
             "",
             "水果|公告",
             "冷藏+急",
             {}},
            {"start and end: unknown start cities are skipped",
             "demo",
             2,
             [](SearchDialog& d) {
                 // XX has no place in the city list and is dropped without a message, because two
                 // known cities remain.
                 type_into(&d, "key4_1edit", QStringLiteral("上海；XX；南京"));
                 // End cities have no field of their own in the message. They travel as the first
                 // keyword, joined with "|", so "北京 天津" is received as "北京|天津|公告".
                 type_into(&d, "key4_2edit", QStringLiteral("北京 天津"));
             },
             "search3_1btn",
             {},
             true,
             "上海,南京",
             "北京|天津|公告",
             "",
             {0, "上海,南京", "北京|天津", ""}},
            {"start and end: the first five of seven",
             "demo",
             2,
             [](SearchDialog& d) {
                 // 镇江 and 扬州, the sixth and seventh names, are cut off. The user is told, and the
                 // search goes out with the other five; the history also holds those five and not
                 // the text as typed.
                 type_into(&d, "key4_1edit", QStringLiteral("上海,南京,苏州,无锡,常州,镇江,扬州"));
                 type_into(&d, "key4_2edit", QStringLiteral("广州"));
                 // The third box is the second keyword of this form and joins with "+".
                 type_into(&d, "key4_3edit", QStringLiteral("钢材 急"));
             },
             "search3_1btn",
             {kFiveCities},
             true,
             "上海,南京,苏州,无锡,常州",
             "广州|公告",
             "钢材+急",
             {0, "上海,南京,苏州,无锡,常州", "广州", "钢材+急"}},
            {"start and end: no start",
             "demo",
             2,
             [](SearchDialog& d) { type_into(&d, "key4_2edit", QStringLiteral("广州")); },
             "search3_1btn",
             {QStringLiteral("出发城市不能为空")},
             false,
             "",
             "",
             "",
             {}},
            {"start and end: no end",
             "demo",
             2,
             [](SearchDialog& d) { type_into(&d, "key4_1edit", QStringLiteral("上海")); },
             "search3_1btn",
             {QStringLiteral("到达城市不能为空")},
             false,
             "",
             "",
             "",
             {}},
            {"start and end: no known start",
             "demo",
             2,
             [](SearchDialog& d) {
                 // Both boxes are filled, so neither of the two "must not be empty" messages
                 // applies. With no known city left after XX and YY are dropped, the search is
                 // refused, unlike the case above that keeps two of three names.
                 type_into(&d, "key4_1edit", QStringLiteral("XX YY"));
                 type_into(&d, "key4_2edit", QStringLiteral("广州"));
             },
             "search3_1btn",
             {QStringLiteral("出发城市不符合条件，请选择或输入正确的出发城市")},
             false,
             "",
             "",
             "",
             {}},
            {"many cities: no start city",
             "demo",
             2,
             [](SearchDialog&) {},
             "search5btn",
             {QStringLiteral("请至少选择一个出发城市")},
             false,
             "",
             "",
             "",
             {}},
            {"many cities: starts, ends and a word",
             "demo",
             2,
             [](SearchDialog& d) {
                 // The city list shows the cities of the selected province, so 浙江 has to be
                 // selected before 宁波 can be found.
                 QVERIFY(select_text(&d, "prov5list", QStringLiteral("浙江")));
                 QVERIFY(select_text(&d, "city5list", QStringLiteral("宁波")));
                 d.click("selcity5btn");
                 QVERIFY(select_text(&d, "city5list", QStringLiteral("温州")));
                 d.click("selcity5btn");
                 // 温州 is still selected. The repeated click must not put it among the start cities
                 // twice, which would show as a third code in FromCity.
                 d.click("selcity5btn");  // once only
                 // The row is looked up by its text because activate() takes a row number; the
                 // case then does not depend on the order of the cities.
                 auto* cities = d.findChild<QListWidget*>(QStringLiteral("city5list"));
                 // Activating a city adds it to the ends, while the button above adds the selected
                 // one to the starts. 杭州 therefore turns up in the first keyword and not in
                 // FromCity.
                 d.activate("city5list", cities->row(cities->findItems(QStringLiteral("杭州"),
                                                                       Qt::MatchExactly)[0]));
                 // The word is appended after the end cities in the same keyword: "杭州|钢材".
                 type_into(&d, "keyword5edit", QStringLiteral("钢材"));
             },
             "search5btn",
             {},
             true,
             "宁波,温州",
             "杭州|钢材|公告",
             "",
             {0, "宁波,温州", "杭州|钢材", ""}},
            {"scope: a city-level user and another city",
             "shiji",
             1,
             [](SearchDialog& d) {
                 // The return trip form is used because it lets the user choose the start city.
                 // The scope rule applies to that city, and 苏州 lies outside the account's own.
                 QVERIFY(choose_text(&d, "key2_1", QStringLiteral("江苏")));
                 QVERIFY(choose_text(&d, "key2_2", QStringLiteral("苏州")));
             },
             "search2_2btn",
             {QStringLiteral("市级用户不能搜索本市以外的信息！")},
             false,
             "",
             "",
             "",
             {}},
            {"scope: a province-level user of 河北 and 北京",
             "sheng",
             2,
             [](SearchDialog& d) {
                 // 北京 and 天津 are accepted along with 保定, a city of 河北 itself, so the scope of this
                 // account reaches beyond its own province.
                 type_into(&d, "key4_1edit", QStringLiteral("北京,天津,保定"));
                 type_into(&d, "key4_2edit", QStringLiteral("上海"));
             },
             "search3_1btn",
             {},
             true,
             "北京,天津,保定",
             "上海|公告",
             "",
             {0, "北京,天津,保定", "上海", ""}},
            {"scope: a province-level user and another province",
             "sheng",
             2,
             [](SearchDialog& d) {
                 // One city outside the scope refuses the whole search. 保定 alone would be allowed,
                 // but 太原 is not skipped in the way an unknown name is.
                 type_into(&d, "key4_1edit", QStringLiteral("保定 太原"));
                 type_into(&d, "key4_2edit", QStringLiteral("上海"));
             },
             "search3_1btn",
             {QStringLiteral("省级用户不能搜索本省以外的信息！")},
             false,
             "",
             "",
             "",
             {}},
        };
        // A new Desk per case means a new database, so "history is empty" and "newest row" below
        // speak of this case alone.
        for (const FormCase& c : cases) {
            // The prompter outlives the cases; without clearing it, messages of the previous case
            // would be compared too.
            prompter_.shown.clear();
            Desk desk(sotp_port(), probe_port());
            QPointer<MainFrame> frame = log_in(desk, c.account);
            QVERIFY2(frame != nullptr, c.name);
            // Several cases use the same account on the same server, so the count keeps growing
            // from case to case and just the difference means something.
            const int before = searches_of(c.account);
            // The QPointer turns null when the window is destroyed, which is how the checks below
            // tell a closed search window from one that stayed open.
            QPointer<SearchDialog> dialog =
                qobject_cast<SearchDialog*>(desk.context().navigator.open_search(frame, c.page));
            QVERIFY2(dialog != nullptr, c.name);
            QCOMPARE(dialog->page(), c.page);
            c.fill(*dialog);
            // The messages are compared straight after this call, without waiting, so the form has
            // to report a problem during the click itself.
            dialog->click(QString::fromLatin1(c.button));
            QStringList shown;
            for (const Shown& s : prompter_.shown) shown << s.text;
            QVERIFY2(shown == c.messages,
                     qPrintable(QString::fromUtf8(c.name) + ": " + shown.join(QLatin1Char('/'))));
            if (!c.sent) {
                QVERIFY2(dialog != nullptr && dialog->isVisible(), c.name);  // stays open
                // Lets events run for a moment, so that a search sent by mistake has time to reach
                // the server before the count is compared.
                QTest::qWait(50);
                QCOMPARE(searches_of(c.account), before);
                QVERIFY2(history_rows(desk.db).empty(), c.name);
                // A refused search must not be kept as a search list either. This matters for the
                // first page, whose collected keywords are remembered once a search is sent.
                QVERIFY2(!KeywordHistoryStore::search_lists(desk.db).newest(), c.name);
                // The main window names no search.
                QVERIFY2(plain_label(frame, "txtsearchnotify").isEmpty(), c.name);
                QVERIFY2(frame->control("searchpanle")->isHidden(), c.name);
                // The frame uses the Desk, which is destroyed at the end of this iteration, so it
                // has to go before the continue.
                delete frame;
                continue;
            }
            QVERIFY2(wait_until([&] { return dialog == nullptr; }), c.name);  // closed
            // The message travels over the connection and the count changes some time after the
            // click, hence the wait.
            QVERIFY2(wait_until([&] { return searches_of(c.account) == before + 1; }), c.name);
            // The count has just risen, so the account has a record and the optional can be
            // dereferenced.
            const auto got = *received(c.account);
            std::string from = c.from_city;
            // Matches the one case whose start is a whole province.
            if (std::string_view(c.name).find("全省") != std::string_view::npos) {
                std::vector<std::string> names;
                CCityList().get_cities("海南", names);
                // Builds the same comma-joined form that from_city has in the other cases; the
                // comma is left out before the first name, so codes_of() gets no empty entry.
                for (const auto& n : names) from += (from.empty() ? "" : ",") + n;
            }
            QCOMPARE(got.from_city, codes_of(from));
            QCOMPARE(got.key1, c.keyword1);
            QCOMPARE(got.key2, c.keyword2);
            // No form in the table offers a type here, so 0 is expected throughout.
            QCOMPARE(got.type, 0);
            const auto rows = history_rows(desk.db);
            QVERIFY2(!rows.empty(), c.name);
            // The 全省 case leaves its history value empty and takes the other branch. The 全国 case
            // has no keyword but does have a city, so it is compared in full.
            if (!c.history.city.empty() || !c.history.key1.empty()) {
                QVERIFY2(rows.front() == c.history, c.name);
            } else {
                QCOMPARE(rows.front().city, from);
            }
            // The main window was told: its header describes the search.
            QVERIFY2(
                wait_until([&] {
                    // The start of the text is enough here; the exact wording is checked by the
                    // quick search test.
                    return plain_label(frame, "txtsearchnotify").startsWith(QStringLiteral("在["));
                }),
                c.name);
            delete frame;
        }
    }

    // Opens the search window three times on one Desk. The typed keywords and the search lists
    // pass from one window to the next through the database, and the test ends by clearing one of
    // the two histories.
    void remembered_keywords_and_search_lists() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        auto* dialog = qobject_cast<SearchDialog*>(desk.context().navigator.open_search(frame, 1));
        type_into(dialog, "key1_1edit", QStringLiteral("钢材；木材"));
        type_into(dialog, "key1_2edit", QStringLiteral("急"));
        dialog->click("search2_1btn");
        // Each box is remembered as typed, separators included, and not word by word. The second
        // box ends up newer than the first.
        QCOMPARE(KeywordHistoryStore::typed_keywords(desk.db).newest_first(),
                 (std::vector<std::string>{"急", "钢材；木材"}));
        // The navigator gives null for "search" once the window is gone. Each reopening waits for
        // that, so that it gets a new window filled from the stores and not the one that is
        // closing.
        auto closed = [&] {
            return wait_until(
                [&] { return desk.context().navigator.open_window("search", frame) == nullptr; });
        };
        // The first page's list search is kept as a search list and comes back next time.
        QVERIFY(closed());
        dialog = qobject_cast<SearchDialog*>(desk.context().navigator.open_search(frame, 0));
        // This drop-down belongs to another page than the one opened; the controls of the pages
        // exist together, so it can be found and read anyway.
        auto* history = dialog->findChild<QComboBox*>(QStringLiteral("key1_1"));
        QCOMPARE(history->itemText(0), QStringLiteral("急"));
        // The clearing command sits behind the remembered entries, so its index is count() - 1 and
        // moves as the history grows.
        QCOMPARE(history->itemText(history->count() - 1), QStringLiteral("清除历史记录..."));
        // The full-width comma separates too: two keywords are collected, stored as "煤|焦炭" and
        // shown later in the drop-down as "煤,焦炭".
        type_into(dialog, "historykwedit", QStringLiteral("煤，焦炭"));
        dialog->click("addhistorykwbtn");
        dialog->click("search1btn");
        // Read directly after the click, so the list must be stored by then and not when the
        // window is destroyed.
        QCOMPARE(KeywordHistoryStore::search_lists(desk.db).newest(),
                 std::optional<std::string>("煤|焦炭"));
        QVERIFY(closed());
        dialog = qobject_cast<SearchDialog*>(desk.context().navigator.open_search(frame, 0));
        QCOMPARE(entries_of(dialog, "keywordlist"),
                 (QStringList{QStringLiteral("煤"), QStringLiteral("焦炭")}));
        auto* lists = dialog->findChild<QComboBox*>(QStringLiteral("historykwcmb"));
        QCOMPARE(lists->itemText(0), QStringLiteral("煤,焦炭"));
        // Clearing a history asks first, then empties every typed-keyword box.
        prompter_.shown.clear();
        // Looked up again because the earlier pointer belonged to a window that has since been
        // closed.
        history = dialog->findChild<QComboBox*>(QStringLiteral("key1_1"));
        // The shared prompter agrees to the question, as the emptied history shows; the next test
        // covers the refusal.
        dialog->choose(QStringLiteral("key1_1"), history->count() - 1);
        QCOMPARE(prompter_.shown.size(), std::size_t(1));
        QVERIFY(KeywordHistoryStore::typed_keywords(desk.db).newest_first().empty());
        // key3_3 sits in a different form but shows the same history, so it has to be refreshed as
        // well and is left with a single entry.
        QCOMPARE(dialog->findChild<QComboBox*>(QStringLiteral("key3_3"))->count(), 1);
        // The remembered list and one further entry are still there.
        QCOMPARE(lists->count(), 2);  // the search lists are another history
        delete frame;
    }

    // The counterpart of the clearing above: the same choice is made, the question is answered
    // with no, and the remembered keyword must survive.
    void clearing_a_history_can_be_declined() {
        // Answers no to questions and swallows messages. It is a local object, so it may be the
        // current prompter just while this function runs.
        struct Declining : Prompter {
            bool ask_yes_no(QWidget*, const QString&, const QString&) override { return false; }
            void show_message(QWidget*, const QString&, const QString&) override {}
        } declining;
        Desk desk(sotp_port(), probe_port());
        // Stored before the window is opened, so the drop-down has one keyword at index 0 and the
        // clearing command at index 1.
        KeywordHistoryStore::typed_keywords(desk.db).remember("钢材");
        QPointer<MainFrame> frame = log_in(desk, "demo");
        auto* dialog = qobject_cast<SearchDialog*>(desk.context().navigator.open_search(frame, 1));
        set_prompter(&declining);
        dialog->choose(QStringLiteral("key1_1"), 1);  // "钢材", then "清除历史记录..."
        // Put back at once, before the checks, so that no return from this function leaves the
        // program pointing at the destroyed local prompter.
        set_prompter(&prompter_);
        QCOMPARE(KeywordHistoryStore::typed_keywords(desk.db).newest_first().size(),
                 std::size_t(1));
        delete frame;
    }

    // Tries four ways to start a search without a connection: the search window, the saved-search
    // editor, the followed search and the quick search. Each must show the same message, and none
    // may leave a trace in the history or the header.
    void searches_not_sent_say_so_and_leave_no_trace() {
        Desk desk(sotp_port(), probe_port());
        // Gives "mysearchbtn" a search to run; it is stored before login, while the database is
        // already open.
        FollowedSearchStore(desk.db).follow({0, "杭州", "钢材", ""});
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        // Stopped after the login, because the main window is needed for the rest of the test.
        desk.client->stop();  // no connection: nothing can be sent
        // The search window keeps its form.
        QPointer<SearchDialog> dialog =
            qobject_cast<SearchDialog*>(desk.context().navigator.open_search(frame, 1));
        type_into(dialog, "key1_1edit", QStringLiteral("钢材"));
        dialog->click("search2_1btn");
        QCOMPARE(prompter_.shown.back().text, kNotSent);
        // Gives a window that wrongly decided to close the time to do so before it is checked.
        QTest::qWait(50);
        QVERIFY(dialog != nullptr && dialog->isVisible());
        dialog->close();
        // So does the saved-search editor, which keeps its cities for another try only.
        frame->click("menu_csearch");
        QPointer<SearchCustomerDialog> editor = qobject_cast<SearchCustomerDialog*>(
            desk.context().navigator.open_window("searchcustomer", frame));
        QVERIFY(editor != nullptr);
        QVERIFY(select_text(editor, "provlist", QStringLiteral("江苏")));
        // Selecting the province has filled the city list; activating its first row collects that
        // city, so the editor has something to search for.
        editor->activate(QStringLiteral("citylist"), 0);
        // Cleared before each further attempt, so that a size of 1 proves that exactly one message
        // was shown.
        prompter_.shown.clear();
        editor->click("searchbtn");
        QCOMPARE(prompter_.shown.size(), std::size_t(1));
        QCOMPARE(prompter_.shown.back().text, kNotSent);
        QTest::qWait(50);
        QVERIFY(editor != nullptr && editor->isVisible());
        // The saved cities are written to this option when a search succeeds, not when it was
        // merely tried; the form alone keeps them here.
        QCOMPARE(OptionSwitches(desk.db).customer_search(), std::string());
        editor->close();
        // The followed search, run from the main window.
        prompter_.shown.clear();
        frame->click("mysearchbtn");
        QCOMPARE(prompter_.shown.size(), std::size_t(1));
        QCOMPARE(prompter_.shown.back().text, kNotSent);
        QTest::qWait(50);
        // And the quick search of the header.
        prompter_.shown.clear();
        type_into(frame, "stsearchedt", QStringLiteral("钢材"));
        frame->click("stsearchbtn");
        QCOMPARE(prompter_.shown.size(), std::size_t(1));
        QCOMPARE(prompter_.shown.back().text, kNotSent);
        // None of them is in the history or named in the search header.
        QVERIFY(history_rows(desk.db).empty());
        QVERIFY(plain_label(frame, "txtsearchnotify").isEmpty());
        QVERIFY(frame->control("searchpanle")->isHidden());
        delete frame;
    }

    // Checks which page an opening button leads to, and how a switched-off page and the account
    // change that choice.
    void pages_offered_and_opened() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        // "searchbtn" opens the first page, "moresearchbtn" the third.
        SearchDialog* dialog = open_search(desk, frame, "searchbtn");
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->page(), 0);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("搜索"));
        // The start texts name the current city.
        auto* line = dialog->findChild<CRichLabel*>(QStringLiteral("txtusercity1"));
        // Compared with its markup, so font, size and the space before the text all count.
        QCOMPARE(line->text(), QStringLiteral("{f 微软雅黑 13} 从【杭州】出发{/f}"));
        QCOMPARE(dialog->findChild<QComboBox*>(QStringLiteral("key2_2"))->currentText(),
                 QStringLiteral("杭州"));
        // The window is closed and its end awaited before the next button is tried; otherwise the
        // lookup could return the old window with its old page.
        dialog->close();
        QVERIFY(wait_until(
            [&] { return desk.context().navigator.open_window("search", frame) == nullptr; }));
        // "更多" and the menu's "高级搜索..." open the same form.
        for (const char* opener : {"moresearchbtn", "menu_find_search2"}) {
            dialog = open_search(desk, frame, opener);
            QVERIFY2(dialog != nullptr, opener);
            QCOMPARE(dialog->page(), 2);
            dialog->close();
            QVERIFY(wait_until(
                [&] { return desk.context().navigator.open_window("search", frame) == nullptr; }));
        }
        // Pages switched off are not offered.
        OptionSwitches(desk.db).set_adding_row(setting2::kShowSearch1, false);
        dialog = open_search(desk, frame, "searchbtn");
        QVERIFY(dialog->findChild<QRadioButton*>(QStringLiteral("search1opt"))->isHidden());
        QCOMPARE(dialog->page(), 1);
        delete frame;
        // 扬州 accounts open the third page.
        Desk yz(sotp_port(), probe_port());
        QPointer<MainFrame> yz_frame = log_in(yz, "yangzhou");
        QCOMPARE(open_search(yz, yz_frame, "searchbtn")->page(), 2);
        delete yz_frame;
    }

    // Follows the quick search through its limits: empty input, the five-second pause with a clock
    // set by hand, and the start city taken over from an earlier search.
    void quick_search_of_the_main_layout() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        // Stands in for the clock, in milliseconds. The frame reads it by reference, so the test
        // moves time forward by adding to it and needs no real waiting.
        std::uint32_t tick = 100000;
        frame->set_tick_source([&] { return tick; });
        auto* edit = frame->findChild<QLineEdit*>(QStringLiteral("stsearchedt"));
        QVERIFY(edit != nullptr);
        // Nothing is typed yet. This refusal must not start the five-second pause: the next click
        // comes at the same tick and is expected to go through.
        frame->click("stsearchbtn");
        QCOMPARE(prompter_.shown.back().caption, QStringLiteral("搜索提示"));
        QCOMPARE(prompter_.shown.back().text, QStringLiteral("亲，您还没有输入搜索内容哦。"));
        const int before = searches_of("demo");
        // The double space and the one at the end must not produce empty keywords. The search
        // carries two words, and the box is rewritten afterwards as "钢材 木材".
        edit->setText(QStringLiteral("钢材  木材 "));
        frame->click("stsearchbtn");
        QVERIFY(wait_until([&] { return searches_of("demo") == before + 1; }));
        QCOMPARE(received("demo")->key1, std::string("钢材|木材|公告"));
        QCOMPARE(received("demo")->from_city, std::string());  // nationwide before any search
        QCOMPARE(history_rows(desk.db).front(), (SearchValues{0, "", "钢材|木材", ""}));
        QVERIFY(frame->control("searchpanle")->isVisible());
        // The empty city is shown as 全国, followed by the current city. The empty brackets at the
        // end stand for the second keyword, which a quick search does not set.
        QCOMPARE(plain_label(frame, "txtsearchnotify"),
                 QStringLiteral("在[全国]-[杭州]中搜索即时信息[钢材|木材]+[]"));
        // The list is given the suffix word as a keyword too, while the header and the history
        // leave it out.
        QCOMPARE(frame->search()->get_keywords(),
                 (std::vector<std::string>{"钢材", "木材", "公告"}));
        QCOMPARE(edit->text(), QStringLiteral("钢材 木材"));
        // Within five seconds: refused, and the time is not restarted.
        tick += 4999;
        prompter_.shown.clear();
        frame->click("stsearchbtn");
        QCOMPARE(prompter_.shown.size(), std::size_t(1));
        QCOMPARE(prompter_.shown[0].text, QStringLiteral("亲，请不要频繁按搜索哦，太费鼠标了。"));
        // Now exactly 5000 ms have passed, which is enough. Had the refused click restarted the
        // pause, just 1 ms would have gone by and this search would be refused.
        tick += 1;
        edit->setText(QStringLiteral("煤"));
        frame->click("stsearchbtn");
        QVERIFY(wait_until([&] { return searches_of("demo") == before + 2; }));
        QCOMPARE(received("demo")->key1, std::string("煤|公告"));
        // The quick search keeps the city of the previous search.
        auto* dialog = qobject_cast<SearchDialog*>(desk.context().navigator.open_search(frame, 2));
        type_into(dialog, "key4_1edit", QStringLiteral("广州"));
        type_into(dialog, "key4_2edit", QStringLiteral("杭州"));
        dialog->click("search3_1btn");
        QVERIFY(wait_until([&] { return searches_of("demo") == before + 3; }));
        // Moves from 105000 to 110000, five seconds after the last quick search.
        tick += 5000;
        edit->setText(QStringLiteral("木材"));
        frame->click("stsearchbtn");
        QVERIFY(wait_until([&] { return searches_of("demo") == before + 4; }));
        QCOMPARE(received("demo")->from_city, codes_of("广州"));
        // With a city taken over, the header names that one place and drops the second pair of
        // brackets seen in the nationwide search.
        QCOMPARE(plain_label(frame, "txtsearchnotify"),
                 QStringLiteral("在[广州]中搜索即时信息[木材]+[]"));
        delete frame;
    }

    // The other layout has its own edit, button and texts, and takes the start city from a
    // drop-down instead of from the previous search.
    void quick_search_of_the_alternate_layout() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "changsha");
        QVERIFY(frame != nullptr && frame->is_alternate());
        std::uint32_t tick = 100000;
        frame->set_tick_source([&] { return tick; });
        frame->click("fastsearchbtn");
        QCOMPARE(prompter_.shown.back().text, QStringLiteral("请输入搜索内容。"));
        const int before = searches_of("changsha");
        frame->findChild<QLineEdit*>(QStringLiteral("searchedit"))
            ->setText(QStringLiteral("钢材 煤"));
        auto* cities = frame->findChild<QComboBox*>(QStringLiteral("citycmb"));
        // Read from the window instead of being written out, so the test holds for whichever city
        // is preselected.
        const QString city = cities->currentText();
        QVERIFY(!city.isEmpty());
        frame->click("fastsearchbtn");
        QVERIFY(wait_until([&] { return searches_of("changsha") == before + 1; }));
        QCOMPARE(received("changsha")->from_city, codes_of(city.toStdString()));
        QCOMPARE(received("changsha")->key1, std::string("钢材|煤|公告"));
        QVERIFY(plain_label(frame, "txtmsgnotify").contains(QStringLiteral("[钢材|煤]")));
        // One second later is still too soon, and the refusal has the wording of this layout.
        tick += 1000;
        frame->click("fastsearchbtn");
        QCOMPARE(prompter_.shown.back().text, QStringLiteral("请不要频繁按搜索哦，太费鼠标了。"));
        delete frame;
    }

    // Publishes more lines than arrive at once, then scrolls through the result and counts the
    // published texts to prove that no page was lost.
    void paging_of_a_ninety_line_result() {
        for (int i = 0; i < 90; ++i) {
            QCOMPARE(admin("/admin/publish", {{"account", ""},
                                              {"city", "杭州"},
                                              {"type", "1"},
                                              {"message", "分页测试第" + std::to_string(i) + "条"},
                                              {"phone", "13800000000"}}),
                     200);
        }
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        frame->findChild<QLineEdit*>(QStringLiteral("stsearchedt"))
            ->setText(QStringLiteral("分页测试"));
        frame->click("stsearchbtn");
        CMessageListUI* list = frame->search();
        // At least 90, because the test does not rule out further matching lines. The list's own
        // total is then compared with the counter for equality.
        QVERIFY(wait_until([&] { return frame->search_count() >= 90; }));
        const int total = list->total();
        QCOMPARE(total, frame->search_count());
        QCOMPARE(frame->findChild<CRichLabel*>(QStringLiteral("txtsearchcounter"))->text(),
                 QStringLiteral("{f 微软雅黑 13} 共%1条信息{/f}").arg(total));
        // Scrolling through the list fetches every page (SearchPageMsg) as it comes into view;
        // the list stops following its newest rows first.
        frame->click("searchscrollbtn");
        QVERIFY(!list->follow());
        std::set<std::string> seen;
        read_every_line(list, seen);
        int published = 0;
        for (int i = 0; i < 90; ++i) {
            published += seen.count("分页测试第" + std::to_string(i) + "条") != 0;
        }
        QCOMPARE(published, 90);
        delete frame;
    }

    // The same check for the layout where the result appears in the master list: pages asked for
    // while scrolling there must belong to the search.
    void paging_of_a_search_in_the_alternate_layout() {
        for (int i = 0; i < 70; ++i) {
            QCOMPARE(admin("/admin/publish", {{"account", ""},
                                              {"city", "长沙"},
                                              {"type", "1"},
                                              {"message", "长沙翻页第" + std::to_string(i) + "条"},
                                              {"phone", "13800000000"}}),
                     200);
        }
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "changsha");
        QVERIFY(frame != nullptr && frame->is_alternate());
        auto* cities = frame->findChild<QComboBox*>(QStringLiteral("citycmb"));
        // The lines are published for 长沙 and the quick search uses the city chosen here, so
        // another preselection would find none of them.
        QCOMPARE(cities->currentText(), QStringLiteral("长沙"));
        frame->findChild<QLineEdit*>(QStringLiteral("searchedit"))
            ->setText(QStringLiteral("长沙翻页"));
        frame->click("fastsearchbtn");
        // "Master" shows the result, and asks for the pages after the first as the search's.
        CMessageListUI* list = frame->master();
        QVERIFY(wait_until([&] { return frame->search_count() >= 70; }));
        QCOMPARE(list->total(), frame->search_count());
        // Switched off directly on the list, whereas the main layout test uses its button. It has
        // to happen before the list is scrolled from the top.
        list->set_follow(false);
        std::set<std::string> seen;
        read_every_line(list, seen);
        int published = 0;
        for (int i = 0; i < 70; ++i)
            published += seen.count("长沙翻页第" + std::to_string(i) + "条");
        QCOMPARE(published, 70);
        delete frame;
    }

    // Walks one picker through its rules for adding and removing names, then reopens it to check
    // what each way of closing does to the box it was opened for.
    void city_picker_collects_names() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        auto* search = qobject_cast<SearchDialog*>(desk.context().navigator.open_search(frame, 1));
        // Old text that must be replaced, not extended, when the picker hands over its names.
        type_into(search, "key1_1edit", QStringLiteral("旧的"));
        search->click("cityselbtn");
        // The picker is registered under the search window, not under the main window, so it is
        // looked up with that as its parent.
        auto* picker =
            qobject_cast<CitySelDialog*>(desk.context().navigator.open_window("citysel", search));
        QVERIFY(picker != nullptr);
        QCOMPARE(picker->windowTitle(), QStringLiteral("高级搜索城市选择"));
        QVERIFY(select_text(picker, "provlist", QStringLiteral("北京")));
        // No city is selected, so the province itself is added.
        picker->click("addbtn");
        QVERIFY(select_text(picker, "provlist", QStringLiteral("天津")));
        picker->click("addbtn");
        picker->click("addbtn");  // once only
        QVERIFY(select_text(picker, "provlist", QStringLiteral("辽宁")));
        // A selected city takes precedence over its province: 朝阳 is collected, not 辽宁.
        QVERIFY(select_text(picker, "citylist", QStringLiteral("朝阳")));
        picker->click("addbtn");
        QCOMPARE(
            entries_of(picker, "keywordlist"),
            (QStringList{QStringLiteral("北京"), QStringLiteral("天津"), QStringLiteral("朝阳")}));
        // A town selected counts before its city and province.
        QVERIFY(select_text(picker, "provlist", QStringLiteral("浙江")));
        QVERIFY(select_text(picker, "citylist", QStringLiteral("杭州")));
        // Towns are read from the list instead of being named, so the test needs no more than one
        // town to exist for 杭州.
        const QStringList towns = entries_of(picker, "townlist");
        QVERIFY(!towns.isEmpty());
        QVERIFY(select_text(picker, "townlist", towns.front()));
        picker->click("addbtn");
        QCOMPARE(entries_of(picker, "keywordlist").back(), towns.front());
        // Another province empties the towns: "添  加" then takes the province.
        QVERIFY(select_text(picker, "provlist", QStringLiteral("上海")));
        QVERIFY(entries_of(picker, "townlist").isEmpty());
        picker->click("addbtn");
        QCOMPARE(entries_of(picker, "keywordlist").back(), QStringLiteral("上海"));
        // 吉林: its cities, then four more without towns.
        QVERIFY(select_text(picker, "provlist", QStringLiteral("吉林")));
        const QStringList jilin = entries_of(picker, "citylist");
        // mid() from size - 4 gives the last four entries, so their order and their place behind
        // the province's own cities are both checked.
        QCOMPARE(jilin.mid(jilin.size() - 4),
                 (QStringList{QStringLiteral("舒兰"), QStringLiteral("桦甸"),
                              QStringLiteral("蛟河"), QStringLiteral("磐石")}));
        std::vector<std::string> own;
        CCityList().get_cities("吉林", own);
        // The cast gives both sides the same type, which QCOMPARE needs. The difference of 4 shows
        // that none of the extra names was already among the cities.
        QCOMPARE(jilin.size(), qsizetype(own.size() + 4));
        QVERIFY(select_text(picker, "citylist", QStringLiteral("舒兰")));
        QVERIFY(entries_of(picker, "townlist").isEmpty());
        // "市全加" twice adds each city once.
        picker->click("clearbtn");
        // Clicked twice: the second click must find each name present already, so the collected
        // list equals the city list in content and order.
        picker->click("addallcitybtn");
        picker->click("addallcitybtn");
        QCOMPARE(entries_of(picker, "keywordlist"), jilin);
        // The town level switched off: towns are neither double-clicked nor added.
        picker->click("clearbtn");
        QVERIFY(select_text(picker, "citylist", QStringLiteral("长春")));
        // Switched off with 长春 selected, so its towns could otherwise be taken. The two attempts
        // below must collect nothing, and the add button then falls back to the city.
        picker->set_town_enabled(false);
        picker->activate(QStringLiteral("townlist"), 0);
        picker->click("addalltownbtn");
        QVERIFY(entries_of(picker, "keywordlist").isEmpty());
        picker->click("addbtn");
        QCOMPARE(entries_of(picker, "keywordlist"), QStringList{QStringLiteral("长春")});
        // A double-click on a collected name removes it; "生  成" hands back the rest.
        picker->activate(QStringLiteral("citylist"), 1);
        picker->activate(QStringLiteral("keywordlist"), 0);
        QCOMPARE(entries_of(picker, "keywordlist").size(), 1);
        const QString kept = entries_of(picker, "keywordlist").front();
        picker->click("createbtn");
        QVERIFY(wait_until(
            [&] { return desk.context().navigator.open_window("citysel", search) == nullptr; }));
        QCOMPARE(search->findChild<QLineEdit*>(QStringLiteral("key1_1edit"))->text(), kept);
        // Closed any other way, the picker hands nothing back: the box keeps its text.
        const std::pair<const char*, std::function<void(CitySelDialog*)>> closings[] = {
            {"its close button", [](CitySelDialog* p) { p->click("closebtn"); }},
            {"Escape", [](CitySelDialog* p) { QTest::keyClick(p, Qt::Key_Escape); }},
            {"the title bar", [](CitySelDialog* p) { p->close(); }},
        };
        // 北京 is collected before each closing, so a picker that handed its names back by mistake
        // would change the box visibly.
        for (const auto& [way, close_picker] : closings) {
            search->click("cityselbtn");
            picker = qobject_cast<CitySelDialog*>(
                desk.context().navigator.open_window("citysel", search));
            QVERIFY2(picker != nullptr, way);
            QVERIFY(select_text(picker, "provlist", QStringLiteral("北京")));
            picker->click("addbtn");
            close_picker(picker);
            QVERIFY2(wait_until([&] {
                         return desk.context().navigator.open_window("citysel", search) == nullptr;
                     }),
                     way);
            // Leaves time for a late hand-over after the picker has gone, so that the comparison
            // does not run too early.
            QTest::qWait(20);
            QCOMPARE(search->findChild<QLineEdit*>(QStringLiteral("key1_1edit"))->text(), kept);
        }
        // "生  成" with nothing collected empties it.
        search->click("cityselbtn");
        picker =
            qobject_cast<CitySelDialog*>(desk.context().navigator.open_window("citysel", search));
        // Confirming an empty selection is a result of its own: it clears the box, whereas closing
        // the picker leaves it alone.
        picker->click("createbtn");
        QVERIFY(wait_until(
            [&] { return desk.context().navigator.open_window("citysel", search) == nullptr; }));
        QCOMPARE(search->findChild<QLineEdit*>(QStringLiteral("key1_1edit"))->text(), QString());
        delete frame;
    }

    // Checks the comparison behind "once only" in the lists: A to Z are equal to a to z, other
    // characters must match exactly.
    void names_compare_folding_ascii_letters_only() {
        QVERIFY(same_ignoring_ascii_case(QStringLiteral("Abc北京"), QStringLiteral("aBC北京")));
        // A general case-insensitive comparison of Qt strings would treat these two as equal; here
        // they must differ.
        QVERIFY(!same_ignoring_ascii_case(QStringLiteral("Äbc"), QStringLiteral("äbc")));
        // A common beginning is not enough; the lengths have to agree.
        QVERIFY(!same_ignoring_ascii_case(QStringLiteral("ab"), QStringLiteral("abc")));
        QListWidget list;
        QVERIFY(add_unique(&list, QStringLiteral("XiAn")));
        // Returns false and leaves the list as it is, because the name differs from the first
        // entry in ASCII case alone.
        QVERIFY(!add_unique(&list, QStringLiteral("xian")));
        QVERIFY(add_unique(&list, QStringLiteral("西安")));
        QCOMPARE(list.count(), 2);
    }
};

}  // namespace kemo

// The test class with its Q_OBJECT macro is defined in a .cpp file, so the code moc generates for
// it has to be included at the end, after the class definition.
KEMO_TEST_MAIN(kemo::SearchWindowsTest)
#include "search_windows_test.moc"
