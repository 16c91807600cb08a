// The publishing windows against a reference server on ephemeral loopback ports: what a
// publish from each page sends (or which message stops it), the throttle countdown on a
// clock of the test's own, re-publish entries and their manager, the publish history and
// its reuse, the clipboard, the read-only compose boxes, and a published notice reaching
// another client that follows the city.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>
#include <atomic>
#include <functional>
#include <mutex>

#include "clientcomm/response.h"
#include "clientcomm/sotp_vocabulary.h"
#include "clientcomm/tick_clock.h"
#include "db/account_store.h"
#include "db/option_switches.h"
#include "db/send_history_store.h"
#include "dev_server.h"
#include "info_server.h"
#include "manual_timers.h"
#include "test_main.h"
#include "ui/accessibility.h"
#include "ui/framework/app_event.h"
#include "ui/main/main_frame.h"
#include "ui/main/main_frame_codes.h"
#include "ui/send/publish_rules.h"
#include "ui/send/resend_mgr_dialog.h"
#include "ui/send/send_common.h"
#include "ui/send/send_dialog.h"
#include "ui/send/send_history_dialog.h"
#include "ui/send/send_yz_dialog.h"
#include "window_test_base.h"

namespace kemo {

using namespace test;

namespace {

// The tick count a test moves by hand.
class ManualClock : public TickClock {
  public:
    // Windows and the client session can both read this clock; the atomic load lets the test move
    // the value on its own thread while another one is reading it.
    std::uint32_t now_ms() const override { return now.load(); }
    // The start is well above zero because the throttle test also moves the clock back: it goes up
    // by 60,000 in all, then down by 10,000, without wrapping the unsigned count.
    std::atomic<std::uint32_t> now{1'000'000};
};

// Records the publish results (code 1014) a main window receives, leaving them to it.
class ResultRecorder : public QObject {
  public:
    // An event filter sees the events before the window does, so the recorder needs no hook in the
    // main window itself. Declare it after the frame, so that it is destroyed first.
    explicit ResultRecorder(QObject* window) { window->installEventFilter(this); }
    std::vector<int> results;

  protected:
    // Comparing the event type first is what makes the static_cast valid. Returning false lets the
    // window go on to handle the event, so that its own reaction to the result still takes place.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == AppEvent::type()) {
            auto* e = static_cast<AppEvent*>(event);
            if (e->code() == main_code::kPublishResult) results.push_back(int(e->value()));
        }
        return false;
    }
};

// Answers every question with No.
class NoPrompter : public RecordingPrompter {
  public:
    // The qualified call keeps the record of the question that the test reads back from shown; its
    // answer is dropped and No is returned instead.
    bool ask_yes_no(QWidget* owner, const QString& caption, const QString& text) override {
        RecordingPrompter::ask_yes_no(owner, caption, text);
        return false;
    }
};

// A second client's handler: the live notices (Sign 10) it receives.
class LiveWatcher : public CgcClientHandler {
  public:
    // The sign is checked before the lock is taken, so that other traffic costs nothing. The mutex
    // guards messages because a notice may be delivered on another thread while the test is
    // counting.
    void on_message(const IResponse& m) override {
        if (m.get_sign() != sign::kLiveNotice) return;
        std::lock_guard lock(mutex);
        messages.push_back(m.get_string("Message"));
    }
    // Counts exact matches, repeats included. The follower test depends on that: the same text
    // must be counted once after the publish and twice after the re-publication.
    int count_of(const std::string& text) {
        std::lock_guard lock(mutex);
        return int(std::count(messages.begin(), messages.end(), text));
    }
    std::mutex mutex;
    std::vector<std::string> messages;
};

// Searches all descendants for a child with both this object name and this type, and gives null
// when there is none. A name that exists on a widget of another type therefore also gives null.
template <typename T = QWidget>
T* find(QWidget* window, const QString& name) {
    return window->findChild<T*>(name);
}

// The box must exist, since the result of find is used without a check. Setting plain text
// replaces whatever the box held before.
void set_text(QWidget* window, const QString& box, const QString& text) {
    find<QPlainTextEdit>(window, box)->setPlainText(text);
}

// QAbstractButton covers check boxes and radio buttons alike. The state is set rather than the
// button clicked, so slots on toggled run and slots on clicked do not.
void tick(QWidget* window, const QString& name, bool on) {
    find<QAbstractButton>(window, name)->setChecked(on);
}

// Contact options are told apart by the end of their object names: for page 2, "phone1opt2" and
// "phone2_2opt2" match, while "phone1opt1" and "saveautoresend2" do not. New contact boxes must
// keep this ending to be cleared here.
void untick_contacts(QWidget* window, int page) {
    for (QCheckBox* box : window->findChildren<QCheckBox*>()) {
        if (box->objectName().endsWith(QStringLiteral("opt") + QString::number(page)))
            box->setChecked(false);
    }
}

// Selects an entry by its exact text and reports false if the box or the entry is missing. Choose
// a province before its city and a city before its town, because each choice decides what the next
// box offers.
bool choose_text(QWidget* window, const QString& combo, const QString& text) {
    auto* box = find<QComboBox>(window, combo);
    const int at = box != nullptr ? box->findText(text) : -1;
    if (at < 0) return false;
    box->setCurrentIndex(at);
    return true;
}

// A missing box gives an empty list, so a wrong name shows up as a failed comparison against the
// expected entries.
QStringList entries(QWidget* window, const QString& combo) {
    QStringList out;
    auto* box = find<QComboBox>(window, combo);
    for (int i = 0; box != nullptr && i < box->count(); ++i) out << box->itemText(i);
    return out;
}

// 150 characters, single- and double-byte alike.
QString text_of_length(int n) {
    QString out;
    // Every third character, starting with the first, is a 7: n = 150 gives 50 sevens and 100 货.
    // That is 250 bytes in GBK but 150 characters, so the limit cases show that characters are
    // counted and not bytes.
    for (int i = 0; i < n; ++i) out += i % 3 == 0 ? QStringLiteral("7") : QStringLiteral("货");
    return out;
}

// What "quick" sends while every contact item is ticked. The string is compared exactly, so the
// spacing counts: one blank between the numbers, two before the company and two before the contact
// name.
const char* const kQuickAllContacts =
    "0571-1234 8888 0571-5550001 0571-5550002 13800000001 13900000002  杭州快运公司  钱多多";

// One publish from a page: what the user does, and what the server receives.
struct PublishCase {
    // Field order matters, as cases() fills this struct by position. The page counts from 1, like
    // the numbers in the control names, whereas SendDialog takes and returns a page index counting
    // from 0.
    const char* account;
    int page;
    QString text;
    // Runs after the text is set and before the click. It may be null, which leaves the page with
    // the choices it opened with.
    std::function<void(SendDialog&)> prepare;
    QString message_shown;  // empty: none
    // When false, the fields after it are not looked at; the test then checks just that neither
    // the server's count nor the history has changed.
    bool sent;
    int type;
    std::string send_to, start, message, phone;
};

}  // namespace

