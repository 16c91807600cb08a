/*
 * Fills the list once, in the constructor, from a copy of the client's re-send entries, and offers
 * deletion. Each row carries its entry's key, which remove_selected hands back to the client
 * before dropping the row.
 */
#include "ui/send/resend_mgr_dialog.h"

#include <QTreeWidget>
#include <QVBoxLayout>

#include "clientcomm/i_client.h"
#include "clientcomm/sotp_vocabulary.h"
#include "ui/framework/plain_tooltip.h"
#include "ui/framework/skin_loader.h"
#include "ui/window_context.h"

namespace kemo {

ReSendMgrDialog::ReSendMgrDialog(WindowContext& context, QWidget* owner)
    : QDialog(owner), context_(context) {
    setObjectName(QStringLiteral("ReSendMgrDialog"));
    setWindowTitle(QStringLiteral("重发管理"));
    root_ = load_layout(QStringLiteral("resendmgr_dialog.xml"), this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (root_ != nullptr) box->addWidget(root_);
    setMinimumSize(400, 400);
    list_ = find_control<QTreeWidget>(root_, QStringLiteral("msglist"));
    // A snapshot: the timer may re-send or remove entries while the window is open.
    if (list_ != nullptr) {
        list_->setColumnWidth(0, 40);
        list_->setColumnWidth(1, 180);
        list_->setColumnWidth(2, 70);
        for (const ResendEntry& e : context_.client.copy_resend_list()) {
            // Any type but cargo and trucks leaves the first column empty.
            const QString type = e.type == notice_type::kCargo    ? QStringLiteral("货源")
                                 : e.type == notice_type::kTrucks ? QStringLiteral("车源")
                                                                  : QString();
            auto* item =
                new QTreeWidgetItem({type, QString::fromStdString(e.message),
                                     QString::number(e.interval), QString::number(e.remaining)});
            // The key identifies the entry for deletion; the visible columns could not, as two
            // notices may read alike.
            item->setData(0, Qt::UserRole, e.key);
            item->setToolTip(1, plain_tooltip(QString::fromStdString(e.message)));
            list_->addTopLevelItem(item);
        }
    }
    controls_.on(QStringLiteral("delbtn"), [this] { remove_selected(); });
    controls_.on(QStringLiteral("closebtn"), [this] { close(); });
    controls_.connect_buttons(root_, this);
}

QWidget* ReSendMgrDialog::control(const QString& name) const { return find_control(root_, name); }

void ReSendMgrDialog::remove_selected() {
    QTreeWidgetItem* item = list_ != nullptr ? list_->currentItem() : nullptr;
    // Qt can keep a current item that is not selected, so both are checked: only a highlighted row
    // is deleted.
    if (item == nullptr || !item->isSelected()) return;
    // The list is not refreshed, so the key may belong to an entry the timer has already removed.
    context_.client.remove_resend(item->data(0, Qt::UserRole).toInt());
    // Deleting the item also takes it out of the tree widget.
    delete item;
}

}  // namespace kemo
