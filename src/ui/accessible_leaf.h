#pragma once
// An item that screen readers see inside one of the program's own controls (a row of a
// list, a tab of the strip): it has no object and no children of its own, cannot be
// renamed, and answers with its actions. Subclasses say what it is, where it is and what
// it does.
#include <QAccessibleInterface>

namespace kemo {

class AccessibleLeaf : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
};

}  // namespace kemo
