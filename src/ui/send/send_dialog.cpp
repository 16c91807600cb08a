/*
 * Runs the publishing window: the constructor loads the layout, fills its three pages from the
 * client's account data and the stored choices, then starts the throttle timer and registers for
 * answers. A click on a publish button checks the text, gathers the ticked contacts and the
 * places, sends the notice and only then stores the re-publishing entry, the history row and the
 * choices. The answer comes in through on_message, is posted back to the window as an event and
 * ends in show_result. Control names carry a page number from 1 to 3, while page indexes run from
 * 0 to 2.
 */
#include "ui/send/send_dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "clientcomm/i_client.h"
#include "clientcomm/resend_list.h"
#include "clientcomm/response.h"
#include "clientcomm/sotp_vocabulary.h"
#include "db/account_store.h"
#include "db/cppsqlite3_exception.h"
#include "db/option_switches.h"
#include "db/send_history_store.h"
#include "text/split_keywords.h"
#include "ui/framework/app_event.h"
#include "ui/framework/prompter.h"
#include "ui/framework/qt_window_timers.h"
#include "ui/framework/skin_loader.h"
#include "ui/main/main_frame_codes.h"
#include "ui/send/publish_rules.h"
#include "ui/send/send_aids.h"
#include "ui/send/send_common.h"
#include "ui/send/send_history_dialog.h"
#include "ui/send/send_pickers.h"
#include "ui/window_context.h"

