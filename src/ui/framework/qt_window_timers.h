#pragma once
// Window timers on the event loop of the thread that owns them (the window's thread).

#include <QBasicTimer>
#include <QObject>
#include <map>

#include "ui/framework/window_timers.h"

namespace kemo {

class QtWindowTimers : public QObject, public WindowTimers {
    Q_OBJECT
  public:
    explicit QtWindowTimers(QObject* parent = nullptr);
    ~QtWindowTimers() override;

    void set_tick(Tick tick) override;
    void start(int id, int period_ms) override;
    void stop(int id) override;
    bool running(int id) const override;
    int period(int id) const override;

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    struct Entry {
        QBasicTimer timer;
        int period_ms = 0;
    };
    Tick tick_;
    std::map<int, Entry> timers_;
};

}  // namespace kemo
