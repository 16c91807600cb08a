#pragma once
// "诚信评价规则": the rating rules page of the web back end for one publisher.

#include <QDialog>
#include <QUrl>
#include <cstdint>

#include "ui/framework/control_routes.h"

namespace kemo {

class CWebView;
class WindowContext;

class IntegrityDialog : public QDialog {
    Q_OBJECT
  public:
    IntegrityDialog(WindowContext& context, std::int32_t user_id, QWidget* parent = nullptr);

    // The window's own size, or more when its contents need it.
    QSize sizeHint() const override;
    const ControlRoutes& controls() const { return controls_; }
    QWidget* control(const QString& name) const;
    // The page the view "ie" was sent to.
    const QUrl& page() const { return page_; }
    CWebView* view() const;

  private:
    QWidget* root_ = nullptr;
    ControlRoutes controls_;
    QUrl page_;
};

}  // namespace kemo
