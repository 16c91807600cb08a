/*
 * Turns a page's height request into a signal if it is in range and allowed_, when set, agrees.
 */
#include "ui/web/web_external.h"

#include <utility>

namespace kemo {

CExternal::CExternal(std::function<bool()> allowed, QObject* parent)
    : QObject(parent), allowed_(std::move(allowed)) {}

void CExternal::setWebHeight(int height) {
    if (height < 0 || height > kMaxHeight) return;
    if (allowed_ && !allowed_()) return;
    emit height_requested(height);
}

}  // namespace kemo