namespace kemo {
namespace {

QString num(int n) { return QString::number(n); }
// Builds the layout's control names: named("sendmsg", 2, "btn") is "sendmsg2btn". Names with two
// numbers get the page appended by the caller, as in named("phone2_", 3, "opt") + num(1), which is
// "phone2_3opt1".
QString named(const char* prefix, int n, const char* suffix = "") {
    return QString::fromLatin1(prefix) + num(n) + QString::fromLatin1(suffix);
}

}  // namespace

// The order matters: the layout must be loaded before any control can be looked up, and the
// drop-downs are filled before the remembered choices are selected in them. The window registers
// for answers only once the dispatcher that shows them exists.
SendDialog::SendDialog(WindowContext& context, QWidget* main_window, int page)
    : QDialog(main_window), context_(context), main_window_(main_window) {
    setObjectName(QStringLiteral("SendDialog"));
    setWindowTitle(QStringLiteral("发布"));
    root_ = load_layout(QStringLiteral("sends_dialog.xml"), this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (root_ != nullptr) box->addWidget(root_);
    setMinimumSize(620, 620);
    // Read before fill_resend_boxes(), whose list of counts depends on this city.
    reference_city_ = context_.client.get_reference_city();

    pickers_ = std::make_unique<SendPickers>(root_, context_.client.current_city());
    pickers_->fill_send_dialog();
    name_combo_parts(root_);
    fill_contacts();
    fill_resend_boxes();
    apply_page_switches();
    // Some cities publish without re-publishing.
    if ((reference_city_ == "太原" && context_.client.get_city() == "太原") ||
        reference_city_ == "鞍山") {
        for (int n = 1; n <= 3; ++n) {
            if (QWidget* row = control(named("autosendLayout", n))) row->hide();
        }
    }
    for (int n = 1; n <= 3; ++n) prepare_compose_box(compose_box(n), context_.client);
    if (!context_.client.can_send_now()) {
        for (const char* name : {"sendmsg1btn", "sendmsg2btn"}) {
            if (QWidget* b = control(QString::fromLatin1(name))) b->setEnabled(false);
        }
    }
    declare_controls();
    controls_.connect_buttons(root_, this);
    // A requested index of 1 or 2 overrides the page apply_page_switches() picked; 0 leaves that
    // pick standing.
    if (page == 1 || page == 2) show_page(page);

    // The context may supply its own timers; without a factory the Qt ones are used.
    timers_ = context_.make_timers ? context_.make_timers() : std::make_unique<QtWindowTimers>();
    timers_->set_tick([this](int id) {
        if (id == kThrottleTimer) update_throttle();
    });
    timers_->start(kThrottleTimer, kThrottlePeriodMs);
    // Every code the window receives is a publish result.
    dispatcher_ = new AppEventDispatcher(this);
    dispatcher_->otherwise([this](AppEvent& e) { show_result(static_cast<int>(e.value())); });
    // The result is kept so that the destructor removes the handler only if it was really added.
    handler_added_ = context_.client.add_handler(this);
    // The writing aids attach to the pages here.
    aids_ = std::make_unique<SendAids>(*this);
    for (const QString& name : aids_->buttons())
        controls_.inert(name, QStringLiteral("answered by the writing aids (send_aids.cpp)"));
}

SendDialog::~SendDialog() {
    // Stopped here too, because a window can be destroyed without a close event having stopped the
    // timer.
    if (timers_) timers_->stop(kThrottleTimer);
    // No handler call may run into a half-destroyed window.
    if (handler_added_) context_.client.remove_handler(this);
}

QWidget* SendDialog::control(const QString& name) const { return find_control(root_, name); }

QComboBox* SendDialog::combo(const QString& name) const {
    return find_control<QComboBox>(root_, name);
}

// A control the layout lacks counts as not ticked, so callers need no null check.
bool SendDialog::ticked(const QString& name) const {
    auto* b = find_control<QAbstractButton>(root_, name);
    return b != nullptr && b->isChecked();
}

QPlainTextEdit* SendDialog::compose_box(int number) const {
    return find_control<QPlainTextEdit>(root_, named("testrichedit", number));
}

int SendDialog::page() const {
    auto* pages = find_control<QStackedWidget>(root_, QStringLiteral("switch"));
    return pages != nullptr ? pages->currentIndex() : 0;
}

// Takes an index from 0 and sets both the tab and the stacked page, so that they agree: 1 checks
// "send2btn" and shows the second page.
void SendDialog::show_page(int page) {
    if (auto* tab = find_control<QAbstractButton>(root_, named("send", page + 1, "btn")))
        tab->setChecked(true);
    if (auto* pages = find_control<QStackedWidget>(root_, QStringLiteral("switch")))
        pages->setCurrentIndex(page);
}

void SendDialog::choose(const QString& name, int index) {
    if (QComboBox* c = combo(name)) c->setCurrentIndex(index);
}

void SendDialog::apply_page_switches() {
    bool shown[3] = {true, true, true};
    try {
        OptionSwitches options(context_.db);
        for (int n = 1; n <= 3; ++n) shown[n - 1] = options.show_send(n);
        show_prompt_ = options.show_send_prompt();
        auto_close_ = options.send_auto_close();
    } catch (const CppSQLite3Exception&) {
        // Every page, the prompt, and no closing by itself.
    }
    // The tests below use isHidden(), which reads a tab's own hidden mark. While the constructor
    // runs the window is not on screen yet, and isVisible() would be false for every tab.
    auto tab = [this](int n) { return control(named("send", n, "btn")); };
    if (!shown[0] && tab(1) != nullptr) tab(1)->hide();
    if (!shown[1]) {
        if (tab(2) != nullptr) tab(2)->hide();
    } else if (tab(1) != nullptr && tab(1)->isHidden()) {
        // The first page is switched off, so the window opens on the second: switches off, on, on
        // end here with index 1.
        show_page(1);
    }
    if (!shown[2]) {
        if (tab(3) != nullptr) tab(3)->hide();
    } else if ((tab(1) == nullptr || tab(1)->isHidden()) &&
               (tab(2) == nullptr || tab(2)->isHidden())) {
        // Reached when the third page is on and neither of the other tabs is left: off, off, on
        // gives index 2. With all three off, no page is chosen here.
        show_page(2);
    }
}

// Puts the account's own numbers and names on the contact boxes of all three pages. The stored
// flags decide which are ticked, except for phone1, which has no flag and is ticked whenever it
// exists.
void SendDialog::fill_contacts() {
    int flags = contact_flag::kWithoutRow;
    try {
        flags =
            AccountStore(context_.db).publish_choices(context_.client.get_account()).contact_flags;
    } catch (const CppSQLite3Exception&) {
        // As for an account without a row.
    }
    IClient& c = context_.client;
    const QString phone1 = QString::fromStdString(c.get_phone1());
    const QString net_phone = QString::fromStdString(c.get_net_phone());
    const std::vector<std::string> phone2 = split_keywords(c.get_phone2(), " ");
    const std::vector<std::string> mobile = split_keywords(c.get_mobile(), " ");
    for (int n = 1; n <= 3; ++n) {
        auto* p1 = find_control<QCheckBox>(root_, named("phone1opt", n));
        if (p1 != nullptr) {
            p1->setText(phone1);
            p1->setEnabled(!phone1.isEmpty());
            p1->setChecked(!phone1.isEmpty());
        }
        if (auto* net = find_control<QCheckBox>(root_, named("netphoneopt", n))) {
            net->setText(net_phone);
            net->setEnabled(!net_phone.isEmpty());
            net->setChecked(!net_phone.isEmpty() && (flags & contact_flag::kNetPhone) != 0);
        }
        auto pieces = [&](const std::vector<std::string>& values, const char* prefix, int first) {
            // At most four numbers are placed, one per box; further ones are dropped. Boxes
            // without a number are not touched and stay as the layout has them, and publish()
            // leaves out those that are hidden.
            for (std::size_t k = 0; k < 4 && k < values.size(); ++k) {
                const QString name = QString::fromLatin1(prefix) + num(static_cast<int>(k) + 1) +
                                     QStringLiteral("opt") + num(n);
                if (auto* box = find_control<QCheckBox>(root_, name)) {
                    box->setText(QString::fromStdString(values[k]));
                    box->setVisible(true);
                    // Each number has its own bit, counted up from the first: the third one (k =
                    // 2) tests first << 2. The tick thus belongs to a position in the list, not to
                    // the number itself.
                    box->setChecked((flags & (first << k)) != 0);
                }
            }
        };
        pieces(phone2, "phone2_", contact_flag::kPhone2First);
        pieces(mobile, "mobile", contact_flag::kMobileFirst);
        if (auto* company = find_control<QCheckBox>(root_, named("companyopt", n))) {
            company->setText(QString::fromStdString(c.get_company()));
            company->setChecked((flags & contact_flag::kCompany) != 0);
        }
        if (auto* name = find_control<QCheckBox>(root_, named("realnameopt", n))) {
            name->setText(QString::fromStdString(c.get_real_name()));
            name->setChecked((flags & contact_flag::kRealName) != 0);
        }
    }
}

// Refills the count list to suit the chosen interval and always falls back to its first entry, so
// a count picked earlier is lost. Each entry carries its count as item data, which publish() reads
// instead of parsing the caption.
void SendDialog::rebuild_counts(int number) {
    QComboBox* interval = combo(named("autosendinv", number));
    QComboBox* counts = combo(named("autosendnum", number));
    if (interval == nullptr || counts == nullptr) return;
    counts->clear();
    // Index 0, or -1 for no selection, means no re-publishing; the single entry then carries the
    // count 0.
    if (interval->currentIndex() <= 0) {
        counts->addItem(QStringLiteral("不自动重发"), 0);
    } else {
        for (int c : resend_counts(reference_city_))
            counts->addItem(QStringLiteral("一共重发 %1 次").arg(c), c);
    }
    counts->setCurrentIndex(0);
}

void SendDialog::fill_resend_boxes() {
    for (int n = 1; n <= 3; ++n) {
        rebuild_counts(n);
        // Connected before the remembered interval is chosen below, because that choice must
        // rebuild the count list through this signal.
        if (QComboBox* interval = combo(named("autosendinv", n))) {
            connect(interval, &QComboBox::currentIndexChanged, this,
                    [this, n] { rebuild_counts(n); });
        }
    }
    PublishChoices remembered;
    try {
        remembered = AccountStore(context_.db).publish_choices(context_.client.get_account());
    } catch (const CppSQLite3Exception&) {
        return;
    }
    // publish() stores the interval 0 when the choices are not to be kept, so the boxes then stay
    // at their first entries and "saveautoresend" is not ticked.
    if (remembered.resend_interval <= 0) return;
    for (int n = 1; n <= 3; ++n) {
        // The interval has to come first: changing it rebuilds the counts and resets them to the
        // first entry, which would undo a count chosen before it.
        choose(named("autosendinv", n), interval_index(remembered.resend_interval));
        choose(named("autosendnum", n),
               count_index(remembered.resend_count_index, reference_city_));
        if (auto* keep = find_control<QCheckBox>(root_, named("saveautoresend", n)))
            keep->setChecked(true);
    }
}

// Ties button names to actions; connect_buttons() is called afterwards in the constructor. The
// loop number is captured by value, since the actions run long after the loop has ended.
void SendDialog::declare_controls() {
    for (int n = 1; n <= 3; ++n) {
        controls_.on(named("send", n, "btn"), [this, n] { show_page(n - 1); });
        controls_.on(named("sendmsg", n, "btn"), [this, n] { publish(n); });
        controls_.on(named("clearbtn", n), [this, n] {
            if (QPlainTextEdit* box = compose_box(n)) box->clear();
        });
    }
    controls_.on(QStringLiteral("sendhistorybtn"), [this] { open_history(1); });
    controls_.on(QStringLiteral("sendhistorybtn2"), [this] { open_history(2); });
    controls_.on(QStringLiteral("sendhistory3btn"), [this] { open_history(3); });
    controls_.on(QStringLiteral("resendmgrbtn"),
                 [this] { context_.navigator.open_resend_manager(this); });
    controls_.on(QStringLiteral("closebtn"), [this] { request_close(); });
}

// Opens the history with a callback that puts a chosen notice into page `number`. The callback
// works on this window, so it may run only while the window exists.
void SendDialog::open_history(int number) {
    context_.navigator.open_send_history(this, [this, number](int type, const QString& text) {
        // Another type leaves the radio buttons as they are, and an empty text below leaves the
        // compose box alone, so either part can be taken over without the other.
        if (type == notice_type::kCargo || type == notice_type::kTrucks) {
            const char* option = type == notice_type::kCargo ? "goodstype" : "carstype";
            if (auto* o = find_control<QRadioButton>(root_, named(option, number)))
                o->setChecked(true);
        }
        if (!text.isEmpty()) {
            if (QPlainTextEdit* box = compose_box(number)) box->setPlainText(text);
        }
    });
}

// Sends the notice of page `number`. Each early return before LogisticInfoSend() leaves nothing
// sent and nothing stored; the history row and the choices are written only after the client has
// accepted the notice.
void SendDialog::publish(int number) {
    IClient& client = context_.client;
    QPlainTextEdit* box = compose_box(number);
    const QString raw = box != nullptr ? box->toPlainText() : QString();
    if (!check_notice_text(this, raw)) return;

    ContactChoice choice;
    choice.phone1 = client.get_phone1();
    choice.net_phone = client.get_net_phone();
    choice.phone2 = client.get_phone2();
    choice.mobile = client.get_mobile();
    choice.phone1_ticked = ticked(named("phone1opt", number));
    choice.net_phone_ticked = ticked(named("netphoneopt", number));
    // Gives a box's caption, or no value if it is missing, unticked or hidden. The hidden test
    // matters for spare number boxes, which could otherwise add their layout caption to the
    // telephone text.
    auto caption_of = [this](const QString& name) -> std::optional<std::string> {
        auto* b = find_control<QAbstractButton>(root_, name);
        if (b == nullptr || !b->isChecked() || b->isHidden()) return std::nullopt;
        return b->text().toStdString();
    };
    for (int k = 0; k < 4; ++k) {
        choice.phone2_pieces[k] = caption_of(named("phone2_", k + 1, "opt") + num(number));
        choice.mobile_pieces[k] = caption_of(named("mobile", k + 1, "opt") + num(number));
    }
    choice.company = caption_of(named("companyopt", number));
    choice.real_name = caption_of(named("realnameopt", number));
    const Telephone tel = compose_telephone(choice);

    // Trucks is the fallback: it is also taken when neither type is ticked.
    const int type =
        ticked(named("goodstype", number)) ? notice_type::kCargo : notice_type::kTrucks;
    QComboBox* send_to_box = combo(named("sendto_city", number));
    QComboBox* start_box = combo(named("from_city", number));
    const std::string start = start_box != nullptr ? start_box->currentText().toStdString() : "";
    const std::string send_to = resolve_send_to(
        send_to_box != nullptr ? send_to_box->currentText().toStdString() : "", start);
    const std::string message = strip_message(raw.toStdString());
    QComboBox* interval_box = combo(named("autosendinv", number));
    QComboBox* count_box = combo(named("autosendnum", number));
    const int interval =
        interval_minutes(interval_box != nullptr ? interval_box->currentIndex() : 0);
    // Two values come from the same list: the entry's index, which is remembered for the next
    // time, and the count in its data, which drives the re-publishing. The second entry, for
    // example, gives index 1 and whatever count resend_counts() lists second.
    const int count_entry = count_box != nullptr ? count_box->currentIndex() : 0;
    const int count = count_box != nullptr ? count_box->currentData().toInt() : 0;

    // Asked again at the click, because the buttons follow the throttle only at each timer tick
    // and may lag behind it.
    if (!check_throttle(this, client)) return;

    std::optional<ResendEntry> entry;
    if (interval != 0) {
        // With max_resend() at 5 and 5 entries running, the user is asked. Yes publishes this
        // notice once, with `entry` left empty; no abandons the publish altogether.
        if (client.resend_count() >= static_cast<std::size_t>(client.max_resend())) {
            if (!prompter().ask_yes_no(
                    this, QStringLiteral("提示"),
                    QStringLiteral("不能完成重发操作，您最多能同时重发%1条信息，是否继续发布？")
                        .arg(client.max_resend())))
                return;
        } else if (count > 0) {
            // One reading fills both tick fields of the entry, so they start out equal.
            const std::uint32_t now = client.tick_count();
            entry = ResendEntry{
                message,  tel.text, start, send_to, type, static_cast<std::int32_t>(now),
                interval, now,      count, 0};
        }
    }
    QComboBox* town_box = combo(named("from_town", number));
    const std::string start_sent = start_with_town(
        reference_city_, start, town_box != nullptr ? town_box->currentText().toStdString() : "",
        client.get_city(), client.get_town());

    if (!client.LogisticInfoSend(type, send_to, start_sent, message, tel.text)) {
        // A refusal is posted as if it were an answer, so it reaches show_result() by the same
        // path as a real one, and only after this method has returned.
        post_app_event(this, kPublishAnswer, result::kTooFrequent);
        return;
    }
    // Only a notice that went out is re-published: an entry for a refused one would later
    // publish what the user was told had failed.
    if (entry) client.add_resend(*entry);
    record_in_history(context_.db, type, send_to, start_sent, message, tel.text);
    try {
        // The contact flags are stored in any case. Without the tick, interval and index are
        // stored as 0, which also wipes choices kept earlier; fill_resend_boxes() then restores
        // nothing.
        const bool keep = ticked(named("saveautoresend", number));
        AccountStore(context_.db)
            .store_publish_choices(
                client.get_account(),
                PublishChoices{tel.contact_flags, keep ? interval : 0, keep ? count_entry : 0});
    } catch (const CppSQLite3Exception&) {
        // The notice is out; the choices are offered again as they were.
    }
}

void SendDialog::show_result(int result) {
    // Posted before the window may close below, so the main window is told of the result in either
    // case.
    if (show_prompt_ && main_window_ != nullptr)
        post_app_event(main_window_, main_code::kPublishResult, result);
    // Closing by itself needs both a kOk result and the option; any other result keeps the window
    // open.
    if (result == result::kOk && auto_close_) {
        request_close();
        return;
    }
    for (int n = 1; n <= 3; ++n) {
        if (QPlainTextEdit* box = compose_box(n)) box->clear();
    }
}

// Runs on each throttle tick. The client is asked once and all three buttons get the same answer,
// so they cannot show different countdowns.
void SendDialog::update_throttle() {
    const bool free = context_.client.can_send_now();
    const int seconds = free ? 0 : context_.client.seconds_until_send();
    for (int n = 1; n <= 3; ++n) {
        if (auto* b = find_control<QAbstractButton>(root_, named("sendmsg", n, "btn")))
            show_throttle(b, free, seconds);
    }
}

// Handles only publish answers and ignores open messages. It posts the bare result code and
// touches no control, so the work on the window is done later from the event loop and `message` is
// not needed after the return.
void SendDialog::on_message(const IResponse& message) {
    if (message.is_open()) return;
    if (message.get_sign() != sign::kPublish) return;
    post_app_event(this, kPublishAnswer, message.get_result());
}

// The flag is set before close(), so a second request, say from the close button after an
// automatic close, does nothing.
void SendDialog::request_close() {
    if (closing_) return;
    closing_ = true;
    close();
}

// Also reached when the window is closed without request_close(), as from its title bar; setting
// the flag here makes later requests do nothing in that case too. The timer is stopped so that no
// tick updates a closed window.
void SendDialog::closeEvent(QCloseEvent* event) {
    closing_ = true;
    if (timers_) timers_->stop(kThrottleTimer);
    QDialog::closeEvent(event);
}

}  // namespace kemo
