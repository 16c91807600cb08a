#pragma once
// The re-publish manager ("重发管理"): the notices waiting to be re-published, as they were
// when the window opened, and their deletion.

#include <QDialog>
#include <QString>

#include "ui/framework/control_routes.h"

class QTreeWidget;

namespace kemo {

class WindowContext;

class ReSendMgrDialog : public QDialog {
    Q_OBJECT
  public:
    ReSendMgrDialog(WindowContext& context, QWidget* owner);

    QWidget* control(const QString& name) const;
    const ControlRoutes& controls() const { return controls_; }
    void click(const QString& name) { controls_.run(name); }
    QTreeWidget* list() const { return list_; }

  private:
    void remove_selected();

    WindowContext& context_;
    QWidget* root_ = nullptr;
    QTreeWidget* list_ = nullptr;
    ControlRoutes controls_;
};

}  // namespace kemo
