/*
 * Shows the stored feature keywords in a numbered list and writes each edit straight to the
 * database. The store is the truth and the list a copy of it: add and remove_selected change the
 * store and then call refill, while move swaps two rows in place once the store has exchanged
 * them. Each row carries its database id under Qt::UserRole, which is how a selected row finds its
 * record. Database failures end in a message, except while reading, where the list stays empty.
 */
#include "ui/keywords/keyword_dialog.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "db/cppsqlite3_exception.h"
#include "db/feature_keyword_store.h"
#include "ui/framework/prompter.h"
#include "ui/framework/skin_loader.h"
#include "ui/window_context.h"

namespace kemo {

KeywordDialog::KeywordDialog(WindowContext& context, QWidget* owner)
    : QDialog(owner), context_(context) {
    setObjectName(QStringLiteral("KeywordDialog"));
    setWindowTitle(QStringLiteral("定制特色关键字"));
    root_ = load_layout(QStringLiteral("keyword_dialog.xml"), this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (root_ != nullptr) box->addWidget(root_);
    setMinimumSize(400, 400);
    // find_control returns nullptr for a null root, so a layout that failed to load leaves list_
    // null; the methods below check for that.
    list_ = find_control<QTreeWidget>(root_, QStringLiteral("msglist"));
    if (list_ != nullptr) {
        list_->setColumnWidth(0, 60);
        list_->header()->setStretchLastSection(true);
        list_->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    controls_.on(QStringLiteral("addbtn"), [this] { add(); });
    controls_.on(QStringLiteral("delbtn"), [this] { remove_selected(); });
    controls_.on(QStringLiteral("upbtn"), [this] { move(-1); });
    controls_.on(QStringLiteral("downbtn"), [this] { move(+1); });
    controls_.on(QStringLiteral("closebtn"), [this] { close(); });
    controls_.connect_buttons(root_, this);
    // Enter in the edit adds its word.
    if (auto* edit = find_control<QLineEdit>(root_, QStringLiteral("keywordedit")))
        connect(edit, &QLineEdit::returnPressed, this, [this] { add(); });
    refill();
}

QWidget* KeywordDialog::control(const QString& name) const { return find_control(root_, name); }

void KeywordDialog::refill() {
    if (list_ == nullptr) return;
    list_->clear();
    std::vector<FeatureKeyword> keywords;
    try {
        keywords = FeatureKeywordStore(context_.db).newest_first();
    } catch (const CppSQLite3Exception&) {
        // An empty list.
    }
    int number = 0;
    for (const FeatureKeyword& k : keywords) {
        auto* row = new QTreeWidgetItem(
            list_, {QString::number(++number), QString::fromStdString(k.keyword)});
        row->setData(0, Qt::UserRole, k.id);
    }
}

void KeywordDialog::cannot_store() {
    prompter().show_message(this, QStringLiteral("提示"),
                            QStringLiteral("未能保存：本地数据文件无法写入。"));
}

void KeywordDialog::add() {
    auto* edit = find_control<QLineEdit>(root_, QStringLiteral("keywordedit"));
    const QString text = edit != nullptr ? edit->text() : QString();
    if (text.isEmpty()) return;
    try {
        FeatureKeywordStore(context_.db).add(text.toStdString());
    } catch (const CppSQLite3Exception&) {
        cannot_store();
    }
    // Runs after a failure as well, so the list shows what is really stored. The edit keeps its
    // text, which lets the user try the same word again.
    refill();
}

void KeywordDialog::remove_selected() {
    QTreeWidgetItem* row = list_ != nullptr ? list_->currentItem() : nullptr;
    // The current row can be deselected and still be current; without the second test a word that
    // is not highlighted would be deleted.
    if (row == nullptr || !row->isSelected()) return;
    try {
        FeatureKeywordStore(context_.db).remove(row->data(0, Qt::UserRole).toInt());
    } catch (const CppSQLite3Exception&) {
        cannot_store();
    }
    refill();
}

void KeywordDialog::move(int step) {
    QTreeWidgetItem* row = list_ != nullptr ? list_->currentItem() : nullptr;
    if (row == nullptr || !row->isSelected()) return;
    // step is -1 for up and +1 for down. The first row moved up gives -1 and the last moved down
    // gives the row count; both are refused below.
    const int other_index = list_->indexOfTopLevelItem(row) + step;
    if (other_index < 0 || other_index >= list_->topLevelItemCount()) return;
    QTreeWidgetItem* other = list_->topLevelItem(other_index);
    try {
        if (!FeatureKeywordStore(context_.db)
                 .exchange(row->data(0, Qt::UserRole).toInt(),
                           other->data(0, Qt::UserRole).toInt())) {
            // A row deleted meanwhile (another editor): show what is stored now.
            refill();
            return;
        }
    } catch (const CppSQLite3Exception&) {
        cannot_store();
        return;
    }
    // Only the words change places; ids and numbers stay with their rows. With "A" (id 7) above
    // "B" (id 5), moving "A" down shows "B" beside id 7 and "A" beside id 5. The other row then
    // becomes current, so pressing the button again carries the same word further.
    const QString text = row->text(1);
    row->setText(1, other->text(1));
    other->setText(1, text);
    list_->setCurrentItem(other);
}

}  // namespace kemo