// The tests drive real windows by object name and then look at both ends: what the server received
// for the account, and what the client's own database and session hold. Those that open windows
// build a Desk and log in first, and the Desk is declared before the main frame so that the frame,
// destroyed first, never outlives the context it works on.
class SendWindowsTest : public WindowTestBase {
    Q_OBJECT

    int publications(const char* account) {
        // An account the server has heard nothing from counts as 0. Callers can therefore take the
        // count before a click and wait for before + 1, whether or not the account has published
        // earlier.
        auto got = server_->info().received_publish(account);
        return got ? got->publications : 0;
    }

  private slots:
    void publishing_cases_data() {
        QTest::addColumn<int>("row");
        // Just the row number goes into the data table, which spares the struct from being
        // registered as a Qt meta type. Names are looked up by the same index, so case_names()
        // must be at least as long as cases() and in the same order.
        for (int i = 0; i < int(cases().size()); ++i) QTest::newRow(case_names()[i]) << i;
    }
    void publishing_cases() {
        QFETCH(int, row);
        const PublishCase& c = cases()[row];
        Desk desk(sotp_port(), probe_port());
        std::unique_ptr<MainFrame> owned_frame(log_in(desk, c.account));
        MainFrame* frame = owned_frame.get();
        QVERIFY(frame != nullptr);
        ResultRecorder results(frame);
        // The case's page counts from 1 and the constructor's from 0, hence the subtraction; the
        // control names below use c.page unchanged.
        auto* dialog = new SendDialog(desk.context(), frame, c.page - 1);
        dialog->show();
        QCOMPARE(dialog->page(), c.page - 1);
        set_text(dialog, QStringLiteral("testrichedit%1").arg(c.page), c.text);
        if (c.prepare) c.prepare(*dialog);
        const int before = publications(c.account);
        // Cleared right before the click, so that a message shown while logging in or opening the
        // window is not taken for the answer to this publish.
        prompter_.shown.clear();
        dialog->click(QStringLiteral("sendmsg%1btn").arg(c.page));
        if (c.message_shown.isEmpty()) {
            // The failure text may be built even when the check passes, so the conditional keeps
            // shown[0] from being read on an empty list.
            QVERIFY2(prompter_.shown.empty(),
                     qPrintable(prompter_.shown.empty() ? QString() : prompter_.shown[0].text));
        } else {
            QCOMPARE(int(prompter_.shown.size()), 1);
            QCOMPARE(prompter_.shown[0].caption, QStringLiteral("提示"));
            QCOMPARE(prompter_.shown[0].text, c.message_shown);
        }
        if (c.sent) {
            // The publish travels over a socket, so its arrival has to be waited for. Once the
            // count has gone up, received_publish is sure to hold a value and can be dereferenced
            // below.
            QVERIFY(wait_until([&] { return publications(c.account) == before + 1; }));
            auto got = server_->info().received_publish(c.account);
            QCOMPARE(got->type, c.type);
            QCOMPARE(got->send_to, c.send_to);
            QCOMPARE(got->start, c.start);
            QCOMPARE(got->message, c.message);
            QCOMPARE(got->phone, c.phone);
            // The answer reaches the main window, and the compose boxes are emptied.
            QVERIFY(wait_until([&] { return !results.results.empty(); }));
            // Exactly one result, 0, is expected: a second event or any other code fails the
            // comparison.
            QCOMPARE(results.results, std::vector<int>{0});
            QVERIFY(dialog->compose_box(c.page)->toPlainText().isEmpty());
            QCOMPARE(desk.count("select count(*) from SendHistory_tbl"), 1);
        } else {
            // There is no event to wait for when nothing should happen, so the test gives a
            // wrongly sent publish 300 ms to arrive before comparing the counts.
            QTest::qWait(300);
            QCOMPARE(publications(c.account), before);
            QCOMPARE(desk.count("select count(*) from SendHistory_tbl"), 0);
        }
        delete dialog;
    }

    void a_refused_publish_reports_3_and_leaves_no_re_publish_entry() {
        // Blanks and line breaks pass the empty check but make an empty message, which the
        // session refuses to send; a session that is not connected refuses as well.
        for (bool connected : {true, false}) {
            Desk desk(sotp_port(), probe_port());
            std::unique_ptr<MainFrame> owned_frame(log_in(desk, "quick"));
            MainFrame* frame = owned_frame.get();
            QVERIFY(frame != nullptr);
            ResultRecorder results(frame);
            SendDialog dialog(desk.context(), frame, 0);
            // The disconnected round uses a text that could be sent, so that the missing
            // connection is the one reason for the refusal. The connected round uses blanks and a
            // line break, which come out as an empty message.
            set_text(&dialog, "testrichedit1",
                     connected ? QStringLiteral("  \n  ") : QStringLiteral("杭州到上海"));
            // Asks for re-publishing. Without this choice no entry would be expected anyway, and
            // the resend_count check below would prove nothing.
            dialog.choose("autosendinv1", 1);
            // Stopped after the login and after the window is built, because both need the
            // session; only the publish itself meets a closed connection.
            if (!connected) desk.client->stop();
            dialog.click("sendmsg1btn");
            QVERIFY(wait_until([&] { return !results.results.empty(); }));
            // A refusal still reports to the main window, with 3 in place of 0, and still empties
            // the compose box.
            QCOMPARE(results.results, std::vector<int>{3});
            QVERIFY(dialog.compose_box(1)->toPlainText().isEmpty());
            QCOMPARE(desk.client->resend_count(), std::size_t{0});
            QCOMPARE(desk.count("select count(*) from SendHistory_tbl"), 0);
            QCOMPARE(desk.count("select resendinv from Account_tbl where username='quick'"), 0);
        }
    }

