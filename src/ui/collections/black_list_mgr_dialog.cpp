/*
 * Lists the blocked users in a two-column table and lifts blocks singly or all together. The
 * constructor sets up the table from the skin layout, binds the buttons and calls fill, which
 * reads the entries from context_.blocks. The first cell of a row carries the user's id, which the
 * delete button and a double click both hand to unblock. Both removal methods end in fill, so the
 * table shows what the store holds even after a failed write. list_ is null when the layout has no
 * such table, so code using it checks first.
 */
#include "ui/collections/black_list_mgr_dialog.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "db/cppsqlite3_exception.h"
#include "info/block_list.h"
#include "ui/framework/prompter.h"
#include "ui/framework/skin_loader.h"
#include "ui/window_context.h"

namespace kemo {
namespace {

constexpr int kNumberWidth = 60;
constexpr int kNameWidth = 335;
constexpr int kRowExtra = 4;  // below the tallest column of a row

}  // namespace

BlackListMgrDialog::BlackListMgrDialog(WindowContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("BlackListMgrDialog"));
    setWindowTitle(QStringLiteral("管理屏蔽用户"));
    root_ = load_layout(QStringLiteral("blacklistmgr_dialog.xml"), this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (root_ != nullptr) box->addWidget(root_);
    resize(400, 400);
    list_ = find_control<QTableWidget>(root_, QStringLiteral("msglist"));
    if (list_ != nullptr) {
        list_->setColumnCount(2);
        list_->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("屏蔽用户")});
        list_->verticalHeader()->hide();
        list_->setColumnWidth(0, kNumberWidth);
        list_->setColumnWidth(1, kNameWidth);
        // The name column takes the width left over, so kNameWidth is only its starting value.
        list_->horizontalHeader()->setStretchLastSection(true);
        list_->setWordWrap(true);
        // Long names wrap inside the window instead of scrolling sideways.
        list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list_->setTextElideMode(Qt::ElideNone);
        connect(list_, &QTableWidget::cellDoubleClicked, this,
                [this](int row, int) { activate_row(row); });
    }
    controls_.on(QStringLiteral("delbtn"), [this] {
        // A row can stay current after its selection is gone, so both are checked; otherwise a
        // user who is not highlighted could be unblocked.
        if (list_ != nullptr && list_->currentRow() >= 0 &&
            list_->selectionModel()->hasSelection()) {
            unblock(user_id_at(list_->currentRow()));
        }
    });
    controls_.on(QStringLiteral("delallbtn"), [this] { unblock_all(); });
    controls_.on(QStringLiteral("closebtn"), [this] { close(); });
    controls_.connect_buttons(root_, this);
    fill();
}

QWidget* BlackListMgrDialog::control(const QString& name) const {
    return find_control(root_, name);
}

std::int32_t BlackListMgrDialog::user_id_at(int row) const {
    // 0 stands for "no such row", as it does for a row without an item.
    if (list_ == nullptr || row < 0 || row >= list_->rowCount()) return 0;
    QTableWidgetItem* item = list_->item(row, 0);
    return item != nullptr ? item->data(Qt::UserRole).toInt() : 0;
}

void BlackListMgrDialog::activate_row(int row) {
    if (list_ != nullptr && row >= 0 && row < list_->rowCount()) unblock(user_id_at(row));
}

void BlackListMgrDialog::fill() {
    if (list_ == nullptr) return;
    // Emptied before the read, so that a failed read leaves no outdated rows behind. The table
    // owns its items and deletes them here.
    list_->clearContents();
    list_->setRowCount(0);
    std::vector<BlockedUser> entries;
    try {
        entries = context_.blocks.entries();
    } catch (const CppSQLite3Exception&) {
        return;  // an unreadable table: an empty list
    }
    // The rows must exist before setItem can place anything in them.
    list_->setRowCount(int(entries.size()));
    for (int i = 0; i < int(entries.size()); ++i) {
        auto* number = new QTableWidgetItem(QString::number(i + 1));
        // The visible number is only a position: after row 2 of 3 is removed, the former 3 shows
        // as 2. The id is therefore stored separately in the item.
        number->setData(Qt::UserRole, entries[std::size_t(i)].user_id);
        list_->setItem(i, 0, number);
        list_->setItem(i, 1,
                       new QTableWidgetItem(QString::fromStdString(entries[std::size_t(i)].name)));
    }
    // Each row as tall as its wrapped name, plus a little room.
    list_->resizeRowsToContents();
    // The heights have just been recomputed from the contents, so the extra is added once: a row
    // needing 30 pixels gets 34, however often this runs.
    for (int i = 0; i < list_->rowCount(); ++i) {
        list_->setRowHeight(i, list_->rowHeight(i) + kRowExtra);
    }
}

void BlackListMgrDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (list_ == nullptr) return;
    // The names wrap at the new width.
    list_->resizeRowsToContents();
    for (int i = 0; i < list_->rowCount(); ++i) {
        list_->setRowHeight(i, list_->rowHeight(i) + kRowExtra);
    }
}

void BlackListMgrDialog::unblock(std::int32_t user_id) {
    try {
        context_.blocks.unblock(user_id);
    } catch (const CppSQLite3Exception&) {
        prompter().show_message(this, QStringLiteral("提示"),
                                QStringLiteral("删除未能保存：本地数据文件无法写入。"));
    }
    // Also runs after a failure, when the user is still blocked and has to stay in the list.
    fill();
}

void BlackListMgrDialog::unblock_all() {
    try {
        context_.blocks.unblock_all();
    } catch (const CppSQLite3Exception&) {
        prompter().show_message(this, QStringLiteral("提示"),
                                QStringLiteral("删除未能保存：本地数据文件无法写入。"));
    }
    fill();
}

QSize BlackListMgrDialog::sizeHint() const {
    // Takes the larger value in each direction: a layout asking for 450 by 300 gives 450 by 400.
    return QSize(400, 400).expandedTo(QDialog::sizeHint());
}

}  // namespace kemo
