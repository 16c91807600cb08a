#pragma once
// The browser window ("browser_frame") for main-window layouts without a tab strip: the
// applications open here instead of in tabs. One at a time (the navigator keeps it),
// made on first use, shown maximised; closing it forgets it, so the next use makes a new
// one. Links that ask for a new window open in the same view.

#include <QUrl>
#include <QWidget>

#include "ui/framework/control_routes.h"

namespace kemo {

class CWebView;

class BrowserFrame : public QWidget {
    Q_OBJECT
  public:
    explicit BrowserFrame(QWidget* parent = nullptr);

    // Shows `url`: kept as the view's home page (gone to as soon as the view shows)
    // before the view has loaded anything, loaded at once afterwards; then the window
    // comes to the front. False for an address that is not a web address.
    bool show_address(const QUrl& url);
    // The "_web" view.
    CWebView* view() const;
    QWidget* control(const QString& name) const;
    const ControlRoutes& controls() const { return controls_; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    QWidget* root_ = nullptr;
    ControlRoutes controls_;
};

}  // namespace kemo