    void throttle_counts_down_on_the_session_clock() {
        auto clock = std::make_shared<ManualClock>();
        auto timers = std::make_shared<TimerLog>();
        Desk desk(sotp_port(), probe_port());
        // The clock has to be set before reconnect, so that the new session measures by it and not
        // by real time. The windows then see the same time as the session.
        desk.clock = clock;
        desk.reconnect(sotp_port(), probe_port());
        // Put in place before any window is built. Timers are then merely noted in the shared log
        // and run when the test calls fire, so no countdown step can happen between two checks.
        desk.context().make_timers = [timers] { return std::make_unique<ManualTimers>(timers); };
        std::unique_ptr<MainFrame> owned_frame(log_in(desk, "demo"));
        MainFrame* frame = owned_frame.get();
        QVERIFY(frame != nullptr);
        SendDialog dialog(desk.context(), frame, 0);
        // Opening the window already starts the throttle timer, once a second; at() fails outright
        // if the timer was never registered.
        QCOMPARE(timers->running.at(SendDialog::kThrottleTimer), 1000);
        auto button = [&](int n) {
            return find<QAbstractButton>(&dialog, QStringLiteral("sendmsg%1btn").arg(n));
        };
        set_text(&dialog, "testrichedit1", "杭州到上海 钢材");
        dialog.click("sendmsg1btn");
        QVERIFY(wait_until([&] { return publications("demo") == 1; }));

        // Clicked in the moment before the timer disables the buttons: the interval message.
        set_text(&dialog, "testrichedit2", "杭州到南京 钢材");
        // No tick has been fired since the first publish, so the button is still enabled. The
        // click must therefore check the interval itself and not rely on the button's state.
        dialog.click("sendmsg2btn");
        QCOMPARE(
            prompter_.shown.back().text,
            QStringLiteral("为维护正常网络环境两次发布必须间隔60秒以上，请不要频繁发布信息！"));

        // The clock has not moved since the publish, so the first tick shows the full 60 seconds,
        // and on all three pages: the interval belongs to the session, not to the page that
        // published.
        QVERIFY(fire(*timers, SendDialog::kThrottleTimer));
        for (int n = 1; n <= 3; ++n) {
            QVERIFY(!button(n)->isEnabled());
            QCOMPARE(button(n)->text(), QStringLiteral("发布(60)"));
        }
        // 25,500 ms have passed and 34,500 are left, that is 34.5 seconds. The button shows 35, so
        // the remaining time is rounded up.
        clock->now += 25'500;
        fire(*timers, SendDialog::kThrottleTimer);
        QCOMPARE(button(3)->text(), QStringLiteral("发布(35)"));
        // Now 59,900 ms have passed. The last 100 ms still show as 1 and keep the buttons
        // disabled; rounding down would show 0 while publishing was still blocked.
        clock->now += 34'400;
        fire(*timers, SendDialog::kThrottleTimer);
        QCOMPARE(button(1)->text(), QStringLiteral("发布(1)"));
        QVERIFY(!button(1)->isEnabled());
        // Exactly 60,000 ms after the publish the buttons come back, so the limit itself already
        // counts as waited out.
        clock->now += 100;
        fire(*timers, SendDialog::kThrottleTimer);
        for (int n = 1; n <= 3; ++n) {
            QVERIFY(button(n)->isEnabled());
            QCOMPARE(button(n)->text(), QStringLiteral("发布"));
        }
        // A new window opened within the interval starts with the first two buttons disabled.
        clock->now -= 10'000;
        // The clock stands 50,000 ms after the publish again, 10 seconds short of the interval. No
        // tick is fired for this window, so its constructor must have set the buttons' state.
        SendDialog second(desk.context(), frame, 0);
        QVERIFY(!find<QAbstractButton>(&second, "sendmsg1btn")->isEnabled());
        QVERIFY(!find<QAbstractButton>(&second, "sendmsg2btn")->isEnabled());
        second.close();
        dialog.close();
        // Both windows have used the same timer id, so both are closed before the log is checked
        // for a timer left running.
        QVERIFY(!timers->running.count(SendDialog::kThrottleTimer));
    }

