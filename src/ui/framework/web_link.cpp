/*
 * Screens link targets by scheme and host before the desktop's handler sees them.
 */
#include "ui/framework/web_link.h"

#include <QDesktopServices>

namespace kemo {

QUrl web_link_url(const QString& target) {
    const QUrl url(target.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        return QUrl();
    }
    return url;
}

bool open_web_link(const QString& target) {
    const QUrl url = web_link_url(target);
    return url.isValid() && QDesktopServices::openUrl(url);
}

}  // namespace kemo
