#include "ui/web/web_page.h"

#include <QWebEngineNewWindowRequest>
#include <QWebEngineSettings>

namespace kemo {

CWebPage::CWebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    QWebEngineSettings* s = settings();
    // An advertisement must not take the keyboard from the lists when it loads.
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    // Windows only after the user's input: the engine's popup blocker, and on_new_window.
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    connect(this, &QWebEnginePage::newWindowRequested, this, &CWebPage::on_new_window);
}

bool CWebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool is_main_frame) {
    if (is_web_address(url)) return true;
    if (!is_main_frame && url.scheme() == QLatin1String("about") &&
        (url.path() == QLatin1String("blank") || url.path() == QLatin1String("srcdoc"))) {
        return true;
    }
    emit navigation_refused(url);
    return false;
}

void CWebPage::on_new_window(QWebEngineNewWindowRequest& request) {
    // Not opened here (no openIn): the engine drops the new page once this returns.
    const QUrl url = request.requestedUrl();
    // The engine says whether an input of the user led to the request; the view that the
    // user's mouse or keyboard reached since the last window (one window per input).
    const bool asked_by_user = request.isUserInitiated() && new_window_allowed_;
    new_window_allowed_ = false;
    if (!asked_by_user) {
        emit new_window_refused(url);
    } else if (is_web_address(url)) {
        emit new_window_requested(url);
    } else {
        emit navigation_refused(url);
    }
}

}  // namespace kemo
