/*
 * Shows the kept notices in a message list and deletes the selected one. A load empties the feed,
 * reads all favourites from the database and moves each record into a new row. The constructor
 * loads once and a successful deletion loads again, so the list is rebuilt from the database
 * rather than edited in place. A database exception on either path ends in a message box.
 */
#include "ui/collections/favorites_dialog.h"

#include <QVBoxLayout>

#include "clientcomm/i_client.h"
#include "db/cppsqlite3_exception.h"
#include "info/favourites.h"
#include "ui/framework/prompter.h"
#include "ui/framework/skin_loader.h"
#include "ui/list/block_list_link.h"
#include "ui/list/list_feed.h"
#include "ui/list/message_list.h"
#include "ui/window_context.h"

namespace kemo {

FavoritesDialog::FavoritesDialog(WindowContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("FavoritesDialog"));
    setWindowTitle(QStringLiteral("收藏夹"));
    root_ = load_layout(QStringLiteral("favoritesdialog.xml"), this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (root_ != nullptr) box->addWidget(root_);
    resize(700, 500);
    list_ = find_control<CMessageListUI>(root_, QStringLiteral("Favorites"));
    if (list_ != nullptr) {
        // Kept notices of a blocked publisher are blocked here too.
        link_block_list(*list_, context_.blocks);
        list_->set_reference_city(context_.client.get_reference_city());
        // The rows are all here at once: nothing to fetch, nothing to reclaim later.
        list_->set_delayed_destroy(false);
        // Made only when the layout has the list, so reload() tests the feed alone before using
        // it.
        feed_ = new ListFeed(*list_, no_pages(), this);
    }
    controls_.on(QStringLiteral("DelMsgbtn"), [this] { delete_selected(); });
    controls_.on(QStringLiteral("closebtn"), [this] { close(); });
    controls_.connect_buttons(root_, this);
    reload();
}

QWidget* FavoritesDialog::control(const QString& name) const { return find_control(root_, name); }

void FavoritesDialog::reload() {
    if (feed_ == nullptr) return;
    // Emptied before the read, so a failed read leaves an empty list and not rows that may be out
    // of date.
    feed_->clear();
    std::vector<InformationRecord> kept;
    try {
        kept = load_favourites(context_.db);
    } catch (const CppSQLite3Exception&) {
        prompter().show_message(this, QStringLiteral("提示"),
                                QStringLiteral("收藏夹无法读取：本地数据文件无法读取。"));
        return;
    }
    // Appended in table order: the latest kept ends on top.
    for (InformationRecord& record : kept) {
        RowPtr row = make_row();
        row->record = std::move(record);
        feed_->append(std::move(row));
    }
}

void FavoritesDialog::delete_selected() {
    if (list_ == nullptr) return;
    CMessageElementUI* row = list_->get_selected_row();
    if (row == nullptr) return;
    try {
        delete_favourite(context_.db, row->record.ID);
    } catch (const CppSQLite3Exception&) {
        prompter().show_message(this, QStringLiteral("提示"),
                                QStringLiteral("删除未能保存：本地数据文件无法写入。"));
        return;
    }
    // Reached only after the deletion succeeded; a failed one returned above with the list and its
    // selection untouched.
    reload();
}

QSize FavoritesDialog::sizeHint() const { return QSize(700, 500).expandedTo(QDialog::sizeHint()); }

}  // namespace kemo
