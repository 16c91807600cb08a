#pragma once
// The saved-search manager ("定制搜索管理"): the saved searches, newest first, with adding
// (up to five, in the editor's save mode), deleting and moving up and down. A move
// exchanges the contents of two rows, so each list row stays bound to its row id.

#include <QDialog>

#include "ui/framework/control_routes.h"

class QTreeWidget;

namespace kemo {

class WindowContext;

class SearchMgrDialog : public QDialog {
    Q_OBJECT
  public:
    // `main_window`: the window the editor opened from here tells about its searches.
    SearchMgrDialog(WindowContext& context, QWidget* main_window);

    QWidget* control(const QString& name) const;
    const ControlRoutes& controls() const { return controls_; }
    void click(const QString& name) { controls_.run(name); }
    QTreeWidget* rows() const { return list_; }
    void refill();

  private:
    void add();
    void remove_selected();
    void move(int step);

    WindowContext& context_;
    QWidget* main_window_;
    QWidget* root_ = nullptr;
    QTreeWidget* list_ = nullptr;
    ControlRoutes controls_;
};

}  // namespace kemo
