#pragma once
// The moment a widget is first painted in a state a measurement waits for.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace kemo::measure {

// Notes, on `clock`, the first paint of `widget` for which `ready` holds: as it begins,
// or once it is done (painted within the paint event the window system asked for, so
// that the time includes the paint itself).
class PaintWatch : public QObject {
  public:
    enum class Moment { kBegins, kDone };

    PaintWatch(QWidget* widget, std::function<bool()> ready, const QElapsedTimer& clock,
               Moment moment = Moment::kDone);
    ~PaintWatch() override;

    qint64 at_ms = -1;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> widget_;
    std::function<bool()> ready_;
    const QElapsedTimer& clock_;
    Moment moment_;
};

}  // namespace kemo::measure
