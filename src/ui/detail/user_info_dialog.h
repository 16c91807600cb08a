#pragma once
// "用户信息": a publisher's profile, asked of the server when the window opens.

#include <QDialog>
#include <cstdint>
#include <map>
#include <string>

#include "clientcomm/cgc_client_handler.h"
#include "ui/framework/control_routes.h"

namespace kemo {

class WindowContext;

class UserInfoDialog : public QDialog, public CgcClientHandler {
    Q_OBJECT
  public:
    UserInfoDialog(WindowContext& context, std::int32_t user_id, QWidget* parent = nullptr);
    ~UserInfoDialog() override;

    std::int32_t user_id() const { return user_id_; }
    // The window's own size, or more when its contents need it.
    QSize sizeHint() const override;
    const ControlRoutes& controls() const { return controls_; }
    QWidget* control(const QString& name) const;
    // The text of the named field.
    QString field(const QString& name) const;

    void on_message(const IResponse& message) override;

  private:
    void show_profile(const std::map<std::string, std::string>& values);

    WindowContext& context_;
    const std::int32_t user_id_;
    QWidget* root_ = nullptr;
    ControlRoutes controls_;
};

}  // namespace kemo
