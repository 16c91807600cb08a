#pragma once
// How screen readers and desktop automation see the row of a tab strip: a page tab list
// whose children are its tabs (TabAccessible), then the scroll arrows while they show.
// Qt's own interface reads the bar's tab texts only, and the application tabs keep their
// titles and close buttons in the items placed on the bar.

#include <QAccessibleWidget>
#include <utility>
#include <vector>

class QTabBar;

namespace kemo {

class TabStripAccessible : public QAccessibleWidget {
  public:
    explicit TabStripAccessible(QTabBar* bar);
    ~TabStripAccessible() override;

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

  private:
    QTabBar* bar() const;
    // The scroll arrows that show.
    std::vector<QWidget*> arrows() const;
    QAccessibleInterface* tab_interface(int position) const;
    // Gives up the interfaces of tabs that closed or moved.
    void forget_gone_tabs() const;

    // The interfaces made for tabs, registered with QAccessible (which owns them until
    // they are deleted here).
    mutable std::vector<std::pair<int, QAccessible::Id>> tabs_;
};

}  // namespace kemo
