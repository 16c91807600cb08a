/*
 * Keeps the name lists of the search windows: entries come in one at a time through add_unique,
 * which refuses repeats, or all together through fill_list, which replaces what was there and does
 * not look for repeats. The functions that work on a list accept a null one, so a caller can hand
 * over the result of a failed control lookup.
 */
#include "ui/search/pick_list.h"

#include <QFont>
#include <QListWidget>

namespace kemo {

bool same_ignoring_ascii_case(const QString& a, const QString& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        QChar x = a[i], y = b[i];
        if (x == y) continue;
        const auto fold = [](QChar c) {
            const char16_t u = c.unicode();
            // Adding 32 turns 'A' (65) into 'a' (97); Chinese characters lie outside the range and
            // stay as they are.
            return (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
        };
        if (fold(x) != fold(y)) return false;
    }
    return true;
}

bool add_unique(QListWidget* list, const QString& text) {
    if (list == nullptr || text.isEmpty()) return false;
    for (int i = 0; i < list->count(); ++i) {
        if (same_ignoring_ascii_case(list->item(i)->text(), text)) return false;
    }
    // Naming the list as parent appends the item and gives the list its ownership.
    auto* item = new QListWidgetItem(text, list);
    item->setTextAlignment(Qt::AlignCenter);
    return true;
}

QStringList list_texts(const QListWidget* list) {
    QStringList out;
    if (list == nullptr) return out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

QString selected_text(const QListWidget* list) {
    if (list == nullptr) return {};
    const QList<QListWidgetItem*> items = list->selectedItems();
    return items.isEmpty() ? QString() : items.front()->text();
}

void fill_list(QListWidget* list, const std::vector<std::string>& names) {
    if (list == nullptr) return;
    list->clear();
    for (const std::string& name : names) {
        auto* item = new QListWidgetItem(QString::fromStdString(name), list);
        item->setTextAlignment(Qt::AlignCenter);
    }
}

void style_pick_list(QListWidget* list) {
    if (list == nullptr) return;
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(14);
    font.setBold(true);
    list->setFont(font);
    // With single selection, the front item in selected_text is the only one.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
}

}  // namespace kemo
