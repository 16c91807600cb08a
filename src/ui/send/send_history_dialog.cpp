/*
 * Lists the stored notices in three columns (type, text, time) and lets the user take one back,
 * delete, clear or copy. The constructor routes the buttons and ends with reload(), which builds
 * the rows from SendHistoryStore. Each row carries its store id, which remove_selected() hands
 * back to the store, while use() reads type and text from the row's own columns. use() leaves the
 * choice in chosen_type_ and chosen_text_ and closes the window, after which the opener reads it.
 */
#include "ui/send/send_history_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "clientcomm/i_client.h"
#include "clientcomm/sotp_vocabulary.h"
#include "db/cppsqlite3_exception.h"
#include "db/send_history_store.h"
#include "ui/framework/plain_tooltip.h"
#include "ui/framework/prompter.h"
#include "ui/framework/skin_loader.h"
#include "ui/window_context.h"

namespace kemo {
namespace {

// The captions double as data: use() compares column 0 with 货源 to get the type back, so a change
// of wording here must be made there too.
QString type_text(int type) {
    if (type == notice_type::kCargo) return QStringLiteral("货源");
    if (type == notice_type::kTrucks) return QStringLiteral("车源");
    return QString();
}

// A stored time of 0 shows the clock time at which the list is filled. Other values are unpacked
// and padded to two digits, so hour 9 and minute 5 give "09:05".
QString time_text(int tm) {
    if (tm == 0) return QDateTime::currentDateTime().toString(QStringLiteral("HH:mm"));
    const PublishTime t = PublishTime::unpack(tm);
    return QStringLiteral("%1:%2")
        .arg(t.hour, 2, 10, QLatin1Char('0'))
        .arg(t.minute, 2, 10, QLatin1Char('0'));
}

void tell_error(QWidget* owner, const CppSQLite3Exception& e) {
    prompter().show_message(owner, QStringLiteral("提示"), QString::fromStdString(e.what()));
}

}  // namespace

SendHistoryDialog::SendHistoryDialog(WindowContext& context, QWidget* owner)
    : QDialog(owner), context_(context) {
    setObjectName(QStringLiteral("SendHistoryDialog"));
    setWindowTitle(QStringLiteral("发布历史管理"));
    root_ = load_layout(QStringLiteral("sendhistory_dialog.xml"), this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (root_ != nullptr) box->addWidget(root_);
    setMinimumSize(560, 420);
    list_ = find_control<QTreeWidget>(root_, QStringLiteral("msglist"));
    if (list_ != nullptr) {
        list_->setColumnWidth(0, 50);
        list_->setColumnWidth(1, 390);
        connect(list_, &QTreeWidget::itemDoubleClicked, this,
                [this](QTreeWidgetItem* item) { use(list_->indexOfTopLevelItem(item)); });
    }
    // Only the button's visibility depends on the reference city; the handler below is registered
    // in every case.
    if (QWidget* copy = control(QStringLiteral("copytoclipboardbtn")))
        copy->setVisible(context_.client.get_reference_city() == "太原");
    // In Qt an item can stay current after its selection was removed, so both are tested before
    // the row counts as picked.
    controls_.on(QStringLiteral("usebtn"), [this] {
        if (list_ != nullptr && list_->currentItem() != nullptr &&
            list_->currentItem()->isSelected())
            use(list_->indexOfTopLevelItem(list_->currentItem()));
    });
    controls_.on(QStringLiteral("nousebtn"), [this] {
        chosen_type_ = 0;
        chosen_text_.clear();
    });
    controls_.on(QStringLiteral("delbtn"), [this] { remove_selected(); });
    controls_.on(QStringLiteral("clearbtn"), [this] { clear_all(); });
    controls_.on(QStringLiteral("copytoclipboardbtn"), [this] { copy_selected(); });
    controls_.on(QStringLiteral("closebtn"), [this] { close(); });
    controls_.connect_buttons(root_, this);
    reload();
}

QWidget* SendHistoryDialog::control(const QString& name) const { return find_control(root_, name); }

// The list is emptied before the store is read, so a failed read leaves it empty after the
// message. Rows are appended in store order, which keeps the newest at row 0.
void SendHistoryDialog::reload() {
    if (list_ == nullptr) return;
    list_->clear();
    std::vector<SentNotice> rows;
    try {
        rows = SendHistoryStore(context_.db).newest_first();
    } catch (const CppSQLite3Exception& e) {
        tell_error(this, e);
        return;
    }
    for (const SentNotice& n : rows) {
        auto* item = new QTreeWidgetItem(
            {type_text(n.type), QString::fromStdString(n.msg), time_text(n.tm)});
        item->setData(0, Qt::UserRole, n.id);
        item->setToolTip(1, plain_tooltip(QString::fromStdString(n.msg)));
        list_->addTopLevelItem(item);
    }
    // The newest notice stands out.
    if (QTreeWidgetItem* first = list_->topLevelItem(0)) {
        for (int c = 0; c < 3; ++c) first->setForeground(c, QColor(0xFF, 0x00, 0x00));
    }
}

// topLevelItem() gives null for a row out of range, including -1, and then the window stays open
// with the choice unchanged.
void SendHistoryDialog::use(int row) {
    QTreeWidgetItem* item = list_ != nullptr ? list_->topLevelItem(row) : nullptr;
    if (item == nullptr) return;
    chosen_type_ =
        item->text(0) == QStringLiteral("货源") ? notice_type::kCargo : notice_type::kTrucks;
    chosen_text_ = item->text(1);
    close();
}

// The store comes first: if it throws, the row stays visible, as the notice was not removed.
void SendHistoryDialog::remove_selected() {
    QTreeWidgetItem* item = list_ != nullptr ? list_->currentItem() : nullptr;
    if (item == nullptr || !item->isSelected()) return;
    try {
        SendHistoryStore(context_.db).remove(item->data(0, Qt::UserRole).toInt());
    } catch (const CppSQLite3Exception& e) {
        tell_error(this, e);
        return;
    }
    // Deleting a QTreeWidgetItem also takes it out of its tree, so no reload is needed.
    delete item;
}

// As with a single removal, the rows go only after the store was cleared without an exception.
void SendHistoryDialog::clear_all() {
    try {
        SendHistoryStore(context_.db).clear();
    } catch (const CppSQLite3Exception& e) {
        tell_error(this, e);
        return;
    }
    if (list_ != nullptr) list_->clear();
}

// Copies the notice text of column 1 alone, without type and time.
void SendHistoryDialog::copy_selected() {
    QTreeWidgetItem* item = list_ != nullptr ? list_->currentItem() : nullptr;
    if (item == nullptr || !item->isSelected()) return;
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(item->text(1));
}

}  // namespace kemo
