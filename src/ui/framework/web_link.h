#pragma once
// Opening a link target that came with a notice or a page: with the desktop's handler,
// and only for web addresses. The target comes from the network, so anything else (a
// local file, a program, another scheme) is refused.

#include <QString>
#include <QUrl>

namespace kemo {

// The target as a web address (http or https, with a host); invalid otherwise.
QUrl web_link_url(const QString& target);

// Opens a web address with the desktop's handler; false when the target is not one or
// nothing could open it.
bool open_web_link(const QString& target);

}  // namespace kemo
