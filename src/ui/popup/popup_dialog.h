#pragma once
// The notification popup: a small frameless window that stays on top, slides up from the
// bottom-right corner of its screen's available area without taking the focus, shows one
// or more notices (title and mark-up body) with previous/next paging, and, when asked,
// fades away after a delay unless the pointer rests on it. Closing it deletes it: a popup
// is shown once.
//
// Its timers are numbered window timers (WindowTimers): 112 slides it in, 113 waits for
// the delay, 111 fades it, 114 watches whether the pointer has left.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

#include "ui/framework/control_routes.h"
#include "ui/framework/window_timers.h"

class QScreen;

namespace kemo {

class CRichLabel;

class PopupDialog : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kFadeTimer = 111;       // every 50 ms: one fade step
    static constexpr int kSlideTimer = 112;      // every 10 ms: one slide step
    static constexpr int kFadeStartTimer = 113;  // after the delay: start fading
    static constexpr int kHoverTimer = 114;      // every 200 ms: has the pointer left?
    static constexpr int kSlidePeriodMs = 10;
    static constexpr int kFadePeriodMs = 50;
    static constexpr int kHoverPeriodMs = 200;
    static constexpr int kRestingAlpha = 200;  // of 255, while the pointer is elsewhere
    static constexpr int kHoverAlpha = 255;
    static constexpr int kHoverMargin = 10;  // the pointer may stray this far outside

    // `timers`: the window's timers; real ones on the event loop when null.
    explicit PopupDialog(std::unique_ptr<WindowTimers> timers = nullptr);
    ~PopupDialog() override;

    // Appends a notice (mark-up texts).
    void add_item(const QString& title, const QString& body);
    // The size the window should have; it takes it only when both are non-zero, and at most
    // the available area of the screen it shows on.
    void set_size(int width, int height);
    // Shows the window at the bottom right of the available area of `parent`'s screen (the
    // primary screen without a parent) and slides it in; with `auto_close` it fades away
    // `delay_seconds` after it was shown, unless the pointer rests on it.
    void show(QWidget* parent, bool auto_close, unsigned delay_seconds);

    int item_count() const { return int(items_.size()); }
    int current() const { return current_; }
    // The window's opacity in 255ths (the layer alpha).
    int layer_alpha() const { return layer_alpha_; }
    bool hovering() const { return hovering_; }
    bool auto_close() const { return auto_close_; }
    // The top the slide ends at, once the first slide step has computed it.
    int target_top() const { return target_top_; }
    WindowTimers& timers() const { return *timers_; }

    QWidget* control(const QString& name) const;
    // What the window does for its controls.
    const ControlRoutes& controls() const { return controls_; }
    void click(const QString& name);
    // One expiry of the window timer `id`.
    void on_timer(int id);

  protected:
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void declare_controls();
    void show_current();
    void page(int step);
    void slide_step();
    void start_fading();
    void fade_step();
    void watch_pointer();
    void pointer_moved();
    void set_layer_alpha(int alpha);
    QRect available_area() const;
    bool on_link(QPoint local) const;
    int fade_delay_ms() const;
    void open_link(const QString& target);

    std::unique_ptr<WindowTimers> timers_;
    ControlRoutes controls_;
    QWidget* root_ = nullptr;
    CRichLabel* body_ = nullptr;
    std::vector<std::pair<QString, QString>> items_;
    int current_ = 0;
    int width_ = 0, height_ = 0;
    bool auto_close_ = false;
    unsigned delay_ = 0;
    float opacity_ = 1.0f;
    int layer_alpha_ = 255;
    bool hovering_ = false;
    bool first_slide_step_ = true;
    int target_top_ = 0;
    int window_height_ = 0;
    QPointer<QScreen> screen_;
    bool dragging_ = false;
    QPoint drag_offset_;
};

}  // namespace kemo
