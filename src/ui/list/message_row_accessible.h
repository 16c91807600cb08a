#pragma once
// One row of an information list as screen readers and desktop automation see it: a list
// item named by the row's plain text, selectable, whose press action does what a
// double-click does. Rows are not widgets, so the list's interface makes these and
// registers them with QAccessible; each holds its row, so a row discarded from the list
// stays valid memory until the interface goes.

#include <QAccessibleInterface>
#include <QPointer>

#include "ui/list/message_element.h"

namespace kemo {

class CMessageListUI;

class MessageRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    MessageRowAccessible(CMessageListUI* list, CMessageElementUI* row);

    CMessageElementUI* row() const { return row_.get(); }
    // The row is still in the list, in the slot it was in.
    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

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