    void re_publish_entries_and_their_manager() {
        auto clock = std::make_shared<ManualClock>();
        Desk desk(sotp_port(), probe_port());
        desk.clock = clock;
        desk.reconnect(sotp_port(), probe_port());
        std::unique_ptr<MainFrame> owned_frame(log_in(desk, "quick"));
        MainFrame* frame = owned_frame.get();
        QVERIFY(frame != nullptr);
        auto* dialog = new SendDialog(desk.context(), frame, 1);
        dialog->show();
        set_text(dialog, "testrichedit2", "杭州到上海 钢材 30吨");
        tick(dialog, "carstype2", true);
        // Entry 0 means no re-publishing; entry 1 stands for 5 minutes, as the interval in the
        // resulting entry shows.
        dialog->choose("autosendinv2", 1);
        QCOMPARE(entries(dialog, "autosendnum2"),
                 QStringList({"一共重发 1 次", "一共重发 2 次", "一共重发 3 次", "一共重发 4 次",
                              "一共重发 5 次", "一共重发 10 次"}));
        // The index counts from 0, so entry 2 is "一共重发 3 次" and gives an entry with 3 publications
        // remaining.
        dialog->choose("autosendnum2", 2);
        // Ticked so that the interval and the count are stored with the account; the database
        // checks and the second window further down depend on it.
        tick(dialog, "saveautoresend2", true);
        const int before = publications("quick");
        dialog->click("sendmsg2btn");
        QVERIFY(wait_until([&] { return publications("quick") == before + 1; }));
        std::vector<ResendEntry> list = desk.client->copy_resend_list();
        QCOMPARE(int(list.size()), 1);
        const ResendEntry e = list[0];
        // The entry holds the text as it was sent, with its blanks removed, not as it was typed. A
        // re-publication thus carries the same text as the first publish.
        QCOMPARE(e.message, std::string("杭州到上海钢材30吨"));
        QCOMPARE(e.type, 2);
        QCOMPARE(e.send_to_city, std::string("杭州"));
        QCOMPARE(e.start_city, std::string("杭州"));
        QCOMPARE(e.telephone, std::string(kQuickAllContacts));
        QCOMPARE(e.interval, 5);
        QCOMPARE(e.remaining, 3);
        // Stamped on the clock the session's timer measures by.
        QCOMPARE(e.last_time, clock->now.load());
        // The tick count of the publish serves as the key as well, and the manager needs the key
        // to tell entries apart.
        QCOMPARE(std::uint32_t(e.key), clock->now.load());
        // So the timer sends it one interval later, and not before.
        ResendList timer_view;
        // A separate list replays the entry without touching the session's own. With last_time =
        // now and an interval of 5 minutes, 4 * 60,000 ms later nothing is due, and 5 * 60,000 ms
        // later it is sent once.
        timer_view.add(e);
        int sent = 0;
        timer_view.run_due(clock->now + 4 * 60'000, [&](const ResendEntry&) { ++sent; });
        QCOMPARE(sent, 0);
        timer_view.run_due(clock->now + 5 * 60'000, [&](const ResendEntry&) { ++sent; });
        QCOMPARE(sent, 1);
        // The remembered choice.
        QCOMPARE(desk.count("select resendinv from Account_tbl where username='quick'"), 5);
        QCOMPARE(desk.count("select resendnum from Account_tbl where username='quick'"), 2);

        // The manager's snapshot, and deleting with and without a selection.
        dialog->click("resendmgrbtn");
        // The navigator finds a window by its name and its owner, here the publishing window and
        // not the main frame. The cast also checks that the right type of window was opened.
        auto* manager = qobject_cast<ReSendMgrDialog*>(
            desk.context().navigator.open_window("resendmgr", dialog));
        QVERIFY(manager != nullptr);
        QTreeWidget* rows = manager->list();
        QCOMPARE(rows->topLevelItemCount(), 1);
        QCOMPARE(rows->topLevelItem(0)->text(0), QStringLiteral("车源"));
        QCOMPARE(rows->topLevelItem(0)->text(1), QStringLiteral("杭州到上海钢材30吨"));
        QCOMPARE(rows->topLevelItem(0)->text(2), QStringLiteral("5"));
        QCOMPARE(rows->topLevelItem(0)->text(3), QStringLiteral("3"));
        // Added behind the manager's back: the open window must keep showing one row although the
        // session now holds two. The key 42 identifies this entry after the deletion below.
        desk.client->add_resend({"后来的", "1", "杭州", "杭州", 1, 42, 10, 42, 1, 0});
        QCOMPARE(rows->topLevelItemCount(), 1);  // a snapshot
        // With no row selected, the delete button must leave the session's list alone, so both
        // entries are still there.
        manager->click("delbtn");
        QCOMPARE(desk.client->resend_count(), std::size_t{2});
        rows->setCurrentItem(rows->topLevelItem(0));
        // Deleting removes the row and the session's entry together. What is left has the key 42,
        // so it was the selected entry that went and not the one added later.
        manager->click("delbtn");
        QCOMPARE(rows->topLevelItemCount(), 0);
        list = desk.client->copy_resend_list();
        QCOMPARE(int(list.size()), 1);
        QCOMPARE(list[0].key, 42);
        manager->click("closebtn");
        // Closing takes effect with later events, so the test polls until the navigator no longer
        // knows the window.
        QVERIFY(wait_until(
            [&] { return desk.context().navigator.open_window("resendmgr", dialog) == nullptr; }));

        // The next window restores the remembered choice.
        delete dialog;
        // The choice was saved from page 2, yet the new window must restore it on all three pages,
        // so it is kept for the account and not for each page.
        SendDialog again(desk.context(), frame, 0);
        for (int n = 1; n <= 3; ++n) {
            QCOMPARE(
                find<QComboBox>(&again, QStringLiteral("autosendinv%1").arg(n))->currentIndex(), 1);
            QCOMPARE(find<QComboBox>(&again, QStringLiteral("autosendnum%1").arg(n))->currentText(),
                     QStringLiteral("一共重发 3 次"));
            QVERIFY(
                find<QCheckBox>(&again, QStringLiteral("saveautoresend%1").arg(n))->isChecked());
        }
    }

    void a_full_re_publish_list_asks_first() {
        // quick may keep two entries waiting.
        for (bool yes : {false, true}) {
            // Created afresh in each round and installed only for the No round; the Yes round
            // keeps prompter_, whose answer lets the publish go on.
            NoPrompter no;
            if (!yes) set_prompter(&no);
            Desk desk(sotp_port(), probe_port());
            std::unique_ptr<MainFrame> owned_frame(log_in(desk, "quick"));
            MainFrame* frame = owned_frame.get();
            QVERIFY(frame != nullptr);
            // These two entries bring the session up to the account's limit before the window
            // publishes, so one more request to re-publish must raise the question.
            desk.client->add_resend({"一", "1", "杭州", "杭州", 1, 1, 10, 1, 3, 0});
            desk.client->add_resend({"二", "1", "杭州", "杭州", 1, 2, 10, 2, 3, 0});
            SendDialog dialog(desk.context(), frame, 0);
            set_text(&dialog, "testrichedit1", yes ? "满了也发" : "满了不发");
            dialog.choose("autosendinv1", 2);
            const int before = publications("quick");
            dialog.click("sendmsg1btn");
            // The question was recorded by whichever prompter was installed in this round.
            const std::vector<Shown>& shown = yes ? prompter_.shown : no.shown;
            QCOMPARE(shown.back().text,
                     QStringLiteral("不能完成重发操作，您最多能同时重发2条信息，是否继续发布？"));
            if (yes) {
                QVERIFY(wait_until([&] { return publications("quick") == before + 1; }));
            } else {
                QTest::qWait(300);
                QCOMPARE(publications("quick"), before);
            }
            // Two entries either way: No stops the publish altogether, while Yes publishes the
            // notice once and adds no entry to the full list.
            QCOMPARE(desk.client->resend_count(), std::size_t{2});
            // The local prompter goes out of scope at the end of this round, so the shared one has
            // to be back in place before that.
            set_prompter(&prompter_);
            QTest::qWait(1100);  // quick's publishing interval
        }
    }

    void history_rows_and_their_reuse() {
        Desk desk(sotp_port(), probe_port());
        std::unique_ptr<MainFrame> owned_frame(log_in(desk, "quick"));
        MainFrame* frame = owned_frame.get();
        QVERIFY(frame != nullptr);
        auto* dialog = new SendDialog(desk.context(), frame, 0);
        dialog->show();
        // The first and third texts differ by one blank, which is removed on publishing. Three
        // publishes therefore leave two rows.
        for (const char* text : {"同一条 信息", "另一条", "同一条信息"}) {
            // quick's publishing interval; the answer to the last publish empties the box.
            QTest::qWait(1100);
            const int before = publications("quick");
            set_text(dialog, "testrichedit1", QString::fromUtf8(text));
            // Turning one radio button on is what turns the other off, so the pair is set for each
            // text whatever the previous round chose: trucks for "另一条", goods for the other two.
            tick(dialog, "carstype1", std::string_view(text) == "另一条");
            tick(dialog, "goodstype1", std::string_view(text) != "另一条");
            dialog->click("sendmsg1btn");
            QVERIFY(wait_until([&] { return publications("quick") == before + 1; }));
        }
        // One row per distinct text, the newest last in id order.
        std::vector<SentNotice> rows = SendHistoryStore(desk.db).newest_first();
        QCOMPARE(int(rows.size()), 2);
        QCOMPARE(rows[0].msg, std::string("同一条信息"));
        QCOMPARE(rows[1].msg, std::string("另一条"));
        QCOMPARE(rows[1].type, 2);
        QCOMPARE(rows[0].fromcity, std::string("杭州"));
        QCOMPARE(rows[0].tel, std::string(kQuickAllContacts));
        const QDateTime now = QDateTime::currentDateTime();
        // The stored time has no seconds and the clock may pass into the next minute before it is
        // read here, so the checks accept the current minute or the one before.
        const PublishTime when = PublishTime::unpack(rows[0].tm);
        QCOMPARE(when.month, now.date().month());
        QCOMPARE(when.day, now.date().day());
        QVERIFY(when.hour * 60 + when.minute <= now.time().hour() * 60 + now.time().minute());
        QVERIFY(when.hour * 60 + when.minute >= now.time().hour() * 60 + now.time().minute() - 1);
        // Month, day, hour and minute take one byte each, from the highest down, and no year is
        // kept. For 9 March, 09:05 that is (3 << 24) + (9 << 16) + (9 << 8) + 5 = 50923781.
        QCOMPARE(rows[0].tm,
                 (when.month << 24) + (when.day << 16) + (when.hour << 8) + when.minute);

        // The history window lists them newest first, the newest in red, with the time of day.
        dialog->click("sendhistorybtn");
        auto* history = qobject_cast<SendHistoryDialog*>(
            desk.context().navigator.open_window("sendhistory", dialog));
        QVERIFY(history != nullptr);
        QTreeWidget* list = history->list();
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("货源"));
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("同一条信息"));
        QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("%1:%2")
                                                     .arg(when.hour, 2, 10, QLatin1Char('0'))
                                                     .arg(when.minute, 2, 10, QLatin1Char('0')));
        // The colour is read from the text column. The second row is checked as well, since
        // colouring every row red would satisfy the first check alone.
        QCOMPARE(list->topLevelItem(0)->foreground(1).color(), QColor(255, 0, 0));
        QVERIFY(list->topLevelItem(1)->foreground(1).color() != QColor(255, 0, 0));
        // Visibility relative to the window tells whether the button itself was hidden, whatever
        // the state of the window around it.
        QVERIFY(!history->control("copytoclipboardbtn")->isVisibleTo(history));
        // "不使用" after a selection, then closing: no choice.
        list->setCurrentItem(list->topLevelItem(1));
        history->click("nousebtn");
        history->click("closebtn");
        QVERIFY(wait_until([&] {
            return desk.context().navigator.open_window("sendhistory", dialog) == nullptr;
        }));
        QVERIFY(dialog->compose_box(1)->toPlainText().isEmpty());
        QVERIFY(find<QRadioButton>(dialog, "goodstype1")->isChecked());

