/*
 * Filters a widget's events until the first paint for which the ready check holds, then stamps the
 * elapsed time once and detaches itself.
 */
#include "paint_watch.h"

#include <QCoreApplication>
#include <QEvent>
#include <utility>

namespace kemo::measure {

PaintWatch::PaintWatch(QWidget* widget, std::function<bool()> ready, const QElapsedTimer& clock,
                       Moment moment)
    : widget_(widget), ready_(std::move(ready)), clock_(clock), moment_(moment) {
    widget_->installEventFilter(this);
}

PaintWatch::~PaintWatch() {
    if (widget_ != nullptr) widget_->removeEventFilter(this);
}

bool PaintWatch::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::Paint || at_ms >= 0 || !ready_()) return false;
    widget_->removeEventFilter(this);
    if (moment_ == Moment::kBegins) {
        at_ms = clock_.elapsed();
        return false;
    }
    // The filter is already off, so this delivery reaches the widget instead of recursing here;
    // returning true then stops a second paint.
    QCoreApplication::sendEvent(widget_, event);
    at_ms = clock_.elapsed();
    return true;
}

}  // namespace kemo::measure
