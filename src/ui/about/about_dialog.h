#pragma once
// "关于我们": the program's name, version and a line about the service, with a close button.

#include <QDialog>

#include "ui/framework/control_routes.h"

namespace kemo {

class AboutDialog : public QDialog {
    Q_OBJECT
  public:
    explicit AboutDialog(QWidget* parent = nullptr);

    QWidget* control(const QString& name) const;
    const ControlRoutes& controls() const { return controls_; }

  private:
    QWidget* root_ = nullptr;
    ControlRoutes controls_;
};

}  // namespace kemo
