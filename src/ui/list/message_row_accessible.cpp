/*
 * Answers accessibility queries about one list row by asking the live list and row on each call,
 * with no copy of their data kept here. The name, geometry, state and press all depend on
 * isValid(), because the list may be gone or the row out of its slot since the interface was made.
 * The rectangle comes from what the list last painted. A press is queued, so its checks are made
 * again when it runs.
 */
#include "ui/list/message_row_accessible.h"

#include <QWidget>
#include <QWindow>

#include "ui/framework/accessible_press.h"
#include "ui/list/message_list.h"
#include "ui/widgets/plain_text.h"

namespace kemo {

namespace {

// What a placeholder row (a line whose record has not arrived) reads.
const QString kLoading = QStringLiteral("加载中");

}  // namespace

MessageRowAccessible::MessageRowAccessible(CMessageListUI* list, CMessageElementUI* row)
    : list_(list), row_(row) {}

bool MessageRowAccessible::isValid() const {
    CMessageListUI* list = list_.data();
    CMessageElementUI* row = row_.get();
    // The row supplies its owner and index, and the list has to confirm them: if slot 3 now holds
    // another row, a row still carrying index 3 is invalid.
    return list != nullptr && row != nullptr &&
           row->owner() == static_cast<IMessageOwnerUI*>(list) && list->row_at(row->index()) == row;
}

QWindow* MessageRowAccessible::window() const {
    if (list_ == nullptr) return nullptr;
    QWidget* top = list_->window();
    return top != nullptr ? top->windowHandle() : nullptr;
}

QAccessibleInterface* MessageRowAccessible::parent() const {
    return list_ != nullptr ? QAccessible::queryAccessibleInterface(list_.data()) : nullptr;
}

QString MessageRowAccessible::text(QAccessible::Text t) const {
    if (t != QAccessible::Name || !isValid()) return {};
    const CMessageElementUI* row = row_.get();
    if (row->record.Message.empty()) return kLoading;
    return markup_to_plain_text(row->row_text());
}

QRect MessageRowAccessible::painted_rect() const {
    if (!isValid()) return {};
    for (const auto& [index, rect] : list_->painted_rows()) {
        // Clipped to the list: a row from y 380, 60 high, in a list 400 high gives only its upper
        // 20 pixels.
        if (index == row_->index()) return rect.intersected(list_->rect());
    }
    return {};
}

QRect MessageRowAccessible::rect() const {
    const QRect local = painted_rect();
    if (local.isEmpty()) return {};
    return QRect(list_->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State MessageRowAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.selectable = true;
    state.selected = row_->is_selected();
    state.focusable = true;
    // A row is no widget and cannot hold keyboard focus itself, so the selected row reports it
    // while the list has it.
    state.focused = state.selected && list_->hasFocus();
    // A row scrolled out of a visible list is only offscreen; with the list hidden it is invisible
    // as well.
    if (painted_rect().isEmpty() || !list_->isVisible()) {
        state.invisible = !list_->isVisible();
        state.offscreen = true;
    }
    return state;
}

QStringList MessageRowAccessible::actionNames() const {
    if (!isValid() || !list_->isEnabled()) return {};
    return {pressAction()};
}

QString MessageRowAccessible::localizedActionDescription(const QString& action) const {
    if (action == pressAction()) return QStringLiteral("打开信息");
    return QAccessibleActionInterface::localizedActionDescription(action);
}

void MessageRowAccessible::doAction(const QString& action) {
    if (action != pressAction() || !isValid() || !list_->isEnabled()) return;
    // Queued (opening a row may open a modal window); the row pressed is the one opened,
    // and only while it is still in the slot it was in.
    CMessageListUI* list = list_.data();
    // The copied hold keeps the row's memory valid until the queued call runs, even if this
    // interface is gone by then.
    press_later(list, [list, row = row_] {
        CMessageElementUI* pressed = row.get();
        if (pressed == nullptr || !list->isEnabled() ||
            pressed->owner() != static_cast<IMessageOwnerUI*>(list) ||
            list->row_at(pressed->index()) != pressed) {
            return;
        }
        list->activate_row(pressed->index());
    });
}

QStringList MessageRowAccessible::keyBindingsForAction(const QString&) const { return {}; }

}  // namespace kemo
