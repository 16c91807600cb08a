/*
 * Lists the saved searches and lets the user add, delete and reorder them. Rows hold the database
 * id in the first column's user data, and the button handlers pass those ids to the store. Adding
 * and deleting end in refill(), which rebuilds the table from the database, while a successful
 * move only swaps texts in the rows already shown.
 */
#include "ui/search/search_mgr_dialog.h"

#include <QPointer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "db/cppsqlite3_exception.h"
#include "db/saved_search_store.h"
#include "text/search_keywords.h"
#include "ui/framework/prompter.h"
#include "ui/framework/skin_loader.h"
#include "ui/window_context.h"

namespace kemo {
namespace {

QString condition_of(const SearchValues& v) {
    return QString::fromStdString(search_condition_text(v.city, v.key1, v.key2));
}

}  // namespace

SearchMgrDialog::SearchMgrDialog(WindowContext& context, QWidget* main_window)
    : QDialog(main_window), context_(context), main_window_(main_window) {
    setObjectName(QStringLiteral("SearchMgrDialog"));
    setWindowTitle(QStringLiteral("定制搜索管理"));
    root_ = load_layout(QStringLiteral("searchmgr_dialog.xml"), this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (root_ != nullptr) box->addWidget(root_);
    setMinimumSize(520, 360);
    list_ = find_control<QTreeWidget>(root_, QStringLiteral("msglist"));
    controls_.on(QStringLiteral("addbtn"), [this] { add(); });
    controls_.on(QStringLiteral("delbtn"), [this] { remove_selected(); });
    controls_.on(QStringLiteral("upbtn"), [this] { move(-1); });
    controls_.on(QStringLiteral("downbtn"), [this] { move(+1); });
    controls_.on(QStringLiteral("closebtn"), [this] { close(); });
    controls_.connect_buttons(root_, this);
    // Has to come after list_ is looked up, since refill() does nothing without it.
    refill();
}

QWidget* SearchMgrDialog::control(const QString& name) const { return find_control(root_, name); }

// Clears before reading, so a failed read leaves an empty table instead of stale rows. Rebuilding
// also drops the current row.
void SearchMgrDialog::refill() {
    if (list_ == nullptr) return;
    list_->clear();
    std::vector<StoredSearch> saved;
    try {
        saved = SavedSearchStore(context_.db).newest_first();
    } catch (const CppSQLite3Exception&) {
        // An empty list.
    }
    int number = 0;
    for (const StoredSearch& s : saved) {
        auto* row = new QTreeWidgetItem(list_, {QString::number(++number), condition_of(s.values)});
        row->setData(0, Qt::UserRole, s.id);
    }
    list_->resizeColumnToContents(0);
}

void SearchMgrDialog::add() {
    // The limit is checked against the rows shown, not by a new query. The message spells out 5,
    // so it must be changed together with the constant.
    if (list_ != nullptr &&
        list_->topLevelItemCount() >= int(SavedSearchStore::kMaxSavedSearches)) {
        prompter().show_message(this, QStringLiteral("提示"),
                                QStringLiteral("最多允许定制5条搜索"));
        return;
    }
    QWidget* editor = context_.navigator.open_saved_search_editor(this, main_window_, true);
    QPointer<SearchMgrDialog> self(this);
    // The new search shows up once the editor object is destroyed; merely hiding the editor would
    // not trigger the refill.
    connect(editor, &QObject::destroyed, this, [self] {
        if (self != nullptr) self->refill();
    });
}

void SearchMgrDialog::remove_selected() {
    QTreeWidgetItem* row = list_ != nullptr ? list_->currentItem() : nullptr;
    if (row == nullptr) return;
    try {
        SavedSearchStore(context_.db).remove(row->data(0, Qt::UserRole).toInt());
    } catch (const CppSQLite3Exception&) {
        prompter().show_message(this, QStringLiteral("提示"),
                                QStringLiteral("未能删除：本地数据文件无法写入。"));
    }
    // Reached after a failed removal too, so the table again shows what is stored.
    refill();
}

void SearchMgrDialog::move(int step) {
    QTreeWidgetItem* row = list_ != nullptr ? list_->currentItem() : nullptr;
    if (row == nullptr) return;
    const int s = list_->indexOfTopLevelItem(row);
    // With three rows and the last one current, s is 2: step +1 gives 3, which is out of range and
    // ends the move, while step -1 gives 1 and swaps with the middle row.
    const int other_index = s + step;
    if (other_index < 0 || other_index >= list_->topLevelItemCount()) return;
    QTreeWidgetItem* other = list_->topLevelItem(other_index);
    try {
        if (!SavedSearchStore(context_.db)
                 .exchange(row->data(0, Qt::UserRole).toInt(),
                           other->data(0, Qt::UserRole).toInt())) {
            // A row deleted meanwhile: show what is stored now.
            refill();
            return;
        }
    } catch (const CppSQLite3Exception&) {
        prompter().show_message(this, QStringLiteral("提示"),
                                QStringLiteral("未能移动：本地数据文件无法写入。"));
        return;
    }
    // Only the condition text changes places. Numbers and ids stay with their rows, so the
    // numbering remains in order without a refill.
    const QString text = row->text(1);
    row->setText(1, other->text(1));
    other->setText(1, text);
    // Selection follows the moved search, so pressing the same button again carries it one step
    // further.
    list_->setCurrentItem(other);
}

}  // namespace kemo
