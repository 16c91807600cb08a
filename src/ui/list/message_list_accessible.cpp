/*
 * Presents the rows of the last paint, followed by the scroll bar while it is visible, as the
 * accessible children of a list widget. Child numbers are worked out afresh on each call from the
 * list's painted rows, so they shift when the list scrolls. Row interfaces are made on first
 * request and cached by row pointer and registered id, which lets repeated queries for a row
 * return the same object.
 */
#include "ui/list/message_list_accessible.h"

#include <QScrollBar>
#include <algorithm>

#include "ui/list/message_list.h"
#include "ui/list/message_row_accessible.h"

namespace kemo {

MessageListAccessible::MessageListAccessible(CMessageListUI* list)
    : QAccessibleWidget(list, QAccessible::List) {}

MessageListAccessible::~MessageListAccessible() {
    for (const auto& [row, id] : rows_) QAccessible::deleteAccessibleInterface(id);
}

CMessageListUI* MessageListAccessible::list() const {
    return static_cast<CMessageListUI*>(widget());
}

// Indexes that no longer give a row are skipped, so a child number is a position in this result,
// not in painted_rows().
std::vector<CMessageElementUI*> MessageListAccessible::shown_rows() const {
    std::vector<CMessageElementUI*> rows;
    for (const auto& [index, rect] : list()->painted_rows()) {
        if (CMessageElementUI* row = list()->row_at(index)) rows.push_back(row);
    }
    return rows;
}

QAccessibleInterface* MessageListAccessible::scroll_bar() const {
    QScrollBar* bar = list()->scroll_bar();
    return bar != nullptr && list()->scroll_bar_visible()
               ? QAccessible::queryAccessibleInterface(bar)
               : nullptr;
}

// Looks entries up by id and never dereferences the row pointer, which may be stale. Purging
// before child() matches by address keeps a new row at a reused address from getting an old row's
// interface.
void MessageListAccessible::forget_gone_rows() const {
    std::erase_if(rows_, [](const std::pair<CMessageElementUI*, QAccessible::Id>& entry) {
        QAccessibleInterface* iface = QAccessible::accessibleInterface(entry.second);
        if (iface != nullptr && iface->isValid()) return false;
        if (iface != nullptr) QAccessible::deleteAccessibleInterface(entry.second);
        return true;
    });
}

QAccessibleInterface* MessageListAccessible::row_interface(CMessageElementUI* row) const {
    for (auto it = rows_.begin(); it != rows_.end(); ++it) {
        if (it->first != row) continue;
        if (QAccessibleInterface* iface = QAccessible::accessibleInterface(it->second))
            return iface;
        rows_.erase(it);  // deleted behind our back (the cache is going)
        // The erase invalidated the iterator, so the loop must end here; a new interface is then
        // registered.
        break;
    }
    auto* iface = new MessageRowAccessible(list(), row);
    rows_.emplace_back(row, QAccessible::registerAccessibleInterface(iface));
    return iface;
}

int MessageListAccessible::childCount() const {
    forget_gone_rows();
    return int(shown_rows().size()) + (scroll_bar() != nullptr ? 1 : 0);
}

QAccessibleInterface* MessageListAccessible::child(int index) const {
    forget_gone_rows();
    const std::vector<CMessageElementUI*> rows = shown_rows();
    if (index >= 0 && index < int(rows.size())) return row_interface(rows[std::size_t(index)]);
    // With 12 rows, children 0 to 11 are rows and 12 is the scroll bar, or null while it is
    // hidden.
    if (index == int(rows.size())) return scroll_bar();
    return nullptr;
}

int MessageListAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (child == nullptr) return -1;
    const std::vector<CMessageElementUI*> rows = shown_rows();
    if (const auto* item = dynamic_cast<const MessageRowAccessible*>(child)) {
        const auto it = std::find(rows.begin(), rows.end(), item->row());
        return it != rows.end() && item->isValid() ? int(it - rows.begin()) : -1;
    }
    if (QAccessibleInterface* bar = scroll_bar(); bar != nullptr && bar == child) {
        return int(rows.size());
    }
    return -1;
}

QAccessibleInterface* MessageListAccessible::childAt(int x, int y) const {
    // Painted rectangles are in the list's own coordinates, so the screen point is converted
    // first.
    const QPoint point = list()->mapFromGlobal(QPoint(x, y));
    if (QScrollBar* bar = list()->scroll_bar();
        bar != nullptr && list()->scroll_bar_visible() && bar->geometry().contains(point)) {
        return scroll_bar();
    }
    for (const auto& [index, rect] : list()->painted_rows()) {
        if (!rect.contains(point)) continue;
        CMessageElementUI* row = list()->row_at(index);
        return row != nullptr ? row_interface(row) : nullptr;
    }
    return nullptr;
}

}  // namespace kemo
