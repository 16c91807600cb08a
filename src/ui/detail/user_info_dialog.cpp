/*
 * Asks the client for one user's profile and fills the labels of a skin layout with the answer.
 * The constructor registers the window as a client handler and sends the request; on_message()
 * picks out the matching answer, copies its fields into a map and posts that to the window itself.
 * The labels are written only when the event loop delivers the event to show_profile(), so
 * on_message() touches no widget.
 */
#include "ui/detail/user_info_dialog.h"

#include <QLabel>
#include <QVBoxLayout>
#include <memory>

#include "clientcomm/i_client.h"
#include "clientcomm/response.h"
#include "clientcomm/sotp_vocabulary.h"
#include "ui/framework/app_event.h"
#include "ui/framework/skin_loader.h"
#include "ui/window_context.h"

namespace kemo {
namespace {

constexpr int kProfileArrived = 2024;

// The profile's fields: the answer's parameter and the label that shows it.
struct ProfileField {
    const char* parameter;
    const char* label;
};
// Both on_message() and show_profile() walk this table, so a new field needs just a row here and a
// label of that name in the layout.
constexpr ProfileField kFields[] = {
    {"Rank", "txtuserrank"},          {"City", "txtusercity"},     {"CreditSite", "txtcreditsite"},
    {"YellowPages", "txtyellowpage"}, {"Phone1", "txtphone1"},     {"Phone2", "txtphone2"},
    {"Mobile", "txtmobile"},          {"NetPhone", "txtnetphone"}, {"Name", "txtusername"},
    {"RealName", "txtrealname"},      {"Company", "txtcompany"},   {"Address", "txtaddress"},
    {"WebSite", "txtwebsite"},
};

using Profile = std::map<std::string, std::string>;

}  // namespace

UserInfoDialog::UserInfoDialog(WindowContext& context, std::int32_t user_id, QWidget* parent)
    : QDialog(parent), context_(context), user_id_(user_id) {
    setObjectName(QStringLiteral("UserInfoDialog"));
    setWindowTitle(QStringLiteral("用户信息"));
    root_ = load_layout(QStringLiteral("userinfo_dialog.xml"), this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (root_ != nullptr) box->addWidget(root_);
    resize(400, 560);
    controls_.on(QStringLiteral("closebtn"), [this] { close(); });
    controls_.connect_buttons(root_, this);
    auto* dispatcher = new AppEventDispatcher(this);
    dispatcher->on(kProfileArrived, [this](AppEvent& e) {
        // The type named here must be the one on_message() posts, because the payload travels as
        // an untyped pointer.
        if (auto profile = e.take_payload<Profile>()) show_profile(*profile);
    });
    // An id of 0 or less sends no request, and the labels keep the layout's text. The handler is
    // added before the request so that even an immediate answer finds it.
    if (user_id_ > 0) {
        context_.client.add_handler(this);
        context_.client.GetUserInfo(user_id_);
    }
}

UserInfoDialog::~UserInfoDialog() { context_.client.remove_handler(this); }

QWidget* UserInfoDialog::control(const QString& name) const { return find_control(root_, name); }

QString UserInfoDialog::field(const QString& name) const {
    auto* label = find_control<QLabel>(root_, name);
    return label != nullptr ? label->text() : QString();
}

void UserInfoDialog::on_message(const IResponse& message) {
    if (message.is_open() || message.get_sign() != sign::kUserInfo) return;
    // Another window's question about another publisher is not this window's answer.
    const std::int32_t about = message.get_int("UserID");
    // With user_id_ 42, answers about 42 or 0 pass and one about 7 is dropped.
    if (about != 0 && about != user_id_) return;
    auto profile = std::make_unique<Profile>();
    for (const ProfileField& f : kFields) (*profile)[f.parameter] = message.get_string(f.parameter);
    post_app_event(this, kProfileArrived, std::move(profile));
}

void UserInfoDialog::show_profile(const Profile& values) {
    for (const ProfileField& f : kFields) {
        auto* label = find_control<QLabel>(root_, QString::fromLatin1(f.label));
        if (label == nullptr) continue;
        // The profile is the server's text: shown as written, never as rich text.
        label->setTextFormat(Qt::PlainText);
        // at() finds every key because on_message() stores an entry for each row of kFields, even
        // an empty one.
        const std::string& value = values.at(f.parameter);
        const std::string_view name = f.parameter;
        if (name == "CreditSite" && value.empty()) continue;  // keeps its "not a member" text
        if (name == "WebSite" && value.empty()) {
            label->setText(QStringLiteral("http://"));
            continue;
        }
        label->setText(QString::fromStdString(value));
    }
}

QSize UserInfoDialog::sizeHint() const { return QSize(400, 560).expandedTo(QDialog::sizeHint()); }

}  // namespace kemo