        // Using the 车源 row selects 即时车源 and replaces the page's text.
        set_text(dialog, "testrichedit1", "旧的");
        dialog->click("sendhistorybtn");
        history = qobject_cast<SendHistoryDialog*>(
            desk.context().navigator.open_window("sendhistory", dialog));
        history->click("usebtn");  // nothing selected: stays open
        QVERIFY(desk.context().navigator.open_window("sendhistory", dialog) != nullptr);
        // Row 1 is the older notice, "另一条", stored with type 2. Using it has to switch the page
        // from goods to trucks as well as bring back the text.
        history->list()->setCurrentItem(history->list()->topLevelItem(1));
        history->click("usebtn");
        QVERIFY(wait_until([&] {
            return desk.context().navigator.open_window("sendhistory", dialog) == nullptr;
        }));
        QCOMPARE(dialog->compose_box(1)->toPlainText(), QStringLiteral("另一条"));
        QVERIFY(find<QRadioButton>(dialog, "carstype1")->isChecked());

        // Delete, then clear.
        dialog->click("sendhistorybtn");
        history = qobject_cast<SendHistoryDialog*>(
            desk.context().navigator.open_window("sendhistory", dialog));
        // Row 0 is "同一条信息". Counting by text as well as in total shows that this row left the
        // table and the other one stayed.
        history->list()->setCurrentItem(history->list()->topLevelItem(0));
        history->click("delbtn");
        QCOMPARE(history->list()->topLevelItemCount(), 1);
        QCOMPARE(desk.count("select count(*) from SendHistory_tbl where msg='另一条'"), 1);
        QCOMPARE(desk.count("select count(*) from SendHistory_tbl"), 1);
        history->click("clearbtn");
        QCOMPARE(history->list()->topLevelItemCount(), 0);
        QCOMPARE(desk.count("select count(*) from SendHistory_tbl"), 0);
        history->close();
        delete dialog;
    }

    void history_copies_to_the_clipboard_for_taiyuan() {
        Desk desk(sotp_port(), probe_port());
        std::unique_ptr<MainFrame> owned_frame(log_in(desk, "taiyuan"));
        MainFrame* frame = owned_frame.get();
        QVERIFY(frame != nullptr);
        // Written straight to the store, with a fixed time and with blanks left in the text, so
        // that neither depends on a publish. The hour 9 and the minute 5 make the list show its
        // leading zeros.
        SendHistoryStore(desk.db).record({0, 1, (3 << 24) + (9 << 16) + (9 << 8) + 5, "太原",
                                          "太原", "太原到北京 煤炭 30吨", "1"});
        SendHistoryDialog history(desk.context(), frame);
        history.show();
        QVERIFY(history.control("copytoclipboardbtn")->isVisible());
        QCOMPARE(history.list()->topLevelItem(0)->text(2), QStringLiteral("09:05"));
        // Known text is placed on the clipboard first; a copy without a selection must leave it
        // there rather than clear it.
        QApplication::clipboard()->setText("之前的内容");
        history.click("copytoclipboardbtn");  // nothing selected
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("之前的内容"));
        history.list()->setCurrentItem(history.list()->topLevelItem(0));
        history.click("copytoclipboardbtn");
        // The text is copied as stored, blanks included.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("太原到北京 煤炭 30吨"));
    }

    void compose_boxes_are_read_only_for_aids_only_users() {
        // "demo2" is the counter-example: the same checks run for both accounts, so boxes that
        // were read-only for everyone would fail.
        for (const char* account : {"aidsonly", "demo2"}) {
            Desk desk(sotp_port(), probe_port());
            std::unique_ptr<MainFrame> owned_frame(log_in(desk, account));
            MainFrame* frame = owned_frame.get();
            QVERIFY(frame != nullptr);
            const bool read_only = std::string_view(account) == "aidsonly";
            SendDialog dialog(desk.context(), frame, 0);
            for (int n = 1; n <= 3; ++n) {
                QCOMPARE(dialog.compose_box(n)->isReadOnly(), read_only);
                QCOMPARE(dialog.compose_box(n)->font().pixelSize(), 16);
                QVERIFY(dialog.compose_box(n)->font().bold());
            }
            SendYZDialog local(desk.context(), frame);
            QCOMPARE(local.compose_box()->isReadOnly(), read_only);
            if (read_only) {
                // No Phone1: its option is empty and disabled.
                auto* phone1 = find<QCheckBox>(&dialog, "phone1opt1");
                QVERIFY(phone1->text().isEmpty());
                QVERIFY(!phone1->isEnabled());
            }
        }
        // Just "10" qualifies of these three. "100" begins with the same two characters, so a
        // simple test of the beginning would give the wrong answer there.
        QVERIFY(!composes_with_aids_only("1"));
        QVERIFY(composes_with_aids_only("10"));
        QVERIFY(!composes_with_aids_only("100"));
    }

    void pickers_start_from_the_current_city() {
        Desk desk(sotp_port(), probe_port());
        std::unique_ptr<MainFrame> owned_frame(log_in(desk, "demo"));
        MainFrame* frame = owned_frame.get();
        QVERIFY(frame != nullptr);
        SendDialog dialog(desk.context(), frame, 0);
        for (int n = 1; n <= 3; ++n) {
            const QString s = QString::number(n);
            // The send-to province box puts "与出发城市相同" ahead of the provinces, and while it is
            // chosen the city box offers that one entry alone.
            QCOMPARE(entries(&dialog, "sendto_prov" + s).mid(0, 2),
                     QStringList({"与出发城市相同", "浙江"}));
            QCOMPARE(entries(&dialog, "sendto_city" + s), QStringList({"与出发城市相同"}));
            QCOMPARE(entries(&dialog, "from_prov" + s).first(), QStringLiteral("浙江"));
            QCOMPARE(find<QComboBox>(&dialog, "from_city" + s)->currentText(),
                     QStringLiteral("杭州"));
            QCOMPARE(entries(&dialog, "from_city" + s).first(), QStringLiteral("杭州"));
            QCOMPARE(find<QComboBox>(&dialog, "from_town" + s)->currentText(),
                     QStringLiteral("无"));
            QVERIFY(entries(&dialog, "from_town" + s).size() > 1);
        }
        for (int n = 1; n <= 4; ++n) {
            auto* province = find<QComboBox>(&dialog, QStringLiteral("to_prov%1").arg(n));
            // Index -1 means nothing is chosen: unlike the start city, an arrival place is not
            // filled in from the account's city, and it cannot be set to the same as the start.
            QCOMPARE(province->currentIndex(), -1);
            QCOMPARE(province->itemText(0), QStringLiteral("浙江"));
            QCOMPARE(province->findText("与出发城市相同"), -1);
        }
        // 辽宁 offers 海城 and 岫岩 in the start and arrival boxes, with their own towns.
        QVERIFY(choose_text(&dialog, "to_prov1", "辽宁"));
        QCOMPARE(entries(&dialog, "to_city1").mid(entries(&dialog, "to_city1").size() - 2),
                 QStringList({"海城", "岫岩"}));
        QVERIFY(choose_text(&dialog, "to_city1", "海城"));
        QStringList towns = entries(&dialog, "to_town1");
        // The 26 entries include the leading "无". The list for 岫岩 below has no such entry and
        // starts straight with a town.
        QCOMPARE(towns.size(), 26);
        QCOMPARE(towns.mid(0, 2), QStringList({"无", "海州街道"}));
        QVERIFY(choose_text(&dialog, "to_prov2", "辽宁"));
        QVERIFY(choose_text(&dialog, "to_city2", "岫岩"));
        towns = entries(&dialog, "to_town2");
        QCOMPARE(towns.size(), 21);
        QCOMPARE(towns.first(), QStringLiteral("阜昌街道"));
        QVERIFY(choose_text(&dialog, "sendto_prov1", "辽宁"));
        // A notice can start from 海城 or arrive there, but cannot be sent to it. This fits the
        // publishing case where a start in 海城 goes out to 鞍山.
        QCOMPARE(entries(&dialog, "sendto_city1").indexOf("海城"), -1);
        QCOMPARE(entries(&dialog, "sendto_city1").first(), QStringLiteral("沈阳"));
        // The single-box window offers no "与出发城市相同".
        SendYZDialog local(desk.context(), frame);
        QCOMPARE(entries(&local, "sendto_prov").first(), QStringLiteral("浙江"));
        QCOMPARE(entries(&local, "sendto_prov").indexOf("与出发城市相同"), -1);
        QCOMPARE(find<QComboBox>(&local, "sendto_city")->currentText(), QStringLiteral("杭州"));
    }

    void page_switches_and_contact_flags() {
        Desk desk(sotp_port(), probe_port());
        std::unique_ptr<MainFrame> owned_frame(log_in(desk, "quick"));
        MainFrame* frame = owned_frame.get();
        QVERIFY(frame != nullptr);
        OptionSwitches options(desk.db);
        // Options and stored choices are written before the window is built, since the constructor
        // reads them.
        options.set("ShowSend1", false);
        // Interval 20 and count entry 7 (beyond the list of a 杭州 account), NetPhone and
        // the second mobile only.
        AccountStore(desk.db).store_publish_choices("quick", PublishChoices{257, 20, 7});
        SendDialog dialog(desk.context(), frame, 0);
        QVERIFY(!find<QWidget>(&dialog, "send1btn")->isVisibleTo(&dialog));
        // Page index 0 was asked for, but its button is switched off, so the window opens on the
        // next page and marks that page's button as checked.
        QCOMPARE(dialog.page(), 1);
        QVERIFY(find<QAbstractButton>(&dialog, "send2btn")->isChecked());
        // The interval is stored in minutes and has to be turned back into an entry: 20 selects
        // "每20分钟重发一次", which is entry 3.
        QCOMPARE(find<QComboBox>(&dialog, "autosendinv1")->currentText(),
                 QStringLiteral("每20分钟重发一次"));
        // The count is stored as an entry number. The 杭州 list has entries 0 to 5, so 7 does not
        // fit and entry 1 is used instead.
        QCOMPARE(find<QComboBox>(&dialog, "autosendnum3")->currentIndex(), 1);
        QVERIFY(find<QCheckBox>(&dialog, "phone1opt2")->isChecked());
        QCOMPARE(find<QCheckBox>(&dialog, "phone1opt2")->text(), QStringLiteral("0571-1234"));
        QVERIFY(find<QCheckBox>(&dialog, "netphoneopt2")->isChecked());
        QCOMPARE(find<QCheckBox>(&dialog, "phone2_2opt2")->text(), QStringLiteral("0571-5550002"));
        QVERIFY(find<QCheckBox>(&dialog, "phone2_2opt2")->isVisibleTo(&dialog));
        QVERIFY(!find<QCheckBox>(&dialog, "phone2_2opt2")->isChecked());
        QVERIFY(!find<QCheckBox>(&dialog, "phone2_3opt2")->isVisibleTo(&dialog));
        QVERIFY(!find<QCheckBox>(&dialog, "mobile1opt2")->isChecked());
        QVERIFY(find<QCheckBox>(&dialog, "mobile2opt2")->isChecked());
        QVERIFY(!find<QCheckBox>(&dialog, "companyopt2")->isChecked());
        // The page buttons switch pages.
        dialog.click("send3btn");
        QCOMPARE(dialog.page(), 2);
    }

    void re_publish_choices_by_city() {
        // The counts offered depend on the city, so a stored entry number means something only
        // together with the city it is looked up for.
        QCOMPARE(resend_counts("日照"), (std::vector<int>{5, 10, 15, 20, 25, 30}));
        QCOMPARE(resend_counts("吉林"), (std::vector<int>{1, 2, 3, 4, 5, 10, 20, 40, 60}));
        QCOMPARE(resend_counts("杭州"), (std::vector<int>{1, 2, 3, 4, 5, 10}));
        QCOMPARE(interval_minutes(0), 0);
        QCOMPARE(interval_minutes(1), 5);
        QCOMPARE(interval_minutes(5), 40);
        // The reverse of interval_minutes: stored minutes give the entry number, so 5 leads back
        // to 1 and 20 to 3.
        QCOMPARE(interval_index(20), 3);
        QCOMPARE(interval_index(5), 1);
        QCOMPARE(count_index(3, "杭州"), 3);
        // A number beyond the city's list falls back to entry 1. 杭州 has six entries, so 7 is too
        // high there; 吉林 has nine, so 7 stands and 9, one past the last, falls back.
        QCOMPARE(count_index(7, "杭州"), 1);
        QCOMPARE(count_index(7, "吉林"), 7);
        QCOMPARE(count_index(9, "吉林"), 1);
        // The town suffix of 扬州 accounts.
        QCOMPARE(start_with_town("扬州", "扬州", "无", "扬州", "邗江"), std::string("扬州.邗江"));
        QCOMPARE(start_with_town("扬州", "扬州", "仪征", "扬州", "邗江"), std::string("扬州.仪征"));
        QCOMPARE(start_with_town("扬州", "南京", "无", "扬州", "邗江"), std::string("南京"));
        QCOMPARE(start_with_town("杭州", "杭州", "萧山", "杭州", ""), std::string("杭州"));
    }

    void single_box_window_publishes_every_contact_item() {
        Desk desk(sotp_port(), probe_port());
        std::unique_ptr<MainFrame> owned_frame(log_in(desk, "demo2"));
        MainFrame* frame = owned_frame.get();
        QVERIFY(frame != nullptr);
        ResultRecorder results(frame);
        SendYZDialog local(desk.context(), frame);
        local.show();
        set_text(&local, "testrichedit", "杭州到宁波 零担\n 5吨");
        tick(&local, "carstype", true);
        // Province before city: 南京 is in the city box only once 江苏 has been chosen.
        QVERIFY(choose_text(&local, "sendto_prov", "江苏"));
        QVERIFY(choose_text(&local, "sendto_city", "南京"));
        const int before = publications("demo2");
        local.click("sendmsgbtn");
        QVERIFY(wait_until([&] { return publications("demo2") == before + 1; }));
        auto got = server_->info().received_publish("demo2");
        QCOMPARE(got->type, 2);
        QCOMPARE(got->send_to, std::string("南京"));
        // One picker serves for both places in this window, so the chosen city is the start as
        // well as the destination.
        QCOMPARE(got->start, std::string("南京"));
        QCOMPARE(got->message, std::string("杭州到宁波零担5吨"));
        // Empty items still leave their separating blanks, hence the three in front of the mobile
        // number. Single blanks stand before the company and the name here, where the paged window
        // puts two.
        QCOMPARE(got->phone, std::string("   13805710002 杭州恒通货运部 李红梅"));
        QVERIFY(wait_until([&] { return !results.results.empty(); }));
        QCOMPARE(results.results, std::vector<int>{0});
        QVERIFY(local.compose_box()->toPlainText().isEmpty());
        QCOMPARE(desk.count("select count(*) from SendHistory_tbl where sendto='南京'"), 1);
        // Within the interval: the message, and nothing sent.
        set_text(&local, "testrichedit", "再发一条");
        // The first publish started the 60-second interval for the session, and the button can
        // still be clicked, so the refusal has to come from the click itself.
        local.click("sendmsgbtn");
        QCOMPARE(
            prompter_.shown.back().text,
            QStringLiteral("为维护正常网络环境两次发布必须间隔60秒以上，请不要频繁发布信息！"));
        local.click("clearbtn");
        QVERIFY(local.compose_box()->toPlainText().isEmpty());
    }

    void auto_close_and_no_prompt() {
        Desk desk(sotp_port(), probe_port());
        std::unique_ptr<MainFrame> owned_frame(log_in(desk, "quick"));
        MainFrame* frame = owned_frame.get();
        QVERIFY(frame != nullptr);
        OptionSwitches options(desk.db);
        options.set_adding_row("ShowSendPrompt", false);
        options.set_adding_row("SendAutoClose", true);
        ResultRecorder results(frame);
        // With SendAutoClose on, the window goes away by itself after the publish. A QPointer
        // turns null at that moment, where a plain pointer would be left dangling.
        QPointer<QWidget> dialog = desk.context().navigator.open_send(frame, 0);
        set_text(dialog, "testrichedit1", "自动关闭");
        qobject_cast<SendDialog*>(dialog.data())->click("sendmsg1btn");
        QVERIFY(wait_until([&] { return dialog == nullptr; }));
        // With the prompt switched off the main window gets no result at all, not even 0 for
        // success.
        QVERIFY(results.results.empty());
    }

    void a_published_notice_reaches_another_follower() {
        // Two desks give two separate sessions on the same server, so the notice can reach the
        // follower only by way of the server.
        Desk publisher(sotp_port(), probe_port());
        Desk follower(sotp_port(), probe_port());
        std::unique_ptr<MainFrame> owned_frame(log_in(publisher, "quick"));
        MainFrame* frame = owned_frame.get();
        std::unique_ptr<MainFrame> owned_other(log_in(follower, "demo2"));
        MainFrame* other = owned_other.get();
        QVERIFY(frame != nullptr && other != nullptr);
        LiveWatcher watcher;
        follower.client->add_handler(&watcher);
        // The live list may already hold notices from the login, so the count is compared with its
        // earlier value and not with 1.
        const int live_before = other->live_count();
        SendDialog dialog(publisher.context(), frame, 0);
        set_text(&dialog, "testrichedit1", "杭州到武汉 设备 10吨 直达");
        dialog.click("sendmsg1btn");
        // The watcher shows that the session received the notice, with its blanks removed; the
        // live count checked next shows that the main window took it in as well.
        QVERIFY(wait_until([&] { return watcher.count_of("杭州到武汉设备10吨直达") == 1; }));
        QVERIFY(wait_until([&] { return other->live_count() == live_before + 1; }));
        // A re-publication reaches the stream as well.
        QVERIFY(publisher.client->LogisticInfoReSend(1, "杭州", "杭州", "杭州到武汉设备10吨直达",
                                                     "0571-1234"));
        QVERIFY(wait_until([&] { return watcher.count_of("杭州到武汉设备10吨直达") == 2; }));
        QCOMPARE(server_->info().received_publish("quick")->republications, 1);
        // The watcher lives on the stack and is destroyed before the follower's desk, so the
        // client must let go of it first.
        follower.client->remove_handler(&watcher);
    }

    void main_window_opens_the_publishing_windows() {
        Desk desk(sotp_port(), probe_port());
        std::unique_ptr<MainFrame> owned_frame(log_in(desk, "yangzhou"));
        MainFrame* frame = owned_frame.get();
        QVERIFY(frame != nullptr);
        Navigator& navigator = desk.context().navigator;
        frame->click("sendbtn");
        auto* send = qobject_cast<SendDialog*>(navigator.open_window("send", frame));
        QVERIFY(send != nullptr);
        QCOMPARE(send->windowTitle(), QStringLiteral("发布"));
        QCOMPARE(send->page(), 0);
        send->close();
        // The name must be free again before the menu opens the window anew; otherwise the lookup
        // below could still find the old window on page 0.
        QVERIFY(wait_until([&] { return navigator.open_window("send", frame) == nullptr; }));
        frame->click("menu_send_send2");
        QVERIFY(wait_until([&] { return navigator.open_window("send", frame) != nullptr; }));
        send = qobject_cast<SendDialog*>(navigator.open_window("send", frame));
        // The second menu entry has to lead to the second page, index 1, whereas the toolbar
        // button opened the first.
        QCOMPARE(send->page(), 1);
        send->close();
        QVERIFY(wait_until([&] { return navigator.open_window("send", frame) == nullptr; }));
        frame->click("localsendbtn");
        auto* local = navigator.open_window("localsend", frame);
        QVERIFY(local != nullptr);
        QCOMPARE(local->windowTitle(), QStringLiteral("本地发布"));
        local->close();
    }

    void screenshots_of_the_publishing_windows() {
        // Kept with the build: page 1 of the publishing window and the single-box window.
        Desk desk(sotp_port(), probe_port());
        std::unique_ptr<MainFrame> owned_frame(log_in(desk, "quick"));
        QVERIFY(owned_frame != nullptr);
        QPointer<QWidget> send = desk.context().navigator.open_send(owned_frame.get(), 0);
        QPointer<QWidget> local = desk.context().navigator.open_local_send(owned_frame.get());
        // Gives both windows time to handle their show and layout events before they are grabbed.
        QTest::qWait(100);
        for (auto [window, file] : {std::pair{send.data(), "/send_dialog_page1.png"},
                                    std::pair{local.data(), "/send_yz_dialog.png"}}) {
            const QImage shot = window->grab().toImage();
            QVERIFY(shot.width() >= 620);
            // Something is drawn: the image is far from one colour.
            QSet<QRgb> colours;
            // Reading every seventh pixel in both directions is enough: a blank or failed drawing
            // has very few colours, while text with smoothed edges soon gives more than 20.
            for (int y = 0; y < shot.height(); y += 7)
                for (int x = 0; x < shot.width(); x += 7) colours.insert(shot.pixel(x, y));
            QVERIFY(colours.size() > 20);
            QVERIFY(shot.save(QStringLiteral(KEMO_ARTEFACT_DIR) + QString::fromLatin1(file)));
        }
        send->close();
        local->close();
    }

    void every_control_has_a_name() {
        // Names are installed and accessibility is made active before the windows are built, so
        // that it covers them from the start.
        install_accessibility();
        QAccessible::setActive(true);
        Desk desk(sotp_port(), probe_port());
        std::unique_ptr<MainFrame> owned_frame(log_in(desk, "quick"));
        MainFrame* frame = owned_frame.get();
        QVERIFY(frame != nullptr);
        SendDialog send(desk.context(), frame, 0);
        SendYZDialog local(desk.context(), frame);
        SendHistoryDialog history(desk.context(), frame);
        ReSendMgrDialog manager(desk.context(), frame);
        // The list type is spelled out because the four pointers have different types, from which
        // a common base class would not be deduced.
        for (QWidget* window : std::initializer_list<QWidget*>{&send, &local, &history, &manager}) {
            window->show();
            auto* stack = window->findChild<QStackedWidget*>("switch");
            // A window without a "switch" stack is checked once as it stands. With a stack, each
            // page is made current before the tree is read, since a stacked widget shows one page
            // at a time.
            for (int page = 0; page < (stack != nullptr ? stack->count() : 1); ++page) {
                if (stack != nullptr) stack->setCurrentIndex(page);
                auto tree = accessible_tree(QAccessible::queryAccessibleInterface(window));
                QVERIFY2(unnamed_controls(tree).isEmpty(),
                         qPrintable(unnamed_controls(tree).join("; ")));
            }
        }
    }

  private:
    static const std::vector<PublishCase>& cases();
    static const std::vector<const char*>& case_names();
};

