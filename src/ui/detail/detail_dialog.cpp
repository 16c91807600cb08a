/*
 * Shows one notice in full and carries out what the user asks of it. Filling the view copies the
 * ids, telephone and reservation number out of the row's record, and the buttons act on those
 * copies. Replies reach on_message on the client's dispatch thread and are posted as application
 * events, whose routes change the widgets; the rating takes the same path from its own thread. A
 * reply can come after another notice is shown, so the routes compare ids or a generation number
 * first. The destructor detaches from the client and the block list and joins the thread.
 */
#include "ui/detail/detail_dialog.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <random>

#include "clientcomm/i_client.h"
#include "clientcomm/md5.h"
#include "clientcomm/response.h"
#include "clientcomm/sotp_vocabulary.h"
#include "db/cppsqlite3_exception.h"
#include "db/display_settings.h"
#include "info/block_list.h"
#include "info/favourites.h"
#include "info/message_owner.h"
#include "info/phone_numbers.h"
#include "info/record_extras.h"
#include "platform/deployment_settings.h"
#include "platform/phone_assistant.h"
#include "platform/user_registry.h"
#include "text/cache_token.h"
#include "ui/detail/detail_codes.h"
#include "ui/framework/app_event.h"
#include "ui/framework/prompter.h"
#include "ui/framework/skin_loader.h"
#include "ui/widgets/rich_label.h"
#include "ui/window_context.h"
#include "web/detail_pages.h"
#include "web/http_getter.h"

