#pragma once
// A plain window with one web page of the web back end (the reservation page of a
// notice): the page and a close button, brought to the front when opened.

#include <QUrl>
#include <QWidget>

#include "ui/framework/control_routes.h"

namespace kemo {

class CWebView;

class PageWindow : public QWidget {
    Q_OBJECT
  public:
    explicit PageWindow(QWidget* parent = nullptr);

    // Shows `url` (a web address) with `title`; false, showing nothing new, otherwise.
    bool show_page(const QUrl& url, const QString& title);
    const QUrl& page() const { return page_; }
    CWebView* view() const;
    // The window's own size, or more when its contents need it.
    QSize sizeHint() const override;
    const ControlRoutes& controls() const { return controls_; }
    QWidget* control(const QString& name) const;

  private:
    QWidget* root_ = nullptr;
    ControlRoutes controls_;
    QUrl page_;
};

}  // namespace kemo
