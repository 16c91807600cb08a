#pragma once
// The publish history ("发布历史管理"): the notices sent from the publishing windows,
// newest first, to take one back into a compose page, delete, clear or copy.

#include <QDialog>
#include <QString>

#include "ui/framework/control_routes.h"

class QTreeWidget;

namespace kemo {

class WindowContext;

class SendHistoryDialog : public QDialog {
    Q_OBJECT
  public:
    SendHistoryDialog(WindowContext& context, QWidget* owner);

    // The choice, read by the opener after the window closed: type 0 and an empty text
    // when nothing was chosen.
    int chosen_type() const { return chosen_type_; }
    QString chosen_text() const { return chosen_text_; }

    QWidget* control(const QString& name) const;
    const ControlRoutes& controls() const { return controls_; }
    void click(const QString& name) { controls_.run(name); }
    QTreeWidget* list() const { return list_; }

  private:
    void reload();
    void use(int row);
    void remove_selected();
    void clear_all();
    void copy_selected();

    WindowContext& context_;
    QWidget* root_ = nullptr;
    QTreeWidget* list_ = nullptr;
    ControlRoutes controls_;
    int chosen_type_ = 0;
    QString chosen_text_;
};

}  // namespace kemo
