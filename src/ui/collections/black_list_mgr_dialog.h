#pragma once
// "管理屏蔽用户": the blocked publishers, numbered in ascending user-id order, each row as
// tall as its wrapped name; a publisher is unblocked with "删 除" or by a double-click,
// all of them with "删除所有". Every list of notices repaints at once (the block list
// tells them).

#include <QDialog>
#include <cstdint>

#include "ui/framework/control_routes.h"

class QTableWidget;

namespace kemo {

class WindowContext;

class BlackListMgrDialog : public QDialog {
    Q_OBJECT
  public:
    explicit BlackListMgrDialog(WindowContext& context, QWidget* parent = nullptr);

    QTableWidget* list() const { return list_; }
    // The window's own size, or more when its contents need it.
    QSize sizeHint() const override;
    const ControlRoutes& controls() const { return controls_; }
    QWidget* control(const QString& name) const;
    void click(const QString& name) { controls_.run(name); }
    // Empties the list and fills it from the block list.
    void fill();
    // The user id a row carries.
    std::int32_t user_id_at(int row) const;
    // What a double-click on a row does.
    void activate_row(int row);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void unblock(std::int32_t user_id);
    void unblock_all();

    WindowContext& context_;
    QWidget* root_ = nullptr;
    QTableWidget* list_ = nullptr;
    ControlRoutes controls_;
};

}  // namespace kemo
