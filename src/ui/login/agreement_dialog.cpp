/*
 * Builds the agreement window from a skin layout, fills its text control with a fixed text and
 * routes its close button to close(). The window owns its own lifetime, so an opener only has to
 * create and show it.
 */
#include "ui/login/agreement_dialog.h"

#include <QTextBrowser>
#include <QVBoxLayout>

#include "ui/framework/skin_loader.h"

namespace kemo {

AgreementDialog::AgreementDialog(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("AgreementDialog"));
    // Closing destroys the object, so it must be created with new, and a plain pointer to it
    // dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QStringLiteral("用户协议"));
    root_ = load_layout(QStringLiteral("agreementdialog.xml"), this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (root_ != nullptr) box->addWidget(root_);
    if (auto* text = find_control<QTextBrowser>(root_, QStringLiteral("agreement"))) {
        text->setPlainText(agreement_text());
        text->moveCursor(QTextCursor::Start);
    }
    controls_.on(QStringLiteral("closebtn"), [this] { close(); });
    controls_.connect_buttons(root_, this);
    resize(520, 480);
    // Uses the size just set: an owner at (100, 100) of 800 by 600 gives (499, 399) - (259, 239) =
    // (240, 160). The owner should be a top-level window, whose geometry is in screen coordinates.
    if (owner != nullptr) move(owner->geometry().center() - rect().center());
}

QWidget* AgreementDialog::control(const QString& name) const { return find_control(root_, name); }

QString AgreementDialog::agreement_text() {
    // Shown as plain text, so the blank lines come from the newline pairs and any markup would
    // appear literally.
    return QStringLiteral(
        "用户协议\n\n"
        "一、本协议是您与本信息交换平台之间就使用本客户端及相关服务所订立的协议。登录即表示您已阅读"
        "并同意本协议全部条款。\n\n"
        "二、本平台为货主、货运代理和承运人提供货源与车源信息的发布、查询和交换服务，本身不参与任何"
        "运输交易。\n\n"
        "三、您应使用真实、准确的身份和联系信息注册帐号，并在信息变更时及时更新。\n\n"
        "四、帐号和密码由您自行保管。因您保管不善造成的损失由您自行承担；发现帐号被盗用时请立即通知"
        "我们。\n\n"
        "五、一个帐号同一时间只能在一处登录。帐号在别处登录时，先登录的客户端将被迫下线。\n\n"
        "六、您发布的信息应当真实、合法，不得含有虚假、欺诈、违法或侵犯他人权益的内容。\n\n"
        "七、您不得发布重复、无关或带有广告性质的信息，不得以技术手段批量发布或抓取信息。\n\n"
        "八、平台有权按照公布的规则限制每日发布条数和发布间隔，并对违规信息予以删除。\n\n"
        "九、对于违反本协议的帐号，平台可视情节给予警告、限制使用、锁定帐号等处理。\n\n"
        "十、信息内容由发布者负责。交易前请您自行核实对方身份、资质和货物情况，谨慎交易。\n\n"
        "十一、平台依法保护您的个人信息，仅在提供服务所必需的范围内收集和使用，不向无关第三方出售。"
        "\n\n"
        "十二、本客户端在您的电脑上保存帐号、设置和历史记录，数据文件经过加密；请勿在公用电脑上选择"
        "记住帐号。\n\n"
        "十三、平台会不定期升级客户端，升级可能在启动时自动进行，以保证服务的安全与稳定。\n\n"
        "十四、因网络故障、设备维护或不可抗力造成的服务中断，平台将尽快恢复，但不承担由此产生的间接"
        "损失。\n\n"
        "十五、平台可以修改本协议，修改后的协议在客户端或网站公布后生效；您继续使用即视为接受修改。"
        "\n\n"
        "十六、本协议的解释和争议解决适用中华人民共和国法律；协商不成的，提交平台所在地人民法院管辖"
        "。\n");
}

}  // namespace kemo
