#pragma once
// How screen readers and desktop automation see an information list: a list whose
// children are the rows laid out on screen at the last paint, top to bottom (then the
// scroll bar while it shows). The list is virtual, so rows out of view are not children,
// as they are not on screen for a person either.

#include <QAccessibleWidget>
#include <utility>
#include <vector>

namespace kemo {

class CMessageElementUI;
class CMessageListUI;

class MessageListAccessible : public QAccessibleWidget {
  public:
    explicit MessageListAccessible(CMessageListUI* list);
    ~MessageListAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

  private:
    CMessageListUI* list() const;
    // The rows laid out at the last paint.
    std::vector<CMessageElementUI*> shown_rows() const;
    QAccessibleInterface* scroll_bar() const;
    QAccessibleInterface* row_interface(CMessageElementUI* row) const;
    // Gives up the interfaces of rows that left their slots.
    void forget_gone_rows() const;

    // The interfaces made for rows, registered with QAccessible (which owns them until
    // they are deleted here).
    mutable std::vector<std::pair<CMessageElementUI*, QAccessible::Id>> rows_;
};

}  // namespace kemo
