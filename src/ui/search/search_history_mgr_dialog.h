#pragma once
// The search-history manager ("搜索历史管理"): every history entry, newest first; a deleted
// entry leaves the list at once, the others keep their numbers until the next opening.

#include <QDialog>

#include "ui/framework/control_routes.h"

class QTreeWidget;

namespace kemo {

class WindowContext;

class SearchHistoryMgrDialog : public QDialog {
    Q_OBJECT
  public:
    SearchHistoryMgrDialog(WindowContext& context, QWidget* parent);

    QWidget* control(const QString& name) const;
    const ControlRoutes& controls() const { return controls_; }
    void click(const QString& name) { controls_.run(name); }
    QTreeWidget* rows() const { return list_; }

  private:
    WindowContext& context_;
    QWidget* root_ = nullptr;
    QTreeWidget* list_ = nullptr;
    ControlRoutes controls_;
};

}  // namespace kemo
