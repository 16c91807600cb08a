#pragma once
// "收藏夹": the notices the user kept, newest on top, with "删  除" for the selected one.
// Like every information list it is a list and a source; its source asks for no pages,
// because the window reads the whole table each time and hands every favourite over.
// Double-clicking a favourite opens nothing.

#include <QDialog>

#include "ui/framework/control_routes.h"

namespace kemo {

class CMessageListUI;
class ListFeed;
class WindowContext;

class FavoritesDialog : public QDialog {
    Q_OBJECT
  public:
    explicit FavoritesDialog(WindowContext& context, QWidget* parent = nullptr);

    CMessageListUI* list() const { return list_; }
    // The window's own size, or more when its contents need it.
    QSize sizeHint() const override;
    const ControlRoutes& controls() const { return controls_; }
    QWidget* control(const QString& name) const;
    void click(const QString& name) { controls_.run(name); }
    // Empties the list and loads every favourite again.
    void reload();

  private:
    void delete_selected();

    WindowContext& context_;
    QWidget* root_ = nullptr;
    CMessageListUI* list_ = nullptr;
    ListFeed* feed_ = nullptr;  // null when the layout has no list
    ControlRoutes controls_;
};

}  // namespace kemo
