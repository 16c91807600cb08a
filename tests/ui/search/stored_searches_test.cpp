// The stored searches of the main window: the followed search, the saved-search editor and
// manager, the history with its menus and manager, and the desktop alerts of live matches
// (with a stand-in notification service on a private bus).
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "db/followed_search_store.h"
#include "db/option_switches.h"
#include "db/saved_search_store.h"
#include "dev_server.h"
#include "info_server.h"
#include "search_test_support.h"
#include "test_main.h"
#include "ui/main/main_frame.h"
#include "ui/main/main_frame_hn.h"
#include "ui/search/live_alerts.h"
#include "ui/search/search_customer_dialog.h"
#include "ui/search/search_dialog.h"
#include "ui/search/search_history_mgr_dialog.h"
#include "ui/search/search_mgr_dialog.h"
#include "ui/settings/setting_dialog.h"
#include "window_test_base.h"

namespace kemo {

using namespace test;

// The desktop's notification service as the program sees it: records each notification
// and answers with its id.
class StandInNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    struct Note {
        QString summary, body;
    };
    // Notes are kept in order of arrival. A call reaches this object through the event loop, so
    // the test waits on the size of this list instead of reading it straight after publishing.
    std::vector<Note> notes;
  public slots:
    // The parameter types form the D-Bus signature of the standard Notify call (string, uint,
    // three strings, string list, variant map, int, returning uint). Changing one of them would
    // make the exported slot stop matching the incoming call.
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int) {
        notes.push_back({summary, body});
        // The id is fixed, whichever notification is shown. The ActionInvoked signal sent later in
        // the desktop test has to carry the same 7 to count as a click on one of these.
        return 7;
    }
};

namespace {

// Collects column 1 of the rows from top to bottom, so that one comparison checks both the
// contents and the order of a manager's list.
QStringList conditions(QTreeWidget* list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(1);
    return out;
}

// Finds the nth action with this object name, counting from 0. The count goes down only on a
// matching name, because && skips nth-- otherwise, so separators and other entries do not shift
// it. Returns null when there are fewer matches, and most callers use the result directly.
QAction* action_named(QMenu* menu, const char* name, int nth = 0) {
    for (QAction* a : menu->actions()) {
        if (a->objectName() == QLatin1String(name) && nth-- == 0) return a;
    }
    return nullptr;
}

}  // namespace

// Each test builds its own Desk and reads that desk's database through the same stores the windows
// use. Searches are counted at the server per account, so tests take a reading first and compare
// differences, which keeps them independent of searches received earlier.
class StoredSearchesTest : public WindowTestBase {
    Q_OBJECT

    int searches_of(const char* account) {
        // An account that has not searched yet has no record and counts as 0, so a first reading
        // can be taken before any search.
        auto r = server_->info().received_search(account);
        return r ? r->count : 0;
    }

