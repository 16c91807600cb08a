#pragma once
// The page behind a CWebView: what its pages may do. They come from the network, so a
// page goes only to web addresses (http and https): a link or script that wants a local
// file, another scheme or a program handed to the desktop is refused. A page that wants a
// new window does not get one; the request is reported instead, for the window to open
// where it sees fit, and only when it follows a click or key press of the user on the
// view: one new window per input, so a script that opens windows in a loop gets none (or
// one, after a click). It lives in the web engine module (web_engine_module.h).

#include <QUrl>
#include <QWebEnginePage>

#include "ui/framework/web_link.h"

class QWebEngineNewWindowRequest;

namespace kemo {

class CWebPage : public QWebEnginePage {
    Q_OBJECT
  public:
    CWebPage(QWebEngineProfile* profile, QObject* parent = nullptr);

    // Whether the page may show `url` in its main frame: an http or https address with a
    // host. Frames inside a page may also be blank ("about:blank", "about:srcdoc").
    static bool is_web_address(const QUrl& url) {
        return web_link_url(url.toString(QUrl::FullyEncoded)).isValid();
    }
    // The user pressed a mouse button or key on the page's view: the page may open one new
    // window (while the engine still counts the input as the page's user activation).
    void allow_new_window() { new_window_allowed_ = true; }

  signals:
    // A link or script asked for `url` in a new window or tab (a web address).
    void new_window_requested(const QUrl& url);
    // A navigation to `url` was refused.
    void navigation_refused(const QUrl& url);
    // A new window for `url` was refused: no input of the user asked for it.
    void new_window_refused(const QUrl& url);

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;

  private:
    void on_new_window(QWebEngineNewWindowRequest& request);

    bool new_window_allowed_ = false;
};

}  // namespace kemo
