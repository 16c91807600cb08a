/*
 * Shows the stored search history as a numbered table and deletes single entries from it. The
 * constructor reads the entries once, and each row carries the database id of its entry, so the
 * delete handler gets from the current row to the stored record without a lookup by text. Nothing
 * here rereads the table, so entries added while the window is open do not appear in it.
 */
#include "ui/search/search_history_mgr_dialog.h"

#include <QTreeWidget>
#include <QVBoxLayout>

#include "db/cppsqlite3_exception.h"
#include "db/search_history_store.h"
#include "text/search_keywords.h"
#include "ui/framework/prompter.h"
#include "ui/framework/skin_loader.h"
#include "ui/window_context.h"

namespace kemo {

SearchHistoryMgrDialog::SearchHistoryMgrDialog(WindowContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("SearchHistoryMgrDialog"));
    setWindowTitle(QStringLiteral("搜索历史管理"));
    root_ = load_layout(QStringLiteral("searchhistorymgr_dialog.xml"), this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (root_ != nullptr) box->addWidget(root_);
    setMinimumSize(520, 400);
    list_ = find_control<QTreeWidget>(root_, QStringLiteral("msglist"));
    std::vector<StoredSearch> entries;
    try {
        entries = SearchHistoryStore(context_.db).all_entries();
    } catch (const CppSQLite3Exception&) {
        // An empty list.
    }
    int number = 0;
    for (const StoredSearch& e : entries) {
        if (list_ == nullptr) break;
        // Passing list_ as parent appends the row and makes the tree its owner. The counter is
        // raised before use, so numbering starts at 1.
        auto* row = new QTreeWidgetItem(
            list_, {QString::number(++number), QString::fromStdString(search_condition_text(
                                                   e.values.city, e.values.key1, e.values.key2))});
        row->setData(0, Qt::UserRole, e.id);
    }
    if (list_ != nullptr) list_->resizeColumnToContents(0);
    controls_.on(QStringLiteral("delbtn"), [this] {
        QTreeWidgetItem* row = list_ != nullptr ? list_->currentItem() : nullptr;
        if (row == nullptr) return;
        try {
            SearchHistoryStore(context_.db).remove(row->data(0, Qt::UserRole).toInt());
        } catch (const CppSQLite3Exception&) {
            prompter().show_message(this, QStringLiteral("提示"),
                                    QStringLiteral("未能删除：本地数据文件无法写入。"));
            // Leaving here keeps the row, so an entry that could not be removed stays listed.
            return;
        }
        // Destroying the item also takes it out of the tree.
        delete row;
    });
    controls_.on(QStringLiteral("closebtn"), [this] { close(); });
    controls_.connect_buttons(root_, this);
}

QWidget* SearchHistoryMgrDialog::control(const QString& name) const {
    return find_control(root_, name);
}

}  // namespace kemo