  private slots:
    void followed_search_runs_and_moves_to_the_newest() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        // Nothing is followed in this desk yet, so the button can only tell the user so.
        frame->click("mysearchbtn");
        QCOMPARE(prompter_.shown.back().text, QStringLiteral("您当前还没有设置我的关注信息"));
        // Saved from the search window, which stays open and says nothing.
        auto* dialog = qobject_cast<SearchDialog*>(desk.context().navigator.open_search(frame, 0));
        type_into(dialog, "keywordedit", QStringLiteral("钢材 木材"));
        dialog->click("addmykeybtn");
        // Emptied here so that the check after saving speaks of that click alone and not of the
        // earlier prompt.
        prompter_.shown.clear();
        dialog->click("savemysearch1btn");
        QVERIFY(prompter_.shown.empty());
        QVERIFY(dialog->isVisible());
        // The fields are type, city, first keywords and second keywords. The test typed no city,
        // so 杭州 is what the dialog had preset, and the space between the two words has become "|".
        QCOMPARE(FollowedSearchStore(desk.db).followed(),
                 std::optional<SearchValues>(SearchValues{0, "杭州", "钢材|木材", ""}));
        dialog->close();
        const int before = searches_of("demo");
        // A different search is made the newest entry, so the followed one has to be put in front
        // of it for the last check to hold.
        SearchHistoryStore(desk.db).record({0, "上海", "煤", ""});
        // The button and the menu entry each run the followed search, which accounts for the two
        // searches awaited below.
        frame->click("mysearchbtn");
        frame->click("menu_mysearch");
        QVERIFY(wait_until([&] { return searches_of("demo") == before + 2; }));
        // The text sent has "|公告" behind the keywords, while the history row checked below keeps
        // them without it.
        QCOMPARE(server_->info().received_search("demo")->key1, std::string("钢材|木材|公告"));
        const auto rows = history_rows(desk.db);
        QCOMPARE(rows.size(), std::size_t(2));  // run twice, kept once, the newest
        QCOMPARE(rows.front(), (SearchValues{0, "杭州", "钢材|木材", ""}));
        // The window is deleted while the desk it was logged in on still exists; the locals are
        // destroyed only after this line.
        delete frame;
    }

    void the_search_panel_comes_back_with_the_newest_search() {
        Desk desk(sotp_port(), probe_port());
        // Recorded before the log-in, because the main window itself runs the newest entry as it
        // comes up.
        SearchHistoryStore(desk.db).record({2, "上海", "钢材", "急"});
        OptionSwitches(desk.db).set_adding_row(setting2::kShowSearchPanel, true);
        // Read before the log-in, since the search is sent without any click and could arrive
        // before a later reading.
        const int before = searches_of("demo2");
        QPointer<MainFrame> frame = log_in(desk, "demo2");
        QVERIFY(frame != nullptr);
        QVERIFY(wait_until([&] { return searches_of("demo2") == before + 1; }));
        const auto got = *server_->info().received_search("demo2");
        // The history stores city names and the server receives codes, so the expected value is
        // converted with codes_of.
        QCOMPARE(got.from_city, codes_of("上海"));
        QCOMPARE(got.key2, std::string("急"));
        QCOMPARE(got.type, 2);
        QVERIFY(frame->control("searchpanle")->isVisible());
        delete frame;
        // Not when the panel was closed, nor when the state is not to be kept.
        OptionSwitches(desk.db).set(setting2::kShowSearchPanel, false);
        frame = log_in(desk, "demo2");
        // A search that must not happen cannot be waited for. The fixed pause gives an unwanted
        // one time to arrive before the count is compared.
        QTest::qWait(100);
        QCOMPARE(searches_of("demo2"), before + 1);
        delete frame;
        // The panel switch goes back on so that the other switch, set next, is the one that
        // decides this third log-in.
        OptionSwitches(desk.db).set(setting2::kShowSearchPanel, true);
        OptionSwitches(desk.db).set_adding_row(setting2::kSaveSearchPanel, false);
        frame = log_in(desk, "demo2");
        QTest::qWait(100);
        QCOMPARE(searches_of("demo2"), before + 1);
        delete frame;
    }

    void a_refused_stored_search_is_still_the_newest_history_entry() {
        Desk desk(sotp_port(), probe_port());
        // The account belongs to a city-level user of another city, so a search in 上海 is one the
        // program refuses.
        FollowedSearchStore(desk.db).follow({1, "上海", "钢材", ""});
        QPointer<MainFrame> frame = log_in(desk, "shiji");
        QVERIFY(frame != nullptr);
        const int before = searches_of("shiji");
        frame->click("mysearchbtn");
        QCOMPARE(prompter_.shown.back().text, QStringLiteral("市级用户不能搜索本市以外的信息！"));
        QTest::qWait(50);
        QCOMPARE(searches_of("shiji"), before);
        // The entry is in front although nothing was sent, so recording a stored search does not
        // depend on its being allowed.
        QCOMPARE(history_rows(desk.db).front(), (SearchValues{1, "上海", "钢材", ""}));
        delete frame;
    }

    void a_refused_stored_search_leaves_the_alternate_layout_on_its_live_stream() {
        Desk desk(sotp_port(), probe_port());
        // This log-in sets up the client's session; the second window below is then built directly
        // on the same context without logging in again.
        QPointer<MainFrame> main = log_in(desk, "shiji");  // a city-level user of 南京
        QVERIFY(main != nullptr);
        // The same account in the alternate layout, following its city afresh.
        desk.client->reset_current_city();
        QPointer<MainFrame> frame = new MainFrameHN(desk.context());
        // Waits until the label names the city with its bracket, so that the label text and the
        // live count read next are taken from a window that is already following.
        QVERIFY(wait_until(
            [&] { return label_text(frame, "txtmsgnotify").contains(QStringLiteral("南京(")); }));
        const QString city_label = label_text(frame, "txtmsgnotify");
        const int live = frame->live_count();
        const int before = searches_of("shiji");
        // The prompt is checked straight after this call with no waiting, so the refusal has to be
        // made inside the call and not on an answer from the server.
        frame->run_stored_search({0, "上海", "钢材", ""}, std::nullopt);
        QCOMPARE(prompter_.shown.back().text, QStringLiteral("市级用户不能搜索本市以外的信息！"));
        // Nothing sent, the label still names the city, and live notices still arrive.
        QCOMPARE(admin("/admin/publish", {{"account", ""},
                                          {"city", "南京"},
                                          {"type", "1"},
                                          {"message", "南京到上海 钢材"},
                                          {"phone", "13800000000"}}),
                 200);
        // The count rising by one shows that the stream still delivers after the refusal; an
        // unchanged label alone would not prove that.
        QVERIFY(wait_until([&] { return frame->live_count() == live + 1; }));
        QCOMPARE(label_text(frame, "txtmsgnotify"), city_label);
        QCOMPARE(searches_of("shiji"), before);
        QCOMPARE(history_rows(desk.db).front(), (SearchValues{0, "上海", "钢材", ""}));
        delete frame;
        delete main;
    }

    void saved_search_manager_moves_deletes_and_caps() {
        Desk desk(sotp_port(), probe_port());
        SavedSearchStore saved(desk.db);
        // Commas and semicolons are used here on purpose: the manager shows the first keywords
        // joined with "|" and the second with "+", as the expected text for this row spells out.
        saved.save({0, "杭州", "钢材,木材", "现货;急"});
        saved.save({0, "南京", "煤", ""});
        saved.save({0, "上海", "水果", ""});
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        frame->click("menu_mgrsearchkey");
        // After a click, the window is fetched from the navigator by its name and its parent. The
        // result is null when no such window is open, which later checks use to show that one has
        // closed or was not opened.
        auto* manager = qobject_cast<SearchMgrDialog*>(
            desk.context().navigator.open_window("searchmgr", frame));
        QVERIFY(manager != nullptr);
        QTreeWidget* rows = manager->rows();
        const QString a = QStringLiteral("在[杭州]中搜索[钢材|木材]+[现货+急]");
        const QString b = QStringLiteral("在[南京]中搜索[煤]+[]");
        const QString c = QStringLiteral("在[上海]中搜索[水果]+[]");
        // Saved in the order a, b, c and listed newest first, so c is on top.
        QCOMPARE(conditions(rows), (QStringList{c, b, a}));
        QCOMPARE(rows->topLevelItem(0)->text(0), QStringLiteral("1"));
        // The id of the top row is noted so the move can be shown to swap contents and leave ids
        // in place.
        const int top_id = rows->topLevelItem(0)->data(0, Qt::UserRole).toInt();
        // Row 1 up: the contents change places, each row keeps its id.
        rows->setCurrentItem(rows->topLevelItem(1));
        manager->click("upbtn");
        QCOMPARE(conditions(rows), (QStringList{b, c, a}));
        // The selection follows the moved search, so pressing the button again goes on moving the
        // same one.
        QCOMPARE(rows->currentItem(), rows->topLevelItem(0));
        QCOMPARE(rows->topLevelItem(0)->data(0, Qt::UserRole).toInt(), top_id);
        // Read from the store and not from the list, to show that the move was written to the
        // database.
        QCOMPARE(saved.newest_first().front().values.city, std::string("南京"));
        // The top row up and the bottom row down do nothing.
        manager->click("upbtn");
        QCOMPARE(conditions(rows), (QStringList{b, c, a}));
        rows->setCurrentItem(rows->topLevelItem(2));
        manager->click("downbtn");
        QCOMPARE(conditions(rows), (QStringList{b, c, a}));
        rows->setCurrentItem(rows->topLevelItem(1));
        manager->click("downbtn");
        // Row 1 held c, so moving it down turns b, c, a into b, a, c and leaves the selection on
        // the last row, which is the one deleted next.
        QCOMPARE(conditions(rows), (QStringList{b, a, c}));
        QCOMPARE(rows->currentItem(), rows->topLevelItem(2));
        // Deleting the selected row deletes the search it shows now.
        manager->click("delbtn");
        QCOMPARE(conditions(rows), (QStringList{b, a}));
        QCOMPARE(saved.count(), std::size_t(2));
        // The main window's menu shows the same order, numbered.
        std::unique_ptr<QMenu> menu = frame->make_menu("oneSearchbtn");
        QCOMPARE(menu->actions().at(0)->objectName(), QStringLiteral("menu_mgrsearchkey"));
        QCOMPARE(action_named(menu.get(), "menu_csearch_item", 0)->text(),
                 QStringLiteral("1.") + b);
        QCOMPARE(action_named(menu.get(), "menu_csearch_item", 1)->text(),
                 QStringLiteral("2.") + a);
        // Adding opens the editor in its save mode; a saved search comes back in the list.
        manager->click("addbtn");
        auto* editor = qobject_cast<SearchCustomerDialog*>(
            desk.context().navigator.open_window("searchcustomer", manager));
        QVERIFY(editor != nullptr);
        // isHidden tells whether the button itself was hidden, and does not depend on whether its
        // parent is on screen.
        QVERIFY(editor->control("searchbtn")->isHidden());
        QCOMPARE(qobject_cast<QPushButton*>(editor->control("savemysearchbtn"))->text(),
                 QStringLiteral("保  存"));
        QVERIFY(select_text(editor, "provlist", QStringLiteral("广东")));
        QVERIFY(select_text(editor, "citylist", QStringLiteral("广州")));
        // Selecting a city in the list does not choose it; activating its row does.
        editor->activate(QStringLiteral("citylist"),
                         editor->findChild<QListWidget*>(QStringLiteral("citylist"))->currentRow());
        type_into(editor, "key1_1edit", QStringLiteral("家具"));
        QVERIFY(choose_text(editor, "msgtypecmb", QStringLiteral("即时车源")));
        editor->click("savemysearchbtn");
        QVERIFY(wait_until([&] { return rows->topLevelItemCount() == 3; }));
        QCOMPARE(rows->topLevelItem(0)->text(1), QStringLiteral("在[广州]中搜索[家具]+[]"));
        // 即时车源 is stored as type 2.
        QCOMPARE(saved.newest_first().front().values.type, 2);
        // Three searches are left at this point (b, a and the new one for 广州), so these two bring
        // the store to the limit of five.
        saved.save({0, "北京", "a", ""});
        saved.save({0, "天津", "b", ""});
        // The two searches were written to the store behind the manager's back, so its list has to
        // be filled again.
        manager->refill();
        prompter_.shown.clear();
        manager->click("addbtn");
        QCOMPARE(prompter_.shown.back().text, QStringLiteral("最多允许定制5条搜索"));
        QVERIFY(desk.context().navigator.open_window("searchcustomer", manager) == nullptr);
        delete frame;
    }

    void history_menus_and_manager() {
        Desk desk(sotp_port(), probe_port());
        SearchHistoryStore history(desk.db);
        // Gives 词0 to 词11, with 词11 the newest of them. The entry recorded next comes in front, so
        // there are more entries than a menu shows.
        for (int i = 0; i < 12; ++i) history.record({0, "杭州", "词" + std::to_string(i), ""});
        history.record({0, "北京,天津,上海,重庆,成都", "钢材", "急"});
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        std::unique_ptr<QMenu> menu = frame->make_menu("researchbtn");
        QList<QAction*> items;
        for (QAction* a : menu->actions()) {
            if (a->objectName() == QLatin1String("menu_research_item")) items << a;
        }
        // The manager's entry has the same object name as the searches, so it is counted here and
        // sits at index 10.
        QCOMPARE(items.size(), 11);  // ten entries and the manager
        // With five cities, the first four are shown and the rest become "...".
        QCOMPARE(items.front()->text(), QStringLiteral("[北京,天津,上海,重庆,...] 钢材,急"));
        QCOMPARE(items.back()->text(), QStringLiteral("管理历史记录"));
        // Running an entry makes it the newest, under a new id.
        const int before = searches_of("demo");
        // Newest first, index 0 is 钢材, 1 is 词11, 2 is 词10 and 3 is 词9. The id is read before the
        // entry runs, because running replaces it.
        const int old_id = items.at(3)->data().toInt();
        items.at(3)->trigger();
        QVERIFY(wait_until([&] { return searches_of("demo") == before + 1; }));
        QCOMPARE(server_->info().received_search("demo")->key1, std::string("词9|公告"));
        QVERIFY(!history.find(old_id));
        QCOMPARE(history.newest()->values.key1, std::string("词9"));
        // An entry deleted while its menu was open is not run, and the user is told.
        menu = frame->make_menu("oneSearchbtn");
        auto* submenu = menu->findChild<QMenu*>(QStringLiteral("menu_historysearch"));
        QVERIFY(submenu != nullptr);
        QAction* first = action_named(submenu, "menu_research_item");
        // The menu is already built, so its action still carries the id of the entry removed here.
        history.remove(first->data().toInt());
        first->trigger();
        QCOMPARE(prompter_.shown.back().text, QStringLiteral("该记录已被删除"));
        QTest::qWait(50);
        QCOMPARE(searches_of("demo"), before + 1);
        // "管理历史记录" opens the manager; deleting removes the row only.
        action_named(submenu, "menu_research_item", 10)->trigger();
        QVERIFY(wait_until([&] {
            return desk.context().navigator.open_window("searchhistory", frame) != nullptr;
        }));
        auto* manager = qobject_cast<SearchHistoryMgrDialog*>(
            desk.context().navigator.open_window("searchhistory", frame));
        QCOMPARE(manager->windowTitle(), QStringLiteral("搜索历史管理"));
        QTreeWidget* rows = manager->rows();
        const int count = rows->topLevelItemCount();
        // Compared with the whole store, since the manager is not held to the ten entries of the
        // menus.
        QCOMPARE(std::size_t(count), history.all_entries().size());
        rows->setCurrentItem(rows->topLevelItem(1));
        const int id = rows->topLevelItem(1)->data(0, Qt::UserRole).toInt();
        manager->click("delbtn");
        QCOMPARE(rows->topLevelItemCount(), count - 1);
        QVERIFY(!history.find(id));
        // The rows were numbered 1, 2, 3 and so on. With the second one gone, index 1 holds the
        // row that was third, still numbered 3.
        QCOMPARE(rows->topLevelItem(1)->text(0), QStringLiteral("3"));  // numbers stay
        delete frame;
    }

    void saved_search_editor_searches_several_cities() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        frame->click("menu_csearch");
        auto* editor = qobject_cast<SearchCustomerDialog*>(
            desk.context().navigator.open_window("searchcustomer", frame));
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->windowTitle(), QStringLiteral("信息定制与搜索"));
        QCOMPARE(editor->city_limit(), 8);
        // No city has been chosen yet, so the search is refused with a prompt.
        editor->click("searchbtn");
        QCOMPARE(prompter_.shown.back().text, QStringLiteral("请选择搜索城市"));
        QVERIFY(select_text(editor, "provlist", QStringLiteral("江苏")));
        // Nine activations against a limit of eight: rows 0 to 7 are taken and row 8 brings the
        // prompt.
        for (int i = 0; i < 9; ++i) editor->activate(QStringLiteral("citylist"), i);
        QCOMPARE(prompter_.shown.back().text, QStringLiteral("最多允许搜8个城市的信息"));
        const QStringList chosen = entries_of(editor, "searchcitylist");
        QCOMPARE(chosen.size(), 8);
        editor->activate(QStringLiteral("citylist"), 0);  // already chosen: nothing
        QCOMPARE(entries_of(editor, "searchcitylist").size(), 8);
        // Activating an entry in the list of chosen cities takes it out again, here the last of
        // the eight.
        editor->activate(QStringLiteral("searchcitylist"), 7);
        QCOMPARE(entries_of(editor, "searchcitylist").size(), 7);
        // Saving without keywords is refused; searching without them is not.
        prompter_.shown.clear();
        editor->click("savemysearchbtn");
        QCOMPARE(prompter_.shown.back().text, QStringLiteral("至少要填写一个关键词"));
        const int before = searches_of("demo");
        editor->click("searchbtn");
        QVERIFY(wait_until([&] { return searches_of("demo") == before + 1; }));
        const auto got = *server_->info().received_search("demo");
        // The eighth city was removed above, so the first seven, joined with commas, are what the
        // search should use.
        const std::string cities = chosen.mid(0, 7).join(QLatin1Char(',')).toStdString();
        QCOMPARE(got.from_city, codes_of(cities));
        // With no keywords nothing is added either: the "|公告" seen in other searches is absent.
        QCOMPARE(got.key1, std::string());
        QCOMPARE(got.key2, std::string());
        // The chosen cities are remembered for the next time the editor opens, which the second
        // half of this test relies on.
        QCOMPARE(OptionSwitches(desk.db).customer_search(), cities);
        QCOMPARE(history_rows(desk.db).front(), (SearchValues{0, cities, "", ""}));
        // The editor closes by itself after a search; the wait allows for its closing later than
        // the click.
        QVERIFY(wait_until([&] {
            return desk.context().navigator.open_window("searchcustomer", frame) == nullptr;
        }));
        delete frame;
        // 扬州 in 江苏 may choose 13, and finds its last cities again.
        Desk yz(sotp_port(), probe_port());
        OptionSwitches(yz.db).set_customer_search("扬州,泰州");
        QPointer<MainFrame> yz_frame = log_in(yz, "yangzhou");
        yz_frame->click("menu_csearch");
        editor = qobject_cast<SearchCustomerDialog*>(
            yz.context().navigator.open_window("searchcustomer", yz_frame));
        QCOMPARE(editor->city_limit(), 13);
        QCOMPARE(entries_of(editor, "searchcitylist"),
                 (QStringList{QStringLiteral("扬州"), QStringLiteral("泰州")}));
        type_into(editor, "key1_1edit", QStringLiteral("钢材 木材"));
        type_into(editor, "key1_2edit", QStringLiteral("急;现货"));
        editor->click("savemysearchbtn");
        QCOMPARE(prompter_.shown.back().text, QStringLiteral("保存成功"));
        // Opened from the main window, the editor saves to the followed search, whereas the one
        // opened by the manager added to the saved searches. The first keywords are joined with
        // "|" and the second with "+".
        QCOMPARE(FollowedSearchStore(yz.db).followed(),
                 std::optional<SearchValues>(SearchValues{0, "扬州,泰州", "钢材|木材", "急+现货"}));
        delete yz_frame;
    }

    void live_matches_alert_the_desktop_while_in_the_background() {
        QProcess bus;
        // With --nofork the daemon stays the process that QProcess started and can be stopped at
        // the end. The 1 sends its address to standard output, where it is read below.
        bus.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
        QVERIFY(bus.waitForReadyRead(5000));
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();
        QVERIFY(!address.isEmpty());
        {
            QDBusConnection service = QDBusConnection::connectToBus(address, "standin");
            QVERIFY(service.isConnected());
            StandInNotifications stand_in;
            // The object is registered before the service name is taken, so whoever finds the name
            // also finds the object behind it.
            QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"),
                                           &stand_in, QDBusConnection::ExportAllSlots));
            QVERIFY(service.registerService(QStringLiteral("org.freedesktop.Notifications")));
            // Set before the window is built, so its alerts go to the private bus and not to the
            // desktop of whoever runs the test.
            set_notification_bus(address);

            Desk desk(sotp_port(), probe_port());
            QPointer<MainFrame> frame = log_in(desk, "demo");
            QVERIFY(frame != nullptr);
            std::uint32_t tick = 100000;
            // The window reads a clock that the test moves by hand. The lambda holds a reference
            // to tick, so each change counts at once, and the window has to be deleted before tick
            // goes out of scope, as it is below.
            frame->set_tick_source([&] { return tick; });
            frame->findChild<QLineEdit*>(QStringLiteral("stsearchedt"))
                ->setText(QStringLiteral("提醒测试"));
            frame->click("stsearchbtn");
            QVERIFY(wait_until([&] { return searches_of("demo") > 0; }));
            QTest::qWait(100);
            frame->showMinimized();
            // Taken after the search has had time to list its own results, so later differences
            // count live matches.
            const int shown = frame->search_count();
            auto publish = [&](const char* text) {
                // A failed comparison here returns from the lambda and not from the test function,
                // though the test is still marked as failed.
                QCOMPARE(admin("/admin/publish", {{"account", ""},
                                                  {"city", "杭州"},
                                                  {"type", "1"},
                                                  {"message", text},
                                                  {"phone", "13800000000"}}),
                         200);
            };
            // The message contains the searched word 提醒测试, which makes it a match for the running
            // search.
            publish("提醒测试 杭州到上海 钢材");
            QVERIFY(wait_until([&] { return stand_in.notes.size() == 1; }));
            QCOMPARE(frame->search_count(), shown + 1);
            QCOMPARE(stand_in.notes[0].summary, QStringLiteral("搜索到1条新信息"));
            QVERIFY(stand_in.notes[0].body.contains(QStringLiteral("提醒测试 杭州到上海")));
            // Within ten seconds the matches wait, and then come as one.
            tick += 3000;
            publish("提醒测试 第二条");
            publish("提醒测试 第三条");
            // Matches enter the list at once; it is just their announcement that is held back.
            QVERIFY(wait_until([&] { return frame->search_count() == shown + 3; }));
            QTest::qWait(100);
            QCOMPARE(stand_in.notes.size(), std::size_t(1));
            QCOMPARE(frame->live_alerts()->pending(), 2);
            // 3000 and 7000 make exactly 10000 since the first alert, which is already enough. The
            // flush is called directly because no real ten seconds pass.
            tick += 7000;
            frame->live_alerts()->flush();
            QVERIFY(wait_until([&] { return stand_in.notes.size() == 2; }));
            QCOMPARE(stand_in.notes[1].summary, QStringLiteral("搜索到2条新信息"));
            QVERIFY(stand_in.notes[1].body.contains(QStringLiteral("第三条")));
            // Clicking the notification brings the window back on its search panel.
            QDBusMessage clicked = QDBusMessage::createSignal(
                QStringLiteral("/org/freedesktop/Notifications"),
                QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
            clicked << uint(7) << QStringLiteral("default");
            QVERIFY(service.send(clicked));
            QVERIFY(wait_until([&] { return !frame->isMinimized(); }));
            QVERIFY(frame->control("searchpanle")->isVisible());
            // Closing the search panel ends its alerts: a click on the notification shown
            // before no longer reaches the window.
            frame->click("closesearchbtn");
            // Minimized again, so that a window wrongly brought back by the repeated signal would
            // be noticed.
            frame->showMinimized();
            QVERIFY(service.send(clicked));
            QTest::qWait(200);
            QVERIFY(frame->isMinimized());
            // Switched off in the settings window: matches are not announced, and the
            // switch is kept.
            frame->click("menu_title_setting");
            auto* settings = qobject_cast<SettingDialog*>(
                desk.context().navigator.open_window("settings", frame));
            QVERIFY(settings != nullptr);
            // The alerts were on until now, so a single click switches them off.
            settings->click("search_alert");
            // This pointer becomes null when the dialog is destroyed, so the wait below lasts
            // until it is really gone and not merely hidden.
            QPointer<SettingDialog> open(settings);
            settings->click("closebtn");
            QVERIFY(wait_until([&] { return open == nullptr; }));
            QVERIFY(!frame->live_alerts()->enabled());
            QCOMPARE(OptionSwitches(desk.db).value("SearchAlert"),
                     std::optional<std::string>("false"));
            frame->showMinimized();
            // Well beyond the ten seconds, so the spacing between alerts cannot be the reason that
            // none comes.
            tick += 20000;
            publish("提醒测试 第四条");
            // The match is still counted, which proves that it arrived before the number of notes
            // is checked.
            QVERIFY(wait_until([&] { return frame->search_count() == shown + 4; }));
            QTest::qWait(100);
            QCOMPARE(stand_in.notes.size(), std::size_t(2));
            delete frame;
            set_notification_bus(QString());
        }
        // The name has to be the one given to connectToBus above.
        QDBusConnection::disconnectFromBus(QStringLiteral("standin"));
        bus.terminate();
        // Waits for the daemon to end, so that the QProcess is not destroyed while its process is
        // still running.
        QVERIFY(bus.waitForFinished(5000));
    }
};

}  // namespace kemo

// Stands outside the namespace and so needs the qualified class name. The .moc include has to
// follow the classes, because those with Q_OBJECT are defined in this source file and not in a
// header.
KEMO_TEST_MAIN(kemo::StoredSearchesTest)
#include "stored_searches_test.moc"
