#pragma once
// The feature-keyword editor ("定制特色关键字"): the words of the search window's category
// "地方特色关键字", newest first, with adding, deleting and moving up and down. Every
// change is stored at once. A move exchanges the words of two rows, so each list row
// stays bound to its row id.

#include <QDialog>

#include "ui/framework/control_routes.h"

class QTreeWidget;

namespace kemo {

class WindowContext;

class KeywordDialog : public QDialog {
    Q_OBJECT
  public:
    KeywordDialog(WindowContext& context, QWidget* owner);

    QWidget* control(const QString& name) const;
    const ControlRoutes& controls() const { return controls_; }
    void click(const QString& name) { controls_.run(name); }
    QTreeWidget* rows() const { return list_; }

  private:
    void refill();
    void add();
    void remove_selected();
    void move(int step);
    void cannot_store();

    WindowContext& context_;
    QWidget* root_ = nullptr;
    QTreeWidget* list_ = nullptr;
    ControlRoutes controls_;
};

}  // namespace kemo