namespace kemo {
namespace {

const QString kCaption = QStringLiteral("提示");
// What the telephone label shows while the notice's telephone is being fetched.
constexpr const char* kPhonePrompt = "请双击信息显示电话";
// The assistant is started and looked for again this many times, every half second,
// before the view says it is not there; the window never waits on it.
constexpr int kAssistantTries = 5;
// With 5 tries the ticks fall at 500, 1000, 1500, 2000 and 2500 ms, so the menu is delayed by
// about two and a half seconds at most.
constexpr int kAssistantWaitMs = 500;

// What the handler hands over with its codes.
struct PhoneAnswer {
    std::int32_t msg_id = 0;  // 0 when the answer does not say
    std::string phone;
};
// A user_id of 0 means the reply did not name its user; it is then taken for the publisher shown.
struct ProfileAnswer {
    std::int32_t user_id = 0;
    std::string real_name, company;
};
// The generation is the counter's value when the fetch began; the window drops an answer whose
// number is no longer current.
struct RatingAnswer {
    std::uint64_t generation = 0;
    std::string markup;
    std::string phone;
};

QString q(const std::string& s) { return QString::fromStdString(s); }

// The installer's prefix for a phone model, as the installers are named.
QString model_prefix(const QString& model) {
    // The whole caption must match an entry of the model box. Any other model gives an empty
    // prefix, and the installer address then ends in "model=".
    if (model == QStringLiteral("华为F201")) return QStringLiteral("HWF");
    if (model == QStringLiteral("华为ETS2222+")) return QStringLiteral("HWE");
    if (model == QStringLiteral("中兴WP826A")) return QStringLiteral("ZXW");
    return QString();
}

}  // namespace

DetailDialog::DetailDialog(WindowContext& context, CMessageElementUI* row, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("DetailDialog"));
    setWindowTitle(QStringLiteral("详细信息"));
    root_ = load_layout(QStringLiteral("detail_dialog.xml"), this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (root_ != nullptr) box->addWidget(root_);
    resize(550, 500);
    assistant_ = std::make_unique<PhoneAssistant>();
    assistant_wait_ = new QTimer(this);
    assistant_wait_->setInterval(kAssistantWaitMs);
    connect(assistant_wait_, &QTimer::timeout, this, [this] {
        if (assistant_->running() || ++assistant_tries_ >= kAssistantTries) {
            // Stopped before call(), which returns early while this timer is active and would then
            // never show the menu.
            assistant_wait_->stop();
            call();
        }
    });
    // The model list that drops down is read with the box's own caption.
    if (auto* models = find_control<QComboBox>(root_, QStringLiteral("teltype"))) {
        models->view()->setAccessibleName(QStringLiteral("电话型号"));
    }
    declare_controls();
    controls_.connect_buttons(root_, this);
    route_events();
    context_.client.add_handler(this);
    // A publisher unblocked in the manager (or blocked elsewhere) shows here at once.
    block_subscription_ = context_.blocks.subscribe([this] { show_block_state(); });
    // Comes last because filling may request the telephone and start the rating fetch, and their
    // results need the handler and routes set up above.
    if (row != nullptr) show_record(row);
}

DetailDialog::~DetailDialog() {
    // No handler call and no fetch may reach a half-destroyed window.
    context_.client.remove_handler(this);
    context_.blocks.unsubscribe(block_subscription_);
    // After a close this finds the thread already joined and only advances the generation.
    stop_rating_fetch();
}

void DetailDialog::show_block_state() {
    if (!row_) return;
    show_message_text();
    auto* button = find_control<QPushButton>(root_, QStringLiteral("add2BlackListbtn"));
    // Cleared first, so the hint given to a networked notice does not stay on the button when a
    // publisher's notice follows it.
    if (button != nullptr) button->setToolTip(QString());
    if (user_id_ == 0) {
        // A networked notice has no publisher account to block.
        set_button("add2BlackListbtn", false, QStringLiteral("屏 蔽"));
        if (button != nullptr) button->setToolTip(QStringLiteral("联网信息没有发布用户"));
        return;
    }
    // While a profile is awaited the button stays disabled as ask_block() left it; enabling it
    // here would let a second request start.
    if (block_requested_) return;
    const bool blocked = context_.blocks.is_blocked(user_id_);
    set_button("add2BlackListbtn", !blocked,
               blocked ? QStringLiteral("已屏蔽") : QStringLiteral("屏 蔽"));
}

QWidget* DetailDialog::control(const QString& name) const { return find_control(root_, name); }

void DetailDialog::click(const QString& name) { controls_.run(name); }

// The lambdas read the ids when a control is clicked, not when it is declared, so the routes stay
// right after show_record() brings another notice.
void DetailDialog::declare_controls() {
    controls_.on(QStringLiteral("closebtn"), [this] { close(); });
    controls_.on(QStringLiteral("add2BlackListbtn"), [this] { ask_block(); });
    controls_.on(QStringLiteral("blacklistmgrbtn"),
                 [this] { context_.navigator.open_black_list_manager(this); });
    controls_.on(QStringLiteral("FavMsgbtn"), [this] { keep_favourite(); });
    controls_.on(QStringLiteral("DelMsgbtn"), [this] {
        // Both buttons go off until the answer comes. A failure sets them again from the record's
        // state through apply_own_notice_rules(), and a success through fill_fields().
        context_.client.DeleteMyMsg(global_id_);
        set_button("DelMsgbtn", false);
        set_button("TradeMsgbtn", false);
    });
    controls_.on(QStringLiteral("TradeMsgbtn"), [this] {
        context_.client.TradedMyMsg(global_id_);
        // Only the trade button goes off, so the notice can still be deleted while this answer is
        // on its way.
        set_button("TradeMsgbtn", false);
    });
    controls_.on(QStringLiteral("userbtn"),
                 [this] { context_.navigator.open_user_info(this, user_id_); });
    controls_.on(QStringLiteral("Integrity"),
                 [this] { context_.navigator.open_integrity(this, user_id_); });
    controls_.on(QStringLiteral("ReserveCarbtn"), [this] { reserve(); });
    controls_.on(QStringLiteral("CallTelbtn"), [this] { call(); });
    controls_.on(QStringLiteral("downloadbtn"), [this] { download_assistant(); });
    controls_.on(QStringLiteral("closedlpanel"), [this] {
        if (QWidget* panel = control(QStringLiteral("downloadpanel"))) panel->hide();
    });
}

void DetailDialog::route_events() {
    dispatcher_ = new AppEventDispatcher(this);
    dispatcher_->on(detail_code::kPhone, [this](AppEvent& e) {
        auto answer = e.take_payload<PhoneAnswer>();
        if (!answer || !row_) return;
        // An answer for a notice shown before this one changes nothing.
        if (answer->msg_id != 0 && answer->msg_id != row_->record.ID) return;
        phone_text_ = answer->phone;
        show_phone();
    });
    dispatcher_->on(detail_code::kUserInfo, [this](AppEvent& e) {
        auto answer = e.take_payload<ProfileAnswer>();
        // The flag is tested again although on_message tested it: another notice may have been
        // shown between posting and delivery, which withdraws the request.
        if (!answer || !block_requested_ || !row_) return;
        if (answer->user_id != 0 && answer->user_id != user_id_) return;
        // Cleared before block(), because show_block_state() leaves the button alone while the
        // flag is set.
        block_requested_ = false;
        try {
            // The entry's text joins both parts with a comma: real name "Li" and company "Abc"
            // give "Li,Abc".
            context_.blocks.block(user_id_, answer->real_name + "," + answer->company);
        } catch (const CppSQLite3Exception&) {
            prompter().show_message(this, kCaption,
                                    QStringLiteral("屏蔽未能保存：本地数据文件无法写入。"));
            set_button("add2BlackListbtn", true);
            return;
        }
        set_button("add2BlackListbtn", false, QStringLiteral("已屏蔽"));
        show_message_text();
    });
    auto state_answer = [this](AppEvent& e, bool deleted) {
        if (!row_) return;
        // The answer names the notice; one for a notice no longer shown changes nothing.
        const auto global_id = std::int32_t(e.value() >> 8);
        // The cast to a signed byte restores negative results: a low byte of 255 becomes -1.
        const int result = int(std::int8_t(e.value() & 0xFF));
        if (global_id != 0 && global_id != global_id_) return;
        if (result != result::kOk) {
            // The record is unchanged on failure, so this turns back on the buttons that the click
            // disabled.
            apply_own_notice_rules();
            return;
        }
        if (deleted) {
            // This changes the record inside the held row, the same one its list draws, so no
            // second copy has to be kept in step.
            row_->record.mark_deleted();
        } else {
            row_->record.mark_traded();
        }
        // The rows of the lists compose their text at every paint.
        if (auto* list = dynamic_cast<QWidget*>(row_->owner())) list->update();
        // Not fill(): the telephone and rating on show stay, and no new request or fetch is
        // started.
        fill_fields();
        prompter().show_message(
            this, kCaption,
            deleted ? QStringLiteral("信息删除成功！") : QStringLiteral("信息已成交！"));
    };
    dispatcher_->on(detail_code::kDeleted, [state_answer](AppEvent& e) { state_answer(e, true); });
    dispatcher_->on(detail_code::kTraded, [state_answer](AppEvent& e) { state_answer(e, false); });
    dispatcher_->on(detail_code::kRating, [this](AppEvent& e) {
        auto answer = e.take_payload<RatingAnswer>();
        // An answer posted just before the fetch was stopped may still be delivered, so joining
        // the thread is not enough and the number decides.
        if (!answer || answer->generation != rating_generation_) return;
        rating_text_ = answer->markup;
        if (!answer->phone.empty()) {
            phone_text_ = answer->phone + phone_text_;
            show_phone();
        }
        set_text("Integrity", q(rating_text_));
    });
}

// Runs on the dispatch thread and therefore touches no widget: it copies the values it needs out
// of the message and posts them to the window.
void DetailDialog::on_message(const IResponse& message) {
    if (message.is_open()) return;
    // Result and notice packed in the value: the notice's GlobalID above the low byte.
    auto state_value = [&message] {
        const std::int32_t result = message.get_result();
        // A result that does not fit a signed byte becomes -1. Cut to its low byte instead, 256
        // would arrive as 0 and be taken for a different result.
        const std::int32_t small = result < -128 || result > 127 ? -1 : result;
        // GlobalID 1000 with result -1 packs as 256000 | 255 = 256255; the route reads back 256255
        // >> 8 = 1000 and the low byte as -1.
        return (std::intptr_t(message.get_int("GlobalID")) << 8) | (small & 0xFF);
    };
    switch (message.get_sign()) {
        case sign::kPhone: {
            auto answer = std::make_unique<PhoneAnswer>();
            answer->msg_id = message.get_int("MsgID");
            answer->phone = message.get_string("Phone");
            post_app_event(this, detail_code::kPhone, std::move(answer));
            break;
        }
        case sign::kUserInfo: {
            // Profile replies that no block is waiting for are dropped here. The flag is atomic
            // because the window's thread writes it.
            if (!block_requested_) return;
            auto answer = std::make_unique<ProfileAnswer>();
            answer->user_id = message.get_int("UserID");
            answer->real_name = message.get_string("RealName");
            answer->company = message.get_string("Company");
            post_app_event(this, detail_code::kUserInfo, std::move(answer));
            break;
        }
        case sign::kDelete:
            post_app_event(this, detail_code::kDeleted, state_value());
            break;
        case sign::kTraded:
            post_app_event(this, detail_code::kTraded, state_value());
            break;
        default:
            break;
    }
}

void DetailDialog::show_record(CMessageElementUI* row) {
    // Assigned before filling, since fill() and everything it calls read the record through this
    // hold.
    row_ = RowHold(row);
    fill();
}

void DetailDialog::set_button(const char* name, bool enabled, const QString& caption) {
    auto* button = find_control<QPushButton>(root_, QString::fromLatin1(name));
    if (button == nullptr) return;
    button->setEnabled(enabled);
    // A null string, the default argument, keeps the present caption; an empty but non-null one
    // would erase it.
    if (!caption.isNull()) button->setText(caption);
}

void DetailDialog::set_text(const char* name, const QString& text) {
    // A control missing from the layout gives null, every cast below then fails, and the call does
    // nothing.
    QWidget* w = control(QString::fromLatin1(name));
    if (auto* label = qobject_cast<CRichLabel*>(w)) {
        label->setText(text);
    } else if (auto* plain = qobject_cast<QLabel*>(w)) {
        // QLabel's default format guesses from the content, so a record containing tags could
        // otherwise be drawn as rich text.
        plain->setTextFormat(Qt::PlainText);  // the record's text, as written
        plain->setText(text);
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
        button->setText(text);
    }
}

void DetailDialog::show_message_text() {
    if (!row_) return;
    set_text("detail_msg",
             q(compose_detail_message(row_->record, style_, context_.client.get_reference_city(),
                                      context_.blocks.is_blocked(row_->record.UserID))));
}

void DetailDialog::show_phone() {
    // The prompt is only displayed, never stored: phone_text_ stays empty, so call() finds no
    // number and fill() knows a request is needed.
    set_text("detail_tel",
             q(compose_detail_phone(phone_text_.empty() ? kPhonePrompt : phone_text_, style_)));
}

void DetailDialog::apply_own_notice_rules() {
    if (!row_) return;
    const InformationRecord& r = row_->record;
    const bool own = context_.client.get_user_id() == r.UserID && r.GlobalID != 0;
    // An own notice that is already traded can still be deleted but not traded again; a deleted
    // one allows neither.
    set_button("TradeMsgbtn", own && r.State != kStateDeleted && r.State != kStateTraded);
    set_button("DelMsgbtn", own && r.State != kStateDeleted);
}

// Has no null test of its own: callers must have checked that a row is held.
void DetailDialog::fill_fields() {
    const InformationRecord& r = row_->record;
    show_message_text();
    set_text("txtFromCity", q(r.FromCity));
    set_text("txtToCity", q(r.ToCity));
    set_text("txtstate", q(r.State));
    if (auto* state = find_control<QLabel>(root_, QStringLiteral("txtstate"))) {
        state->setStyleSheet(r.State == kStateNormal ? QStringLiteral("color: black;")
                                                     : QStringLiteral("color: red;"));
    }
    set_text("txtSendTime", q(r.SendTime));
    apply_own_notice_rules();
}

void DetailDialog::fill() {
    if (!row_) return;
    try {
        // Read at every fill, so changed display settings take effect with the next notice shown.
        // If the database cannot be read, the built-in style is used.
        style_ = DetailTextStyle::from_settings(
            DisplaySettings::read_or(context_.db, DisplaySettings{}));
    } catch (const CppSQLite3Exception&) {
        style_ = DetailTextStyle{};
    }
    const InformationRecord& r = row_->record;
    global_id_ = r.GlobalID;
    user_id_ = r.UserID;
    // Drops a block still waiting for the previous publisher's profile, so a late reply cannot
    // block the publisher of this notice.
    block_requested_ = false;
    phone_text_ = r.Phone;
    show_phone();
    fill_fields();
    if (user_id_ != 0) {
        set_text("userbtn", QStringLiteral("{u}{l}用户发布,点击查看详细资料{/l}{/u}"));
        set_button("userbtn", true);
        // An Ext without a mid yields 0, which keeps the reservation button off just as a zero
        // GlobalID does.
        mid_ = read_ext(r.Ext).mid.value_or(0);
        set_button("ReserveCarbtn", global_id_ != 0 && mid_ != 0);
    } else {
        set_text("userbtn", QStringLiteral("联网信息"));
        set_button("userbtn", false);
        mid_ = 0;
        set_button("ReserveCarbtn", false);
    }
    // Caption and state are both reset, because keep_favourite() may have left the button disabled
    // and renamed for the previous notice.
    set_button("FavMsgbtn", true, QStringLiteral("收  藏"));
    // Asked only when the record brings no telephone. The reply's MsgID is compared with this same
    // ID before it is shown.
    if (phone_text_.empty()) context_.client.GetInfoPhone(r.ID);
    context_.client.ExtractMsg(global_id_, r.Message);
    // The rating of the previous record, if it still comes, is not this one's.
    stop_rating_fetch();
    rating_text_.clear();
    set_text("Integrity", q(empty_rating_markup()));
    if (user_id_ != 0) start_rating_fetch();
    // Last, because it depends on the user id and the cleared request flag set above.
    show_block_state();
}

void DetailDialog::start_rating_fetch() {
    // Stopping and starting both advance the counter: the first fill goes from 0 to 1 in
    // stop_rating_fetch() and to 2 here. The next stop makes it 3, and an answer marked 2 is
    // ignored.
    const std::uint64_t generation = ++rating_generation_;
    // Built on the window's thread and captured by value, so the fetch never reads user_id_ while
    // another notice replaces it.
    const std::string url = rating_address(context_.deployment.web_side_base(), user_id_);
    // Set before the thread starts; set afterwards, it could overwrite the false of a fetch that
    // had already finished and stay true.
    rating_busy_ = true;
    rating_ = std::jthread([this, generation, url](std::stop_token stop) {
        const HttpGetResult got = HttpGetter().get(url, stop);
        // A failed, stopped or unreadable fetch posts nothing, and the empty rating set by fill()
        // stays on show.
        if (got.code == http_result::kOk && !stop.stop_requested()) {
            if (auto rating = read_rating(got.body)) {
                auto answer = std::make_unique<RatingAnswer>();
                answer->generation = generation;
                answer->markup = rating_markup(rating->star);
                answer->phone = rating->phone;
                post_app_event(this, detail_code::kRating, std::move(answer));
            }
        }
        // Cleared after posting, so once it reads false a found rating has been posted, though
        // perhaps not yet applied to the window.
        rating_busy_ = false;
    });
}

void DetailDialog::stop_rating_fetch() {
    // Advanced even when no thread runs, which also invalidates an answer that a finished fetch
    // has posted.
    ++rating_generation_;
    if (rating_.joinable()) {
        rating_.request_stop();
        // Holds up the calling thread until the fetch has ended; the stop requested above reaches
        // the HTTP call through its token.
        rating_.join();
    }
    rating_busy_ = false;
}

void DetailDialog::ask_block() {
    if (user_id_ == 0) return;  // a networked notice has no publisher to block
    if (!prompter().ask_yes_no(this, kCaption,
                               QStringLiteral("您确定要将此用户加入屏蔽名单吗？"))) {
        return;
    }
    set_button("add2BlackListbtn", false);
    // Set before the request goes out, since on_message ignores a profile while the flag is false
    // and the reply may come quickly. The block itself waits for the profile because its entry
    // holds the name and company.
    block_requested_ = true;
    context_.client.GetUserInfo(user_id_);
}

void DetailDialog::keep_favourite() {
    if (!row_) return;
    try {
        // The telephone is passed separately because a fetched one is kept only in phone_text_ and
        // never written into the record.
        add_favourite(context_.db, row_->record, phone_text_);
    } catch (const CppSQLite3Exception&) {
        prompter().show_message(this, kCaption,
                                QStringLiteral("收藏未能保存：本地数据文件无法写入。"));
        return;
    }
    set_button("FavMsgbtn", false, QStringLiteral("已收藏"));
}

std::string DetailDialog::reservation_address() const {
    if (!row_) return {};
    ReservationValues v;
    v.type_id = row_->record.TypeID;
    v.user_id = user_id_;
    v.global_id = global_id_;
    v.mid = mid_;
    v.own_id = context_.client.get_user_id();
    v.password_digest = md5_hex_upper(context_.client.get_password());
    std::mt19937 random(std::random_device{}());
    // The mask keeps the low 16 bits, so each value lies between 0 and 65535. The generator is
    // seeded anew for every address.
    for (auto& r : v.randoms) r = std::uint16_t(random() & 0xFFFF);
    v.tick = boot_tick_ms();
    // Built on the configured web back end only: the digest goes nowhere else.
    return kemo::reservation_address(context_.deployment.web_side_base(), v);
}

void DetailDialog::reserve() {
    const std::string address = reservation_address();
    if (address.empty()) return;
    context_.navigator.open_web_page(this, QUrl(q(address)), QStringLiteral("在线预订"));
}

std::unique_ptr<QMenu> DetailDialog::make_call_menu() {
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("menu_temp"));
    // Asked once, so all the numbers in one menu are dialled the same way. The numbers are those
    // call() last extracted into phone_numbers_.
    const bool assistant = assistant_->running();
    for (const std::string& number : phone_numbers_) {
        QAction* item = menu->addAction(q(number));
        item->setObjectName(QStringLiteral("menu_tel_item"));
        const QString text = q(number);
        if (assistant) {
            // The text is captured by value, because the item is triggered long after this loop
            // and phone_numbers_ may have been refilled by then.
            connect(item, &QAction::triggered, this, [this, text] { dial(text); });
        } else {
            // No assistant: the desktop's own handler of telephone links (a softphone,
            // a phone-linking application) dials it.
            item->setToolTip(QStringLiteral("tel:") + q(dial_digits(number)));
            connect(item, &QAction::triggered, this, [text] {
                QDesktopServices::openUrl(
                    QUrl(QStringLiteral("tel:") + q(dial_digits(text.toStdString()))));
            });
        }
    }
    if (!assistant) {
        // The assistant itself can still be installed: its download panel.
        menu->addSeparator();
        QAction* install = menu->addAction(QStringLiteral("安装KemoPhone..."));
        install->setObjectName(QStringLiteral("menu_tel_install"));
        connect(install, &QAction::triggered, this, [this] {
            if (QWidget* panel = control(QStringLiteral("downloadpanel"))) panel->show();
        });
    }
    return menu;
}

