#pragma once
// One row of an information list as screen readers and desktop automation see it: a list
// item named by the row's plain text, selectable, whose press action does what a
// double-click does. Rows are not widgets, so the list's interface makes these and
// registers them with QAccessible; each holds its row, so a row discarded from the list
// stays valid memory until the interface goes.

#include <QAccessibleInterface>
#include <QPointer>

#include "ui/accessible_leaf.h"
#include "ui/list/message_element.h"

namespace kemo {

class CMessageListUI;

class MessageRowAccessible : public AccessibleLeaf {
  public:
    MessageRowAccessible(CMessageListUI* list, CMessageElementUI* row);

    CMessageElementUI* row() const { return row_.get(); }
    // The row is still in the list, in the slot it was in.
    bool isValid() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    QString localizedActionDescription(const QString& action) const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString& action) const override;

  private:
    // The row's rectangle at the last paint (list coordinates); empty when not shown.
    QRect painted_rect() const;

    QPointer<CMessageListUI> list_;
    RowHold row_;
};

}  // namespace kemo
