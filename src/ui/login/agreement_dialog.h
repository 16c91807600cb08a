#pragma once
// The user agreement, shown from the login window; independent and non-modal.
#include <QDialog>

namespace kemo {

class AgreementDialog : public QDialog {
    Q_OBJECT
  public:
    explicit AgreementDialog(QWidget* owner);

    // The agreement: a heading and sixteen numbered clauses.
    static QString agreement_text();
};

}  // namespace kemo
