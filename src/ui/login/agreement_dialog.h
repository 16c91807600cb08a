#pragma once
// The user agreement, shown from the login window; independent and non-modal.
#include <QDialog>

#include "ui/framework/control_routes.h"

namespace kemo {

class AgreementDialog : public QDialog {
    Q_OBJECT
  public:
    explicit AgreementDialog(QWidget* owner);

    // The agreement: a heading and sixteen numbered clauses.
    static QString agreement_text();

    QWidget* control(const QString& name) const;
    const ControlRoutes& controls() const { return controls_; }

  private:
    QWidget* root_ = nullptr;
    ControlRoutes controls_;
};

}  // namespace kemo