// The names stand in the same order as the entries of cases(); a new case needs its name at the
// same position.
const std::vector<const char*>& SendWindowsTest::case_names() {
    static const std::vector<const char*> names = {
        "page 1, every contact item",
        "page 2, trucks, Phone1 only",
        "page 3, nothing ticked: every number",
        "page 1, a mobile piece and the company",
        "海城 to the start city goes to 鞍山",
        "another send-to city",
        "150 characters",
        "151 characters",
        "empty",
        "a character GBK lacks",
        "扬州: type prefix and town suffix",
    };
    return names;
}

// Built once, on first use, and then shared by all rows; the returned references stay valid for
// the whole run. A case with a message expects nothing to be sent, so its last five fields are
// left as placeholders.
const std::vector<PublishCase>& SendWindowsTest::cases() {
    static const std::vector<PublishCase> all = {
        {"quick",
         1,
         "杭州到上海 钢材30吨\n急走",
         nullptr,
         {},
         true,
         1,
         "杭州",
         "杭州",
         "杭州到上海钢材30吨急走",
         kQuickAllContacts},
        {"quick",
         2,
         "有车 9.6米",
         [](SendDialog& d) {
             tick(&d, "carstype2", true);
             // The options start from the account's stored choices, so all of them are cleared
             // before the single wanted one is ticked.
             untick_contacts(&d, 2);
             tick(&d, "phone1opt2", true);
         },
         {},
         true,
         2,
         "杭州",
         "杭州",
         "有车9.6米",
         "0571-1234"},
        {"quick",
         3,
         "求车",
         [](SendDialog& d) { untick_contacts(&d, 3); },
         {},
         true,
         1,
         "杭州",
         "杭州",
         "求车",
         "0571-1234 8888 0571-5550001 0571-5550002 13800000001 13900000002"},
        {"quick",
         1,
         "求车",
         [](SendDialog& d) {
             // The result keeps the two blanks before the company although the items between them
             // and the contact name are left out.
             untick_contacts(&d, 1);
             tick(&d, "mobile2opt1", true);
             tick(&d, "companyopt1", true);
         },
         {},
         true,
         1,
         "杭州",
         "杭州",
         "求车",
         "13900000002  杭州快运公司"},
        {"quick",
         1,
         "海城发货",
         [](SendDialog& d) {
             // 辽宁 has to be chosen first to bring 海城 into the city box. The send-to boxes stay at
             // "与出发城市相同", and the notice goes out to 鞍山 while its start remains 海城.
             choose_text(&d, "from_prov1", "辽宁");
             choose_text(&d, "from_city1", "海城");
         },
         {},
         true,
         1,
         "鞍山",
         "海城",
         "海城发货",
         kQuickAllContacts},
        {"quick",
         2,
         "去上海",
         [](SendDialog& d) {
             choose_text(&d, "sendto_prov2", "上海");
             // The town picked here must not show in the result: the start is sent as plain "杭州",
             // in contrast to the 扬州 case, where ".邗江" is added.
             choose_text(&d, "from_town2", "萧山");
         },
         {},
         true,
         1,
         "上海",
         "杭州",
         "去上海",
         kQuickAllContacts},
        {"quick",
         1,
         text_of_length(150),
         nullptr,
         {},
         true,
         1,
         "杭州",
         "杭州",
         text_of_length(150).toStdString(),
         kQuickAllContacts},
        {"quick", 1, text_of_length(151), nullptr, "每条信息最多不得超过150个字符！", false, 0, "",
         "", "", ""},
        {"quick", 1, "", nullptr, "您还没有填写信息内容！", false, 0, "", "", "", ""},
        {"quick", 1, "杭州😀到上海₩", nullptr,
         "信息中含有无法发布的字符：😀 ₩，请删除或替换后再发布！", false, 0, "", "", "", ""},
        {"yangzhou",
         1,
         "扬州到南京 钢材",
         nullptr,
         {},
         true,
         1,
         "扬州",
         "扬州.邗江",
         "[货源]扬州到南京钢材",
         "13905140006  扬州远航物流  杨立新"},
    };
    return all;
}

}  // namespace kemo

// The test class is declared in this source file with Q_OBJECT, so its moc output has to be
// included after the class; without it the test slots could not be linked or found.
KEMO_TEST_MAIN(kemo::SendWindowsTest)
#include "send_windows_test.moc"
