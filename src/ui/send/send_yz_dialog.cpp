/*
 * Publishes one notice from a single compose box and handles the answer. publish() checks the
 * text, composes the fields, sends them and records the notice. The server's answer reaches
 * on_message(), which posts the result code back to the window, where the dispatcher calls
 * show_result(). A local refusal is posted the same way, so both end in one place. Meanwhile a
 * timer refreshes the send button from the client's throttle state until the window closes.
 */
#include "ui/send/send_yz_dialog.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "clientcomm/i_client.h"
#include "clientcomm/response.h"
#include "clientcomm/sotp_vocabulary.h"
#include "db/cppsqlite3_exception.h"
#include "db/option_switches.h"
#include "ui/framework/app_event.h"
#include "ui/framework/qt_window_timers.h"
#include "ui/framework/skin_loader.h"
#include "ui/main/main_frame_codes.h"
#include "ui/send/publish_rules.h"
#include "ui/send/send_common.h"
#include "ui/send/send_pickers.h"
#include "ui/send/send_yz_aids.h"
#include "ui/window_context.h"

namespace kemo {

// The order matters: the layout is loaded before anything looks up controls, and the pickers exist
// before the writing aids, which reach them through the dialog. The dispatcher is set before the
// client gets this handler, so an early answer already has a receiver.
SendYZDialog::SendYZDialog(WindowContext& context, QWidget* main_window)
    : QDialog(main_window), context_(context), main_window_(main_window) {
    setObjectName(QStringLiteral("SendYZDialog"));
    setWindowTitle(QStringLiteral("本地发布"));
    root_ = load_layout(QStringLiteral("sends_YZ_dialog.xml"), this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (root_ != nullptr) box->addWidget(root_);
    setMinimumSize(620, 560);
    try {
        OptionSwitches options(context_.db);
        show_prompt_ = options.show_send_prompt();
        auto_close_ = options.send_auto_close();
    } catch (const CppSQLite3Exception&) {
        // The prompt, and no closing by itself.
    }
    pickers_ = std::make_unique<SendPickers>(root_, context_.client.current_city());
    pickers_->fill_single_box();
    name_combo_parts(root_);
    prepare_compose_box(compose_box(), context_.client);
    // Sets the button's state at once, as the first timer tick comes only after a full period.
    if (!context_.client.can_send_now()) {
        if (QWidget* b = control(QStringLiteral("sendmsgbtn"))) b->setEnabled(false);
    }
    controls_.on(QStringLiteral("sendmsgbtn"), [this] { publish(); });
    controls_.on(QStringLiteral("clearbtn"), [this] {
        if (QPlainTextEdit* b = compose_box()) b->clear();
    });
    controls_.on(QStringLiteral("closebtn"), [this] { request_close(); });
    controls_.connect_buttons(root_, this);

    timers_ = context_.make_timers ? context_.make_timers() : std::make_unique<QtWindowTimers>();
    timers_->set_tick([this](int id) {
        if (id != kThrottleTimer) return;
        const bool free = context_.client.can_send_now();
        show_throttle(find_control<QAbstractButton>(root_, QStringLiteral("sendmsgbtn")), free,
                      free ? 0 : context_.client.seconds_until_send());
    });
    timers_->start(kThrottleTimer, kThrottlePeriodMs);
    dispatcher_ = new AppEventDispatcher(this);
    // No event code has a route of its own here, so the value of whatever event arrives is taken
    // as a result code.
    dispatcher_->otherwise([this](AppEvent& e) { show_result(static_cast<int>(e.value())); });
    handler_added_ = context_.client.add_handler(this);
    // The writing aids attach here.
    aids_ = std::make_unique<SendYZAids>(*this);
    for (const QString& name : aids_->buttons())
        controls_.inert(name, QStringLiteral("answered by the writing aids (send_yz_aids.cpp)"));
}

// The client holds a plain pointer to this handler, so it is removed before the object goes, but
// only if adding it succeeded. Stopping the timer here covers a window destroyed without being
// closed.
SendYZDialog::~SendYZDialog() {
    if (timers_) timers_->stop(kThrottleTimer);
    if (handler_added_) context_.client.remove_handler(this);
}

QWidget* SendYZDialog::control(const QString& name) const { return find_control(root_, name); }

QPlainTextEdit* SendYZDialog::compose_box() const {
    return find_control<QPlainTextEdit>(root_, QStringLiteral("testrichedit"));
}

void SendYZDialog::choose(const QString& name, int index) {
    if (auto* c = find_control<QComboBox>(root_, name)) c->setCurrentIndex(index);
}

// The text is checked as typed, but the stripped copy is what gets sent and recorded. A failed
// check returns before anything is sent, leaving the compose box as it is.
void SendYZDialog::publish() {
    IClient& client = context_.client;
    QPlainTextEdit* box = compose_box();
    const QString raw = box != nullptr ? box->toPlainText() : QString();
    if (!check_notice_text(this, raw)) return;
    const std::string tel =
        full_telephone(client.get_phone1(), client.get_net_phone(), client.get_phone2(),
                       client.get_mobile(), client.get_company(), client.get_real_name());
    // The notice counts as cargo only with this button ticked; an unticked or absent button means
    // trucks.
    auto* goods = find_control<QRadioButton>(root_, QStringLiteral("goodstype"));
    const int type =
        goods != nullptr && goods->isChecked() ? notice_type::kCargo : notice_type::kTrucks;
    auto* city = find_control<QComboBox>(root_, QStringLiteral("sendto_city"));
    const std::string send_to = city != nullptr ? city->currentText().toStdString() : "";
    const std::string message = strip_message(raw.toStdString());
    // The start is the send-to city, except with reference city 扬州 when sending to the user's own
    // city: then the town is added. City 扬州 and town 江都 give the start 扬州.江都, while send_to stays
    // 扬州.
    std::string start = send_to;
    if (client.get_reference_city() == "扬州" && start == client.get_city())
        start = client.get_city() + "." + client.get_town();
    if (!check_throttle(this, client)) return;
    // A refusal by the client goes through the event queue as kTooFrequent and is not recorded.
    if (!client.LogisticInfoSend(type, send_to, start, message, tel)) {
        post_app_event(this, kPublishAnswer, result::kTooFrequent);
        return;
    }
    // Recorded as soon as the client accepts the send, without waiting for the server's answer, so
    // the history can hold a notice the server later turns down.
    record_in_history(context_.db, type, send_to, start, message, tel);
}

// The popup is left to the main window, so it does not depend on this window, which may close
// right after. Only kOk closes by itself; otherwise the window stays and its box is emptied.
void SendYZDialog::show_result(int result) {
    if (show_prompt_ && main_window_ != nullptr)
        post_app_event(main_window_, main_code::kPublishResult, result);
    if (result == result::kOk && auto_close_) {
        request_close();
        return;
    }
    if (QPlainTextEdit* b = compose_box()) b->clear();
}

// Touches no control itself and passes on just the result code, so the window is changed from its
// own event handling and not inside the client's call.
void SendYZDialog::on_message(const IResponse& message) {
    if (message.is_open()) return;
    if (message.get_sign() != sign::kPublish) return;
    post_app_event(this, kPublishAnswer, message.get_result());
}

// The flag makes a second request harmless, such as an automatic close after the close button.
// closeEvent() sets it too, so closing by the window frame counts as well.
void SendYZDialog::request_close() {
    if (closing_) return;
    closing_ = true;
    close();
}

// Closing a dialog only hides it unless it is set to be deleted, so the timer is stopped here and
// not left to the destructor.
void SendYZDialog::closeEvent(QCloseEvent* event) {
    closing_ = true;
    if (timers_) timers_->stop(kThrottleTimer);
    QDialog::closeEvent(event);
}

}  // namespace kemo
