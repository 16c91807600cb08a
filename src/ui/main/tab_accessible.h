#pragma once
// One tab of a tab strip as screen readers and desktop automation see it: a page tab named
// by its title (an application tab's title lives in its item, the bar's own text is
// empty), selected while its page shows, with a press action that shows it and, for an
// item that can be closed, a close action. Tabs are not widgets, so the strip's interface
// makes these and registers them with QAccessible. A tab is known by its position and the
// item in it: once another item sits there (a tab before it closed), the interface is no
// longer valid.

#include <QAccessibleInterface>
#include <QPointer>

#include "ui/accessible_leaf.h"

class QTabBar;

namespace kemo {

class TabAccessible : public AccessibleLeaf {
  public:
    // The action that closes the tab.
    static QString closeAction();

    TabAccessible(QTabBar* bar, int position);

    int position() const { return position_; }
    bool isValid() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    QString localizedActionName(const QString& action) const override;
    QString localizedActionDescription(const QString& action) const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString& action) const override;

  private:
    bool closable() const;

    QPointer<QTabBar> bar_;
    int position_ = 0;
    // The widget shown in the tab when the interface was made (null for a tab without).
    QPointer<QWidget> item_;
    bool had_item_ = false;
};

}  // namespace kemo