void DetailDialog::call() {
    // A click may pass through here twice: first to start the assistant, then from the timer to
    // show the menu. Extracting each time lets the second pass use a telephone that changed during
    // the wait.
    phone_numbers_ = extract_phone_numbers(phone_text_);
    if (phone_numbers_.empty()) return;
    if (assistant_wait_->isActive()) return;  // the assistant is starting
    if (!assistant_->running() && !assistant_started_) {
        const auto program =
            PhoneAssistant::find_program(context_.data_folder, UserRegistry::for_current_user());
        QStringList arguments;
        for (const std::string& argument : PhoneAssistant::arguments(context_.client.get_user_id()))
            arguments << QString::fromStdString(argument);
        // When no program is found or it does not start, control falls through and the menu
        // appears at once without the assistant.
        if (program &&
            QProcess::startDetached(QString::fromStdString(program->string()), arguments)) {
            // Looked for every half second, a few times, while the window stays usable;
            // then the menu comes, with or without the assistant.
            assistant_started_ = true;
            assistant_tries_ = 0;
            assistant_wait_->start();
            return;
        }
    }
    // Reset once the menu is due, so a later click may try to start the assistant again if it is
    // still not running.
    assistant_started_ = false;
    // Ownership passes from the smart pointer to the window and to the delete-on-close attribute,
    // because popup() returns while the menu is still open.
    QMenu* menu = make_call_menu().release();
    // The flags are passed along because setParent() with a parent alone clears the window flags,
    // and the menu would become a child widget instead of a popup.
    menu->setParent(this, menu->windowFlags());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QWidget* anchor = control(QStringLiteral("CallTelbtn"));
    menu->popup(anchor != nullptr ? anchor->mapToGlobal(QPoint(0, anchor->height()))
                                  : mapToGlobal(QPoint(0, 0)));
}

