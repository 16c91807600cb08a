// The detail view against a reference server on ephemeral loopback ports: what it shows
// for a notice, which buttons it offers, the server's answers in the view and in the list
// rows, blocking, favourites, the rating, the reservation address, the call menu, and its
// opening from the main window's lists.
#include <httplib.h>

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "clientcomm/md5.h"
#include "db/cppsqlite3_query.h"
#include "dev_server.h"
#include "foreign_ipc.h"
#include "info/favourites.h"
#include "notice.h"
#include "platform/phone_assistant.h"
#include "test_main.h"
#include "ui/collections/favorites_dialog.h"
#include "ui/detail/detail_dialog.h"
#include "ui/detail/integrity_dialog.h"
#include "ui/detail/user_info_dialog.h"
#include "ui/framework/skin_loader.h"
#include "ui/list/message_element.h"
#include "ui/list/message_list.h"
#include "ui/main/main_frame.h"
#include "ui/widgets/rich_label.h"
#include "web/detail_pages.h"
#include "window_test_base.h"

namespace kemo {

using namespace test;

namespace {

constexpr std::int32_t kDemoId = 1001;         // the account "demo"
constexpr std::int32_t kPublisherId = 100002;  // a generated publisher (7 divides it)

// Builds a row that belongs to no list yet. The local ID is the distance of the GlobalID from
// Notice::kGlobalIdBase; a GlobalID not above that base takes 5, which avoids a zero or negative
// ID.
RowPtr record_row(std::int32_t user_id, std::int32_t global_id, const std::string& state,
                  const std::string& phone = "0571-86001001", const std::string& ext = "") {
    RowPtr row = make_row();
    InformationRecord& r = row->record;
    r.ID = global_id > Notice::kGlobalIdBase ? global_id - Notice::kGlobalIdBase : 5;
    r.GlobalID = global_id;
    r.UserID = user_id;
    r.TypeID = 1;
    r.FromCity = "杭州";
    r.ToCity = "上海";
    r.Message = "杭州到上海，有20吨钢材，求9.6米高栏";
    r.Phone = phone;
    r.State = state;
    r.SendTime = "2026-12-13 10:00:00";
    r.Ext = ext;
    return row;
}

// A missing control reads as disabled, so a check for a disabled button does not prove that it
// exists. That the routed buttons exist is the matter of declared_controls_are_in_their_layouts.
bool enabled(DetailDialog* d, const char* name) {
    auto* w = d->control(QString::fromLatin1(name));
    return w != nullptr && w->isEnabled();
}

// Tries the three kinds of widget whose text the tests compare. A cast of a null pointer gives
// null again, so an absent control falls through to "<missing>" and fails the comparison legibly
// instead of crashing.
QString text_of(DetailDialog* d, const char* name) {
    QWidget* w = d->control(QString::fromLatin1(name));
    if (auto* l = qobject_cast<CRichLabel*>(w)) return l->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QPushButton*>(w)) return b->text();
    return QStringLiteral("<missing>");
}

// Answers No to every question.
class RefusingPrompter : public RecordingPrompter {
  public:
    // The base class still records the question in shown, so a test can check its text; only the
    // answer is replaced.
    bool ask_yes_no(QWidget* owner, const QString& caption, const QString& text) override {
        RecordingPrompter::ask_yes_no(owner, caption, text);
        return false;
    }
};

}  // namespace

// Deletes the main window when a test ends, also when a check failed: before its desk.
struct FrameGuard {
    // A QPointer turns null once the window has been deleted elsewhere, and deleting null does
    // nothing, so the guard cannot delete the window twice. It has to be declared after the Desk
    // to be destroyed before it.
    QPointer<MainFrame> frame;
    ~FrameGuard() { delete frame.data(); }
};

// A typical test makes a Desk, logs in as "demo", sets up the guard, builds a row and lets the
// navigator open the detail view on it. The server's answers arrive later, so results are awaited
// with wait_until, while effects that must be immediate are checked before the first wait. The
// messages the windows show collect in prompter_, where was_shown() looks for them.
class DetailWindowTest : public WindowTestBase {
    Q_OBJECT

    // The main window of "demo", and its web back end at the test server.
    MainFrame* open_main(Desk& desk) {
        // Set before the login, so that whatever the main window takes from the deployment already
        // carries the test server's port.
        desk.deployment.web_side_port = http_port();
        return log_in(desk, "demo");
    }

