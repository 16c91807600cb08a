/*
 * Answers accessibility queries about one tab by asking the live tab bar each time, keeping only
 * the bar, the position and the item seen at construction. The validity check compares these with
 * what the bar holds now, and the text, rectangle, state and action queries run it first, so a
 * stale object gives empty answers instead of describing a neighbour. Performing an action starts
 * from the list of offered actions, then queues work that repeats the identity check when it runs,
 * since tabs can close in between.
 */
#include "ui/main/tab_accessible.h"

#include <QTabBar>
#include <QWindow>

#include "ui/framework/accessible_press.h"
#include "ui/main/tab_item.h"

namespace kemo {

namespace {

// Null when the tab has no widget on its left side or the position is out of range.
QWidget* item_at(const QTabBar& bar, int position) {
    return bar.tabButton(position, QTabBar::LeftSide);
}

// The item of the tab at `position` while it is still `item`.
bool same_tab(const QTabBar* bar, int position, const QWidget* item, bool had_item) {
    if (bar == nullptr || position < 0 || position >= bar->count()) return false;
    if (had_item && item == nullptr) return false;  // the item went
    // With tabs A, B, C and an interface for B at position 1, closing A moves C to position 1 and
    // the items differ. For a tab made without an item both sides are null, so it matches while
    // its position still holds none.
    return item_at(*bar, position) == item;
}

}  // namespace

QString TabAccessible::closeAction() { return QStringLiteral("close"); }

// `bar` must not be null here. had_item_ keeps what item_ alone loses: a QPointer turns null when
// its widget is deleted, and would then look like a tab that never had one.
TabAccessible::TabAccessible(QTabBar* bar, int position) : bar_(bar), position_(position) {
    if (QWidget* item = item_at(*bar, position)) {
        item_ = item;
        had_item_ = true;
    }
}

bool TabAccessible::isValid() const { return same_tab(bar_, position_, item_, had_item_); }

// Depends on the bar alone, not on the tab still being valid. The handle is null until the
// top-level widget has a native window.
QWindow* TabAccessible::window() const {
    if (bar_ == nullptr) return nullptr;
    QWidget* top = bar_->window();
    return top != nullptr ? top->windowHandle() : nullptr;
}

QAccessibleInterface* TabAccessible::parent() const {
    return bar_ != nullptr ? QAccessible::queryAccessibleInterface(bar_.data()) : nullptr;
}

QString TabAccessible::text(QAccessible::Text t) const {
    if (!isValid()) return {};
    switch (t) {
        case QAccessible::Name: {
            // An explicitly set accessible name wins, then the item's title, then the bar's own
            // text. The cast below gives null for a missing item or another kind of widget, which
            // leads on to the bar's text.
            if (const QString name = bar_->accessibleTabName(position_); !name.isEmpty())
                return name;
            if (const auto* item = qobject_cast<const COptionUIA*>(item_.data()))
                return item->title();
            QString title = bar_->tabText(position_);
            return title.remove(QLatin1Char('&'));  // a mnemonic mark is not read
        }
        case QAccessible::Description: {
            // The tooltip repeats an application's title; only a different text is worth
            // reading.
            const QString tip = bar_->tabToolTip(position_);
            return tip != text(QAccessible::Name) ? tip : QString();
        }
        default:
            return {};
    }
}

QRect TabAccessible::rect() const {
    if (!isValid() || !bar_->isVisible()) return {};
    const QRect local = bar_->tabRect(position_);
    // tabRect is in the bar's coordinates, so only the corner is mapped: a tab at (80, 0) in a bar
    // at screen position (100, 50) is reported at (180, 50) with its size unchanged.
    return QRect(bar_->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State TabAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.selectable = true;
    state.selected = bar_->currentIndex() == position_;
    if (!bar_->isTabEnabled(position_) || !bar_->isEnabled()) state.disabled = true;
    // A hidden bar sets both flags; a tab scrolled away in a visible bar is only offscreen, as it
    // can still be brought into view.
    if (!bar_->isVisible()) {
        state.invisible = true;
        state.offscreen = true;
    } else if (!bar_->rect().intersects(bar_->tabRect(position_))) {
        state.offscreen = true;  // scrolled out of the row
    }
    return state;
}

bool TabAccessible::closable() const {
    const auto* item = qobject_cast<const COptionUIA*>(item_.data());
    // The order matters: the close button is touched only once the item exists and says it can be
    // closed.
    return item != nullptr && item->closable() && item->close_button()->isEnabled();
}

QStringList TabAccessible::actionNames() const {
    if (!isValid() || !bar_->isEnabled() || !bar_->isTabEnabled(position_)) return {};
    QStringList names{pressAction()};
    if (closable()) names << closeAction();
    return names;
}

QString TabAccessible::localizedActionName(const QString& action) const {
    if (action == closeAction()) return QStringLiteral("关闭");
    return QAccessibleActionInterface::localizedActionName(action);
}

QString TabAccessible::localizedActionDescription(const QString& action) const {
    if (action == pressAction()) return QStringLiteral("显示此页面");
    if (action == closeAction()) return QStringLiteral("关闭此页面");
    return QAccessibleActionInterface::localizedActionDescription(action);
}

void TabAccessible::doAction(const QString& action) {
    // One gate for everything that is not on offer: unknown names, stale or disabled tabs, and
    // closing an item that cannot be closed. Past it the bar is known to exist.
    if (!actionNames().contains(action)) return;
    // Queued, as a click is; it acts only on the tab that was asked for, if it is still
    // where it was.
    QTabBar* bar = bar_.data();
    const int position = position_;
    // The queued calls capture copies, not `this`, because this interface may be gone when they
    // run. If the item is deleted meanwhile, the copy turns null and had_item makes same_tab
    // refuse.
    const QPointer<QWidget> item = item_;
    const bool had_item = had_item_;
    if (action == pressAction()) {
        press_later(bar, [bar, position, item, had_item] {
            if (same_tab(bar, position, item, had_item)) bar->setCurrentIndex(position);
        });
    } else if (action == closeAction()) {
        press_later(bar, [bar, position, item, had_item] {
            if (!same_tab(bar, position, item, had_item)) return;
            // The item's own close button: the strip closes the tab as for a click.
            if (auto* option = qobject_cast<COptionUIA*>(item.data());
                option != nullptr && option->closable()) {
                // Whether the item can be closed is asked again just before, as it may have
                // changed while queued; click() itself does nothing on a disabled button.
                option->close_button()->click();
            }
        });
    }
}

QStringList TabAccessible::keyBindingsForAction(const QString&) const { return {}; }

}  // namespace kemo
