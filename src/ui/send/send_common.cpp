/*
 * Holds the steps both publishing windows share around a notice: styling and locking the compose
 * box, vetting the text and the throttle, storing the history row and drawing the countdown. The
 * two checks tell the user themselves when they fail, so a caller simply stops on false. No state
 * is kept here; the client, database and widgets are passed in on each call.
 */
#include "ui/send/send_common.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTime>
#include <QFont>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>

#include "clientcomm/i_client.h"
#include "db/cppsqlite3_exception.h"
#include "db/send_history_store.h"
#include "ui/framework/prompter.h"
#include "ui/send/publish_rules.h"

namespace kemo {
namespace {

void tell(QWidget* owner, const QString& text) {
    prompter().show_message(owner, QStringLiteral("提示"), text);
}

}  // namespace

// The length guard keeps size() - 2 from wrapping around on a short string. "10" gives true and
// "01" false; "1" or an empty string gives false as well, which leaves the compose box editable.
bool composes_with_aids_only(const std::string& user_type) {
    return user_type.size() >= 2 && user_type[user_type.size() - 2] == '1';
}

void prepare_compose_box(QPlainTextEdit* box, const IClient& client) {
    if (box == nullptr) return;
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(16);
    font.setBold(true);
    box->setFont(font);
    box->setReadOnly(composes_with_aids_only(client.get_user_type()));
}

bool check_notice_text(QWidget* owner, const QString& raw) {
    if (raw.isEmpty()) {
        tell(owner, QStringLiteral("您还没有填写信息内容！"));
        return false;
    }
    const std::string text = raw.toStdString();
    // toStdString() gives UTF-8, where a Chinese character usually takes three bytes, so the limit
    // is held against characters and not size(). A text of exactly kMaxNoticeChars still passes.
    if (count_chars(text) > kMaxNoticeChars) {
        tell(owner, QStringLiteral("每条信息最多不得超过%1个字符！").arg(kMaxNoticeChars));
        return false;
    }
    // The wire carries GBK: a character it lacks would arrive as '?'.
    const std::vector<std::string> outside = characters_outside_gbk(text);
    if (!outside.empty()) {
        QStringList shown;
        for (const auto& ch : outside) shown << QString::fromStdString(ch);
        tell(owner, QStringLiteral("信息中含有无法发布的字符：%1，请删除或替换后再发布！")
                        .arg(shown.join(QStringLiteral(" "))));
        return false;
    }
    return true;
}

bool check_throttle(QWidget* owner, const IClient& client) {
    if (client.can_send_now()) return true;
    tell(owner, QStringLiteral("为维护正常网络环境两次发布必须间隔%1秒以上，请不要频繁发布信息！")
                    .arg(client.send_interval()));
    return false;
}

void record_in_history(CppSQLite3DB& db, int type, const std::string& send_to,
                       const std::string& start, const std::string& message,
                       const std::string& tel) {
    // The clock is read once: separate reads of date and time could straddle midnight and pair the
    // old day with the new hour.
    const QDateTime now = QDateTime::currentDateTime();
    const PublishTime when{now.date().month(), now.date().day(), now.time().hour(),
                           now.time().minute()};
    try {
        SendHistoryStore(db).record(SentNotice{0, type, when.pack(), send_to, start, message, tel});
    } catch (const CppSQLite3Exception&) {
        // The notice is out; only its history row is missing.
    }
}

void name_combo_parts(QWidget* root) {
    if (root == nullptr) return;
    for (QComboBox* box : root->findChildren<QComboBox*>()) {
        const QString name = box->accessibleName();
        if (box->view() != nullptr) box->view()->setAccessibleName(name);
        // Only an editable drop-down has a line edit; for the others lineEdit() is null.
        if (box->lineEdit() != nullptr) box->lineEdit()->setAccessibleName(name);
    }
}

void show_throttle(QAbstractButton* button, bool free, int seconds) {
    if (button == nullptr) return;
    if (free) {
        // Only a disabled button is touched, so repeated ticks leave a free button and its caption
        // alone. The seconds play no part in this branch.
        if (!button->isEnabled()) {
            button->setEnabled(true);
            button->setText(QStringLiteral("发布"));
        }
        return;
    }
    button->setEnabled(false);
    button->setText(QStringLiteral("发布(%1)").arg(seconds));
}

}  // namespace kemo