bool DetailDialog::waiting_for_assistant() const { return assistant_wait_->isActive(); }

void DetailDialog::dial(const QString& number) {
    assistant_->dial(dial_digits(number.toStdString()));
}

void DetailDialog::download_assistant() {
    auto* model_box = find_control<QComboBox>(root_, QStringLiteral("teltype"));
    // A missing model box and an empty selection both give an empty string and end in the same
    // message.
    const QString model = model_box != nullptr ? model_box->currentText() : QString();
    if (model.isEmpty()) {
        prompter().show_message(this, kCaption, QStringLiteral("请正确选择您的电话型号"));
        return;
    }
    // The installer page of the model, in the desktop's browser: the program is never
    // downloaded and run from here.
    const QString address = q(context_.deployment.web_side_base()) +
                            QStringLiteral("/KemoPhone/setup.aspx?model=") + model_prefix(model);
    QDesktopServices::openUrl(QUrl(address));
    set_text("downstate", QStringLiteral("已打开安装页面，请按页面提示安装"));
}

void DetailDialog::closeEvent(QCloseEvent* event) {
    // Closing abandons a running rating fetch.
    stop_rating_fetch();
    // Otherwise a later tick would open the call menu for a window already closed.
    assistant_wait_->stop();
    event->accept();
}

QSize DetailDialog::sizeHint() const { return QSize(550, 500).expandedTo(QDialog::sizeHint()); }

}  // namespace kemo
