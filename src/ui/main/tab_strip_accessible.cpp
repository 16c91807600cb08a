/*
 * Presents a tab bar to assistive tools as a list of children numbered with the tabs first and the
 * visible scroll arrows after them. childCount, child and indexOfChild all rely on that numbering,
 * so a change to one has to be made in the others. Interfaces for tabs are made on first request
 * by tab_interface and remembered in tabs_ by position, while those for the arrows come from Qt.
 */
#include "ui/main/tab_strip_accessible.h"

#include <QTabBar>
#include <QToolButton>

#include "ui/main/tab_accessible.h"

namespace kemo {

TabStripAccessible::TabStripAccessible(QTabBar* bar)
    : QAccessibleWidget(bar, QAccessible::PageTabList) {}

TabStripAccessible::~TabStripAccessible() {
    // The tab interfaces were registered by tab_interface, so they are released here; the arrows'
    // interfaces are not in tabs_.
    for (const auto& [position, id] : tabs_) QAccessible::deleteAccessibleInterface(id);
}

QTabBar* TabStripAccessible::bar() const { return static_cast<QTabBar*>(widget()); }

QString TabStripAccessible::text(QAccessible::Text t) const {
    // The bar has no name of its own; the strip it belongs to has.
    if (t == QAccessible::Name && bar()->accessibleName().isEmpty() &&
        bar()->parentWidget() != nullptr) {
        return bar()->parentWidget()->accessibleName();
    }
    return QAccessibleWidget::text(t);
}

std::vector<QWidget*> TabStripAccessible::arrows() const {
    std::vector<QWidget*> out;
    for (QToolButton* arrow :
         bar()->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!arrow->isHidden()) out.push_back(arrow);
    }
    return out;
}

void TabStripAccessible::forget_gone_tabs() const {
    // An id that no longer leads to an interface is just erased, while an invalid interface is
    // deleted before its entry goes.
    std::erase_if(tabs_, [](const std::pair<int, QAccessible::Id>& entry) {
        QAccessibleInterface* iface = QAccessible::accessibleInterface(entry.second);
        if (iface != nullptr && iface->isValid()) return false;
        if (iface != nullptr) QAccessible::deleteAccessibleInterface(entry.second);
        return true;
    });
}

QAccessibleInterface* TabStripAccessible::tab_interface(int position) const {
    forget_gone_tabs();
    for (const auto& [at, id] : tabs_) {
        if (at == position) return QAccessible::accessibleInterface(id);
    }
    auto* iface = new TabAccessible(bar(), position);
    // Remembering the id lets a later request for the same position return the same object instead
    // of a second one.
    tabs_.emplace_back(position, QAccessible::registerAccessibleInterface(iface));
    return iface;
}

int TabStripAccessible::childCount() const { return bar()->count() + int(arrows().size()); }

QAccessibleInterface* TabStripAccessible::child(int index) const {
    const int tabs = bar()->count();
    if (index < 0) return nullptr;
    if (index < tabs) return tab_interface(index);
    const std::vector<QWidget*> shown = arrows();
    // With 3 tabs and 2 arrows, index 4 gives the second arrow and index 5 gives nullptr.
    if (index - tabs < int(shown.size())) {
        return QAccessible::queryAccessibleInterface(shown[std::size_t(index - tabs)]);
    }
    return nullptr;
}

int TabStripAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (child == nullptr) return -1;
    if (const auto* tab = dynamic_cast<const TabAccessible*>(child)) {
        // A tab that is no longer valid, or that belongs to another strip, is not a child here.
        return tab->isValid() && tab->parent() == this ? tab->position() : -1;
    }
    const std::vector<QWidget*> shown = arrows();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (child->object() == shown[i]) return bar()->count() + int(i);
    }
    return -1;
}

QAccessibleInterface* TabStripAccessible::childAt(int x, int y) const {
    const QPoint point = bar()->mapFromGlobal(QPoint(x, y));
    // Arrows are tested before tabs, so where one covers a tab the arrow is the answer.
    for (QWidget* arrow : arrows()) {
        if (arrow->geometry().contains(point)) return QAccessible::queryAccessibleInterface(arrow);
    }
    const int position = bar()->tabAt(point);
    return position >= 0 ? tab_interface(position) : nullptr;
}

}  // namespace kemo