    // Publishes a notice as `account`; its GlobalID.
    std::int32_t publish(const char* account, const char* phone) {
        // Publishing on the server makes the notice known there under its GlobalID and owned by
        // the account, which the phone, trade and delete requests of the tests depend on.
        httplib::Client http("127.0.0.1", http_port());
        http.set_default_headers({{"X-Kemo-Admin-Token", admin_token()}});
        auto answer = http.Post("/admin/publish", httplib::Params{{"account", account},
                                                                  {"city", "杭州"},
                                                                  {"message", "测试信息，求车"},
                                                                  {"phone", phone}});
        // The result is false when no reply came at all, so it is tested before the status is
        // read. A failure gives 0, as does a reply without a GlobalID because of toInt(); callers
        // therefore check for a value above 0.
        if (!answer || answer->status != 200) return 0;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(answer->body));
        return doc.object().value(QStringLiteral("GlobalID")).toInt();
    }

    // Compares whole texts and looks at everything recorded since prompter_.shown was last
    // cleared, so a message from an earlier step still counts.
    bool was_shown(const QString& text) const {
        for (const Shown& s : prompter_.shown)
            if (s.text == text) return true;
        return false;
    }

  private slots:
    void declared_controls_are_in_their_layouts() {
        Desk desk(1, 1);
        struct Window {
            const char* layout;
            QStringList names;
        };
        DetailDialog detail(desk.context(), nullptr);
        UserInfoDialog info(desk.context(), 0);
        IntegrityDialog integrity(desk.context(), 3);
        // Loads each layout on its own and looks up every routed name as a QPushButton. A renamed
        // button or a misspelt route then fails with both the layout and the name in the message.
        for (const auto& [layout, names] :
             {Window{"detail_dialog.xml", detail.controls().controls()},
              Window{"userinfo_dialog.xml", info.controls().controls()},
              Window{"Integrity_dialog.xml", integrity.controls().controls()}}) {
            QWidget* root = load_layout(QString::fromLatin1(layout));
            QVERIFY2(root != nullptr, layout);
            for (const QString& name : names) {
                QVERIFY2(root->findChild<QPushButton*>(name) != nullptr,
                         qPrintable(QString::fromLatin1(layout) + ": " + name));
            }
            delete root;
        }
        // The loop above would also pass with a shorter list, so the count catches a route that
        // has been dropped.
        QCOMPARE(detail.controls().controls().size(), 12);
        // The view's other named controls.
        for (const char* name : {"detail_msg", "detail_tel", "txtFromCity", "txtToCity", "txtstate",
                                 "txtSendTime", "downloadpanel", "teltype", "downstate"}) {
            QVERIFY2(detail.control(QString::fromLatin1(name)) != nullptr, name);
        }
        auto* models = qobject_cast<QComboBox*>(detail.control(QStringLiteral("teltype")));
        QCOMPARE(models->count(), 3);
        QCOMPARE(models->itemText(1), QStringLiteral("华为ETS2222+"));
        // isHidden() tells that the panel itself was hidden. isVisible() would be false here in
        // any case, because the dialog has not been shown.
        QVERIFY(detail.control(QStringLiteral("downloadpanel"))->isHidden());
        // This test does not go through open_main(), so the address carries the port the Desk
        // started with and not http_port().
        QCOMPARE(integrity.page().toString(),
                 QStringLiteral("http://127.0.0.1:1/UserTrust/trustDemo.aspx?uid=3"));
    }

    // Each row gives a notice and the expected state of four buttons. Trading needs the user's own
    // notice, a GlobalID and the normal state; deleting needs the same, but also works on a traded
    // notice. Reserving needs another user's notice with a Mid in Ext, and the profile needs a
    // UserID other than 0. The networked row has a Mid too, which shows that a Mid alone does not
    // allow a reservation.
    void button_rules_data() {
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("global");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<bool>("trade");
        QTest::addColumn<bool>("del");
        QTest::addColumn<bool>("reserve");
        QTest::addColumn<bool>("profile");
        const QString mid = QStringLiteral(R"({"CreateCity":"杭州","Mid":12345})");
        QTest::newRow("own, normal") << kDemoId << 100000007 << "正常"
                                     << "" << true << true << false << true;
        QTest::newRow("own, traded") << kDemoId << 100000007 << "已成交"
                                     << "" << false << true << false << true;
        QTest::newRow("own, deleted") << kDemoId << 100000007 << "已删除"
                                      << "" << false << false << false << true;
        QTest::newRow("own, no GlobalID")
            << kDemoId << 0 << "正常" << mid << false << false << false << true;
        QTest::newRow("another's, with Mid")
            << kPublisherId << 100000007 << "正常" << mid << false << false << true << true;
        QTest::newRow("another's, no Mid") << kPublisherId << 100000007 << "正常"
                                           << "{}" << false << false << false << true;
        QTest::newRow("networked")
            << 0 << 100000007 << "正常" << mid << false << false << false << false;
    }

    void button_rules() {
        QFETCH(int, user);
        QFETCH(int, global);
        QFETCH(QString, state);
        QFETCH(QString, ext);
        QFETCH(bool, trade);
        QFETCH(bool, del);
        QFETCH(bool, reserve);
        QFETCH(bool, profile);
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = open_main(desk);
        FrameGuard guard{frame};
        QVERIFY(frame != nullptr);
        RowPtr row =
            record_row(user, global, state.toStdString(), "0571-86001001", ext.toStdString());
        QPointer<DetailDialog> detail = desk.context().navigator.open_detail(frame, row.get());
        QVERIFY(detail != nullptr);
        QCOMPARE(detail->windowTitle(), QStringLiteral("详细信息"));
        QCOMPARE(enabled(detail, "TradeMsgbtn"), trade);
        QCOMPARE(enabled(detail, "DelMsgbtn"), del);
        QCOMPARE(enabled(detail, "ReserveCarbtn"), reserve);
        QCOMPARE(enabled(detail, "userbtn"), profile);
        // Only the networked row has profile false, so the flag also tells which caption to expect
        // here and whether there is a publisher to block further down.
        QCOMPARE(text_of(detail, "userbtn"),
                 profile ? QStringLiteral("{u}{l}用户发布,点击查看详细资料{/l}{/u}")
                         : QStringLiteral("联网信息"));
        QVERIFY(enabled(detail, "FavMsgbtn"));
        QCOMPARE(text_of(detail, "FavMsgbtn"), QStringLiteral("收  藏"));
        QCOMPARE(text_of(detail, "add2BlackListbtn"), QStringLiteral("屏 蔽"));
        // A networked notice has nobody to block.
        QCOMPARE(enabled(detail, "add2BlackListbtn"), profile);
        QCOMPARE(text_of(detail, "txtstate"), state);
        // The row's state decides the colour: the traded and deleted rows expect red, the normal
        // ones black.
        QCOMPARE(qobject_cast<QLabel*>(detail->control(QStringLiteral("txtstate")))->styleSheet(),
                 state == QStringLiteral("正常") ? QStringLiteral("color: black;")
                                                 : QStringLiteral("color: red;"));
        QCOMPARE(text_of(detail, "txtFromCity"), QStringLiteral("杭州"));
        QCOMPARE(text_of(detail, "txtSendTime"), QStringLiteral("2026-12-13 10:00:00"));
        QVERIFY(text_of(detail, "detail_msg").contains(QStringLiteral("杭州到上海")));
        // The label holds the number wrapped in font and colour markup, and the comparison covers
        // both. The bare number is what phone_text() returns.
        QCOMPARE(text_of(detail, "detail_tel"),
                 QStringLiteral("{f 微软雅黑 20 bold}{c #FF0000}0571-86001001{/c}{/f}"));
        // A networked notice has no rating to fetch.
        if (user == 0) QVERIFY(!detail->rating_running() && detail->rating_text().empty());
    }

    void phone_is_fetched_when_the_record_has_none() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = open_main(desk);
        FrameGuard guard{frame};
        QVERIFY(frame != nullptr);
        // The notice has to exist on the server, because the view can only learn the missing
        // number from there.
        const std::int32_t global = publish("demo2", "0571-88886666");
        QVERIFY(global > 0);
        // Carries the GlobalID the server has just given and an empty phone. The empty phone is
        // what makes the view ask for the number.
        RowPtr row = record_row(1002, global, "正常", "");
        QPointer<DetailDialog> detail = desk.context().navigator.open_detail(frame, row.get());
        // Compared before the wait below begins, while the prompt still stands in place of the
        // number.
        QCOMPARE(text_of(detail, "detail_tel"),
                 QStringLiteral("{f 微软雅黑 20 bold}{c #FF0000}请双击信息显示电话{/c}{/f}"));
        QVERIFY(wait_until([&] { return detail->phone_text() == "0571-88886666"; }));
        QCOMPARE(text_of(detail, "detail_tel"),
                 QStringLiteral("{f 微软雅黑 20 bold}{c #FF0000}0571-88886666{/c}{/f}"));
        // The list row keeps its prompt: the record's Phone is unchanged.
        QCOMPARE(row->record.Phone, std::string());
    }

    void traded_then_deleted_in_the_view_and_the_row() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = open_main(desk);
        FrameGuard guard{frame};
        QVERIFY(frame != nullptr);
        const std::int32_t global = publish("demo", "13805710001");
        QVERIFY(global > 0);
        RowPtr row = record_row(kDemoId, global, "正常", "13805710001");
        // append() takes the row over and leaves the local pointer empty, so the raw pointer for
        // the later checks is fetched first.
        CMessageElementUI* shown = row.get();
        // The row lives in a list, as a double-clicked one does.
        QVERIFY(frame->master()->append(std::move(row)));
        QPointer<DetailDialog> detail = desk.context().navigator.open_detail(frame, shown);
        detail->click(QStringLiteral("TradeMsgbtn"));
        // Checked before any wait: the button goes off with the click and not with the answer, so
        // a second click cannot send the same request again.
        QVERIFY(!enabled(detail, "TradeMsgbtn"));
        QVERIFY(wait_until([&] { return was_shown(QStringLiteral("信息已成交！")); }));
        // The answer is written into the very record the list shows, so the list row changes along
        // with the view. The message keeps its text and gets the state in brackets in front.
        QCOMPARE(shown->record.State, std::string("已成交"));
        QCOMPARE(shown->record.Message, std::string("[已成交]杭州到上海，有20吨钢材，求9.6米高栏"));
        QCOMPARE(text_of(detail, "txtstate"), QStringLiteral("已成交"));
        QVERIFY(enabled(detail, "DelMsgbtn"));
        detail->click(QStringLiteral("DelMsgbtn"));
        // Deleting ends trading as well, so both buttons are off even before the server has
        // answered.
        QVERIFY(!enabled(detail, "DelMsgbtn") && !enabled(detail, "TradeMsgbtn"));
        QVERIFY(wait_until([&] { return was_shown(QStringLiteral("信息删除成功！")); }));
        // Unlike trading, deleting replaces the whole message, including the earlier "[已成交]", and
        // empties the phone.
        QCOMPARE(shown->record.State, std::string("已删除"));
        QCOMPARE(shown->record.Message, std::string("此信息已删除"));
        QCOMPARE(shown->record.Phone, std::string());
        QVERIFY(!enabled(detail, "DelMsgbtn"));
        // A refused answer (deleted already) changes nothing and says nothing.
        prompter_.shown.clear();
        // Sent through the client directly, because the view's own button is off by now.
        desk.client->DeleteMyMsg(global);
        desk.client->GetInfoPhone(1);  // answered after the refusal
        // Nothing is expected to happen, so there is no condition to wait for; the fixed pause
        // lets the answers come in before the check.
        QTest::qWait(300);
        QVERIFY(!was_shown(QStringLiteral("信息删除成功！")));
    }

    void blocking_waits_for_the_profile() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = open_main(desk);
        FrameGuard guard{frame};
        QVERIFY(frame != nullptr);
        RowPtr row = record_row(kPublisherId, 100000007, "正常");
        QPointer<DetailDialog> detail = desk.context().navigator.open_detail(frame, row.get());
        // No: nothing changes.
        RefusingPrompter refusing;
        set_prompter(&refusing);
        detail->click(QStringLiteral("add2BlackListbtn"));
        // The refusing prompter serves this one click only. The fixture's own is put back for the
        // steps that need a Yes.
        set_prompter(&prompter_);
        QCOMPARE(refusing.shown.size(), std::size_t(1));
        QCOMPARE(refusing.shown[0].text, QStringLiteral("您确定要将此用户加入屏蔽名单吗？"));
        QVERIFY(enabled(detail, "add2BlackListbtn") && !detail->block_requested());
        // Yes: the button goes at once, the entry comes with the profile.
        detail->click(QStringLiteral("add2BlackListbtn"));
        QVERIFY(!enabled(detail, "add2BlackListbtn"));
        QVERIFY(detail->block_requested());
        // The entry needs the publisher's name, which only the profile brings. Until it arrives
        // block_requested() holds the wish, and the block list stays unchanged.
        QVERIFY(!desk.blocks->is_blocked(kPublisherId));
        QVERIFY(wait_until([&] { return desk.blocks->is_blocked(kPublisherId); }));
        const auto entries = desk.blocks->entries();
        QCOMPARE(entries.size(), std::size_t(1));
        // "RealName,Company" of the publisher's profile.
        QVERIFY(entries[0].name.find(',') != std::string::npos);
        // The comma alone takes one byte, so a size above 2 means that at least two bytes of name
        // or company stand beside it.
        QVERIFY(entries[0].name.size() > 2);
        QCOMPARE(text_of(detail, "add2BlackListbtn"), QStringLiteral("已屏蔽"));
        QVERIFY(!detail->block_requested());
        QVERIFY(text_of(detail, "detail_msg").contains(QStringLiteral("此信息已屏蔽")));
        // A view of the same publisher opens blocked.
        RowPtr again = record_row(kPublisherId, 100000008, "正常");
        // The same window is given a different notice of the same publisher. Blocking goes by the
        // UserID, so the new GlobalID makes no difference.
        detail->show_record(again.get());
        QCOMPARE(text_of(detail, "add2BlackListbtn"), QStringLiteral("已屏蔽"));
        QVERIFY(!enabled(detail, "add2BlackListbtn"));
        // Unblocked in the manager: the open view shows the notice and offers the block.
        desk.blocks->unblock(kPublisherId);
        // There is no wait after unblock(): the view follows the block list within the call. A
        // change that moved the notification to a later event would fail here.
        QCOMPARE(text_of(detail, "add2BlackListbtn"), QStringLiteral("屏 蔽"));
        QVERIFY(enabled(detail, "add2BlackListbtn"));
        QVERIFY(!text_of(detail, "detail_msg").contains(QStringLiteral("此信息已屏蔽")));
        // Blocked from elsewhere: shown at once too.
        desk.blocks->block(kPublisherId, "x,y");
        QCOMPARE(text_of(detail, "add2BlackListbtn"), QStringLiteral("已屏蔽"));
        QVERIFY(text_of(detail, "detail_msg").contains(QStringLiteral("此信息已屏蔽")));
    }

    void favourite_is_kept_once() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = open_main(desk);
        FrameGuard guard{frame};
        QVERIFY(frame != nullptr);
        RowPtr row = record_row(kPublisherId, 100000009, "正常", "0571-1234567");
        // The quotes would end a string early in an SQL statement put together without escaping,
        // so the text has to come back unchanged.
        row->record.Message = "it's a 'quoted' notice";
        QPointer<DetailDialog> detail = desk.context().navigator.open_detail(frame, row.get());
        detail->click(QStringLiteral("FavMsgbtn"));
        QCOMPARE(text_of(detail, "FavMsgbtn"), QStringLiteral("已收藏"));
        QVERIFY(!enabled(detail, "FavMsgbtn"));
        detail->show_record(row.get());  // shown again: the button is offered again
        QVERIFY(enabled(detail, "FavMsgbtn"));
        detail->click(QStringLiteral("FavMsgbtn"));
        QCOMPARE(text_of(detail, "FavMsgbtn"), QStringLiteral("已收藏"));
        const auto kept = load_favourites(desk.db);
        // The second click reported success as well, yet the same notice is stored only once.
        QCOMPARE(kept.size(), std::size_t(1));
        QCOMPARE(kept[0].Message, std::string("it's a 'quoted' notice"));
        // What is kept is the phone text of the view, not the record's Phone. The two differ once
        // a rating has put a hot line in front of the number.
        QCOMPARE(kept[0].Phone, detail->phone_text());
    }

    void rating_shows_stars_and_puts_a_hot_line_first() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = open_main(desk);
        FrameGuard guard{frame};
        QVERIFY(frame != nullptr);
        // What the back end says of the publisher.
        httplib::Client http("127.0.0.1", http_port());
        // Asks for the rating directly, so that the expected stars and hot line come from the
        // server's own reply and are not written into the test.
        auto answer = http.Get("/UserTrust/trustProcess.aspx?uid=" + std::to_string(kPublisherId));
        QVERIFY(answer && answer->status == 200);
        const auto rating = read_rating(answer->body);
        // The publisher must have a hot line, or the check that it is put in front of the number
        // would prove nothing.
        QVERIFY(rating && !rating->phone.empty());
        RowPtr row = record_row(kPublisherId, 100000007, "正常", "0571-86001001");
        QPointer<DetailDialog> detail = desk.context().navigator.open_detail(frame, row.get());
        // Until the answer arrives the view shows empty stars, while rating_text() is still empty.
        // That is why the wait below looks at rating_text() and not at the label.
        QCOMPARE(text_of(detail, "Integrity"), QString::fromStdString(empty_rating_markup()));
        QVERIFY(wait_until([&] { return !detail->rating_text().empty(); }));
        QCOMPARE(detail->rating_text(), rating_markup(rating->star));
        QCOMPARE(text_of(detail, "Integrity"), QString::fromStdString(rating_markup(rating->star)));
        // The two are joined as they are: if anything separates them, it is already part of the
        // rating's phone.
        QCOMPARE(detail->phone_text(), rating->phone + "0571-86001001");
        // Another record: the rating starts again from empty stars.
        RowPtr other = record_row(0, 100000010, "正常");
        detail->show_record(other.get());
        QVERIFY(detail->rating_text().empty());
        QCOMPARE(text_of(detail, "Integrity"), QString::fromStdString(empty_rating_markup()));
        // Gives a late answer for the earlier record time to arrive; it must not fill in the stars
        // of the one now shown.
        QTest::qWait(200);
        QVERIFY(detail->rating_text().empty());
    }

    void reservation_page_carries_the_values_on_the_back_end() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = open_main(desk);
        FrameGuard guard{frame};
        QVERIFY(frame != nullptr);
        RowPtr row =
            record_row(kPublisherId, 100000011, "正常", "1", R"({"Mid":4321,"CreateCity":"杭州"})");
        QPointer<DetailDialog> detail = desk.context().navigator.open_detail(frame, row.get());
        // The number comes out of the JSON text in the record's Ext, and returns below as the cid
        // of the address.
        QCOMPARE(detail->mid(), 4321);
        const QString address = QString::fromStdString(detail->reservation_address());
        // uid is the notice's publisher and id the logged-in account; gid is the GlobalID, and pwd
        // the upper-case MD5 of the password. Each arg() fills the lowest-numbered marker left, so
        // the three calls must stay in this order.
        const QString expected =
            QStringLiteral(
                "http://127.0.0.1:%1/tms/BgManage/Defalut.aspx?type=3&uid=%2&gid=100000011"
                "&cid=4321&id=1001&pwd=%3&x=")
                .arg(http_port())
                .arg(kPublisherId)
                .arg(QString::fromStdString(md5_hex_upper("demo123")));
        QVERIFY2(address.startsWith(expected), qPrintable(address));
        // The value of x is not fixed, so only the start of the address is compared. What follows
        // must be 24 characters long, the length of a cache token.
        QCOMPARE(address.size(), expected.size() + 24);
    }

    void call_menu_offers_the_numbers_and_hands_one_to_the_assistant() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = open_main(desk);
        FrameGuard guard{frame};
        QVERIFY(frame != nullptr);
        RowPtr row = record_row(0, 100000012, "正常", "0571-86001001 13805710001");
        QPointer<DetailDialog> detail = desk.context().navigator.open_detail(frame, row.get());
        // Without the assistant: telephone links and the installer panel.
        PhoneAssistant assistant;
        // The shared memory outlives the process that made it. One left by an earlier run would
        // pass for a running assistant, so it is cleared first.
        assistant.remove();
        detail->click(QStringLiteral("CallTelbtn"));
        auto menu = detail->make_call_menu();
        QStringList items;
        // The menu also holds the install entry, so the numbers are picked out by their object
        // name.
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String("menu_tel_item")) items << a->text();
        QCOMPARE(items, QStringList({"0571-86001001", "13805710001"}));
        QAction* install = menu->findChild<QAction*>(QStringLiteral("menu_tel_install"));
        QVERIFY(install != nullptr);
        install->trigger();
        QVERIFY(!detail->control(QStringLiteral("downloadpanel"))->isHidden());
        detail->click(QStringLiteral("closedlpanel"));
        QVERIFY(detail->control(QStringLiteral("downloadpanel"))->isHidden());
        // With the assistant running: choosing a number hands it over without dashes.
        QVERIFY(assistant.create());
        // The menu is built anew, since the earlier one was made while no assistant was running
        // and has the install entry.
        menu = detail->make_call_menu();
        QVERIFY(menu->findChild<QAction*>(QStringLiteral("menu_tel_install")) == nullptr);
        menu->actions().at(0)->trigger();
        // The first entry reads 0571-86001001, and the assistant gets it as 057186001001.
        QCOMPARE(assistant.read_number(), std::string("057186001001"));
        // One choice posts the semaphore exactly once: the first call takes the wakeup and the
        // second finds none.
        QVERIFY(assistant.take_wakeup());
        QVERIFY(!assistant.take_wakeup());
        assistant.remove();
        // A short phone text offers nothing.
        RowPtr short_phone = record_row(0, 100000013, "正常", "123456");
        detail->show_record(short_phone.get());
        // Menus left by the first click would still be found below, so they are deleted before the
        // next click.
        qDeleteAll(detail->findChildren<QMenu*>());
        detail->click(QStringLiteral("CallTelbtn"));
        QVERIFY(detail->findChildren<QMenu*>().isEmpty());
        // The assistant was removed above, so this also shows that a text without a number does
        // not start it.
        QVERIFY(!detail->waiting_for_assistant());
    }

    void call_starts_the_assistant_and_waits_a_bounded_time_data() {
        QTest::addColumn<bool>("creates_memory");
        QTest::newRow("the assistant comes up") << true;
        QTest::newRow("it never comes up") << false;
    }

    void call_starts_the_assistant_and_waits_a_bounded_time() {
        QFETCH(bool, creates_memory);
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = open_main(desk);
        FrameGuard guard{frame};
        QVERIFY(frame != nullptr);
        PhoneAssistant assistant;
        assistant.remove();
        // An assistant in the data folder that notes its arguments and makes its memory,
        // private as the client requires (POSIX shared memory lives in /dev/shm), or one
        // that does nothing more.
        const std::string program = desk.dir.filePath("KemoPhone").toStdString();
        const std::string arguments = desk.dir.filePath("arguments").toStdString();
        {
            // The inner block closes the stream, so the script is complete on disk before the view
            // runs it.
            std::ofstream script(program);
            script << "#!/bin/sh\necho \"$@\" > '" << arguments << "'\n";
            if (creates_memory) {
                // A shell redirection creates files with mode 0666 less the umask, so 077 gives
                // 0600. head writes exactly the expected size, and memory_name() begins with a
                // slash, so it can follow /dev/shm directly.
                script << "umask 077\nhead -c " << PhoneAssistant::kMemorySize
                       << " /dev/zero > /dev/shm" << assistant.memory_name() << "\n";
            }
        }
        // The execute right is needed, because find_program passes over a file that cannot be run.
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        RowPtr row = record_row(0, 100000014, "正常", "13805710001");
        QPointer<DetailDialog> detail = desk.context().navigator.open_detail(frame, row.get());
        QElapsedTimer clock;
        // Started before the click, so that the times below cover the view's whole wait.
        clock.start();
        detail->click(QStringLiteral("CallTelbtn"));
        QVERIFY(detail->waiting_for_assistant());
        // The window is not blocked meanwhile, and the menu comes either way.
        QVERIFY(wait_until([&] { return !detail->findChildren<QMenu*>().isEmpty(); }, 5000));
        QVERIFY(!detail->waiting_for_assistant());
        QMenu* menu = detail->findChildren<QMenu*>().first();
        // The install entry is missing exactly when the assistant came up, which tells the two
        // ways to the menu apart.
        QCOMPARE(menu->findChild<QAction*>(QStringLiteral("menu_tel_install")) == nullptr,
                 creates_memory);
        // Without the memory the view has to use up its waiting time before it falls back to the
        // menu, hence the lower bound. The upper bound of 4 seconds holds for both rows and is
        // tighter than the 5 seconds the wait above allows.
        if (!creates_memory) QVERIFY(clock.elapsed() >= 2000);
        QVERIFY(clock.elapsed() < 4000);
        // It learnt the exchange account from its command line.
        QTRY_COMPARE(QString::fromStdString(testing::file_bytes(arguments)),
                     QStringLiteral("--account-id=%1\n").arg(desk.client->get_user_id()));
        // The script has ended, but the memory it made stays until it is removed and would look
        // like a running assistant to the next test.
        assistant.remove();
    }

    // Another account holds the assistant's memory name: the view does not take that for
    // the assistant, writes nothing there and still offers the numbers.
    void call_path_survives_a_foreign_memory_data() {
        QTest::addColumn<int>("kind");
        for (auto kind :
             {testing::Foreign::Empty, testing::Foreign::OpenToAll, testing::Foreign::OtherOwner}) {
            // The enum travels through the table as an int and is turned back in the test, so it
            // need not be registered as a Qt meta type.
            QTest::newRow(testing::to_string(kind)) << int(kind);
        }
    }

    void call_path_survives_a_foreign_memory() {
        QFETCH(int, kind);
        const auto foreign = testing::Foreign(kind);
        if (!testing::can_plant(foreign)) QSKIP("giving an object away needs root");
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = open_main(desk);
        FrameGuard guard{frame};
        QVERIFY(frame != nullptr);
        PhoneAssistant assistant;
        assistant.remove();
        QVERIFY(testing::plant_foreign_memory(assistant.memory_name(), PhoneAssistant::kMemorySize,
                                              foreign));
        // The file behind the memory is read directly, so the comparison does not depend on how
        // PhoneAssistant itself treats a foreign object.
        const std::string file = testing::memory_file(assistant.memory_name());
        const std::string before = testing::file_bytes(file);
        RowPtr row = record_row(0, 100000015, "正常", "13805710001");
        QPointer<DetailDialog> detail = desk.context().navigator.open_detail(frame, row.get());
        qDeleteAll(detail->findChildren<QMenu*>());
        detail->click(QStringLiteral("CallTelbtn"));  // no program installed: the menu at once
        QVERIFY(!detail->waiting_for_assistant());
        auto menu = detail->make_call_menu();
        // The install entry is offered as if nothing were running: a foreign object under the
        // right name does not count as the assistant.
        QVERIFY(menu->findChild<QAction*>(QStringLiteral("menu_tel_install")) != nullptr);
        QAction* item = menu->findChild<QAction*>(QStringLiteral("menu_tel_item"));
        QVERIFY(item != nullptr);
        // The tel: link is read from the tooltip, so the entry need not be triggered.
        QCOMPARE(item->toolTip(), QStringLiteral("tel:13805710001"));
        // Compared only after the click and the building of the menu, so a write by either would
        // show.
        QCOMPARE(testing::file_bytes(file), before);
        assistant.remove();
    }

    void double_click_opens_the_view_and_hands_it_new_rows() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = open_main(desk);
        FrameGuard guard{frame};
        QVERIFY(frame != nullptr);
        CMessageListUI* master = frame->master();
        QVERIFY(master->append(record_row(kPublisherId, 100000020, "正常")));
        QVERIFY(master->append(record_row(kPublisherId, 100000021, "正常")));
        // The list may hold other rows already, so the two new ones are addressed from its end:
        // 100000021 is at last and 100000020 just before it.
        const int last = master->slot_count() - 1;
        QVERIFY(master->activate_row(last));
        // The view opens some time after the double-click, and open_window() gives null until
        // then.
        QVERIFY(wait_until([&] {
            return desk.context().navigator.open_window(QStringLiteral("detail"), frame) != nullptr;
        }));
        auto* detail = qobject_cast<DetailDialog*>(
            desk.context().navigator.open_window(QStringLiteral("detail"), frame));
        QVERIFY(detail != nullptr && !detail->isModal());
        // The view holds the list's own row and not a copy, which is how its changes reach the
        // list.
        QCOMPARE(detail->row(), master->row_at(last));
        QVERIFY(master->activate_row(last - 1));
        // The window is open already, so the second double-click only gives it another row; the
        // comparison below proves that it is still the same window.
        QVERIFY(wait_until([&] { return detail->row() == master->row_at(last - 1); }));
        QCOMPARE(desk.context().navigator.open_window(QStringLiteral("detail"), frame), detail);
        // A reset list does not take the shown row away.
        CMessageElementUI* shown = detail->row();
        // With delayed destruction off, the row's survival cannot be owed to a delay in the list.
        // The view has to keep it alive itself.
        master->set_delayed_destroy(false);
        master->reset(0);
        QCOMPARE(detail->row(), shown);
        // Reads the record after the reset, so a row that was freed in spite of the equal pointer
        // has a chance to show.
        QCOMPARE(shown->record.GlobalID, 100000020);
    }

    void main_window_opens_the_favourites() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = open_main(desk);
        FrameGuard guard{frame};
        QVERIFY(frame != nullptr);
        QVERIFY(frame->controls().has(QStringLiteral("favoritesbtn")));
        QVERIFY(frame->control(QStringLiteral("favoritesbtn"))->isEnabled());
        frame->click(QStringLiteral("favoritesbtn"));
        // The lookup gives null when no such window is open, and the cast gives null for a window
        // of another class, so the check below covers both.
        auto* favourites = qobject_cast<FavoritesDialog*>(
            desk.context().navigator.open_window(QStringLiteral("favorites"), frame));
        QVERIFY(favourites != nullptr);
        QVERIFY(favourites->isModal() || favourites->windowModality() != Qt::NonModal);
        QCOMPARE(favourites->windowTitle(), QStringLiteral("收藏夹"));
    }

    void user_info_fills_from_the_profile() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = open_main(desk);
        FrameGuard guard{frame};
        QVERIFY(frame != nullptr);
        frame->click(QStringLiteral("menu_sys_userinfo"));
        auto* info = qobject_cast<UserInfoDialog*>(
            desk.context().navigator.open_window(QStringLiteral("userinfo"), frame));
        QVERIFY(info != nullptr);
        // Opened from the main window's menu, the dialog shows the logged-in user's own profile.
        QCOMPARE(info->user_id(), kDemoId);
        QCOMPARE(info->windowTitle(), QStringLiteral("用户信息"));
        // This text is there before the profile arrives, so it is compared ahead of the wait.
        QCOMPARE(info->field(QStringLiteral("txtaccount")), QStringLiteral("（用户名隐藏）"));
        // The name is empty until the profile comes, so its filling marks the arrival. The other
        // fields are then read without a wait of their own, which requires that they are filled
        // from the same answer.
        QVERIFY(wait_until([&] { return !info->field(QStringLiteral("txtrealname")).isEmpty(); }));
        QCOMPARE(info->field(QStringLiteral("txtrealname")), QStringLiteral("王建国"));
        QCOMPARE(info->field(QStringLiteral("txtcompany")), QStringLiteral("杭州顺达物流有限公司"));
        QCOMPARE(info->field(QStringLiteral("txtphone1")), QStringLiteral("0571-86001001"));
        QCOMPARE(info->field(QStringLiteral("txtyellowpage")), QStringLiteral("未开通"));
        // Empty in the profile: the credit site keeps its text, the web site reads "http://".
        QCOMPARE(info->field(QStringLiteral("txtcreditsite")),
                 QStringLiteral("该用户尚未申请成为本网信用会员"));
        QCOMPARE(info->field(QStringLiteral("txtwebsite")), QStringLiteral("http://"));
    }
};

}  // namespace kemo

KEMO_TEST_MAIN(kemo::DetailWindowTest)
#include "detail_window_test.moc"
