#include "ui/popup/popup_dialog.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <climits>

#include "ui/framework/qt_window_timers.h"
#include "ui/framework/skin_loader.h"
#include "ui/framework/web_link.h"
#include "ui/framework/window_placement.h"
#include "ui/widgets/rich_label.h"

namespace kemo {
namespace {

constexpr int kCornerRadius = 6;
// The fixed rows around the body: header and title above it, the paging panel below.
constexpr int kHeaderAndTitle = 60;
constexpr int kPanel = 30;
// The slide moves the window by this part of its height per step.
constexpr int kSlideSteps = 30;
// The fade: the opacity loses this much per step, and the window closes once it is at or
// below the floor (alphas 204, 153, 102, 51, then closed).
constexpr float kFadeStep = 0.2f;
constexpr float kFadeFloor = 0.3f;

}  // namespace

PopupDialog::PopupDialog(std::unique_ptr<WindowTimers> timers)
    : timers_(timers ? std::move(timers) : std::make_unique<QtWindowTimers>()) {
    setObjectName(QStringLiteral("PopupDialog"));
    setWindowTitle(QStringLiteral("通知"));
    // A notice must not take the keyboard from what the user is typing into.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);

    root_ = load_layout(QStringLiteral("PopupDialog.xml"), this);
    const QSize skin_size = root_ != nullptr ? root_->size() : QSize(308, 228);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    // The window keeps the size it is given; what does not fit is cut off, never grows it.
    box->setSizeConstraint(QLayout::SetNoConstraint);
    if (root_ != nullptr) box->addWidget(root_);
    resize(skin_size);

    body_ = find_control<CRichLabel>(root_, QStringLiteral("txtMessage"));
    if (body_ != nullptr) {
        connect(body_, &CRichLabel::link_clicked, this,
                [this](int, const QString& target) { open_link(target); });
    }
    // Pointer movements over any control reach the window (hover), and no control takes
    // the focus.
    setMouseTracking(true);
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setMouseTracking(true);
        child->setFocusPolicy(Qt::NoFocus);
    }
    declare_controls();
    controls_.connect_buttons(root_, this);
    timers_->set_tick([this](int id) { on_timer(id); });
}

PopupDialog::~PopupDialog() {
    // No expiry may reach a window being destroyed.
    timers_->set_tick(nullptr);
}

QWidget* PopupDialog::control(const QString& name) const { return find_control(root_, name); }

void PopupDialog::declare_controls() {
    controls_.on(QStringLiteral("closebtn"), [this] {
        timers_->stop(kFadeTimer);
        timers_->stop(kFadeStartTimer);
        close();
    });
    controls_.on(QStringLiteral("prevbtn"), [this] { page(-1); });
    controls_.on(QStringLiteral("nextbtn"), [this] { page(+1); });
}

void PopupDialog::click(const QString& name) { controls_.run(name); }

void PopupDialog::add_item(const QString& title, const QString& body) {
    items_.emplace_back(title, body);
}

void PopupDialog::set_size(int width, int height) {
    width_ = width;
    height_ = height;
}

void PopupDialog::show(QWidget* parent, bool auto_close, unsigned delay_seconds) {
    auto_close_ = auto_close;
    delay_ = delay_seconds;
    // Owned by the main window (it goes with it) but a window of its own.
    setParent(parent, windowFlags());
    set_layer_alpha(kRestingAlpha);
    screen_ = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect area = available_area();
    if (width_ != 0 && height_ != 0) {
        // The size comes from the web back end: never larger than the screen's available
        // area, or the title and the close button would end up beyond its edges.
        width_ = std::clamp(width_, 1, std::max(area.width(), 1));
        height_ = std::clamp(height_, 1, std::max(area.height(), 1));
        resize(width_, height_);
    }
    show_current();
    // Just below the available area, right edges aligned: out of sight until it slides.
    move(area.x() + area.width() - width(), area.y() + area.height());
    QWidget::show();
    // Where the compositor places windows, the popup cannot slide to the screen's corner:
    // it shows where it is put and only fades.
    if (!compositor_places_windows()) timers_->start(kSlideTimer, kSlidePeriodMs);
    if (auto_close_) timers_->start(kFadeStartTimer, fade_delay_ms());
}

int PopupDialog::fade_delay_ms() const {
    return int(std::min<long long>(static_cast<long long>(delay_) * 1000, INT_MAX));
}

QRect PopupDialog::available_area() const {
    QScreen* screen = screen_ != nullptr ? screen_.data() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(QPoint(0, 0), size());
}

void PopupDialog::show_current() {
    const int n = item_count();
    if (n == 0 || current_ < 0 || current_ >= n) return;
    QWidget* panel = control(QStringLiteral("ctrlpanel"));
    if (auto* counter = find_control<CRichLabel>(root_, QStringLiteral("lblCounter"))) {
        counter->setText(QString::asprintf("%d/%d", current_ + 1, n));
    }
    if (n == 1 && panel != nullptr) panel->hide();
    const auto& [title, body] = items_[std::size_t(current_)];
    if (auto* label = find_control<CRichLabel>(root_, QStringLiteral("lblTitle"))) {
        label->setText(title);
    }
    if (body_ == nullptr) return;
    body_->setText(body);
    int body_height = (height_ >= 1 ? height_ : height()) - kHeaderAndTitle;
    if (panel != nullptr && !panel->isHidden()) body_height -= kPanel;
    body_->setFixedHeight(std::max(body_height, 0));
}

void PopupDialog::page(int step) {
    if (items_.empty()) return;
    current_ = std::clamp(current_ + step, 0, item_count() - 1);
    show_current();
}

void PopupDialog::on_timer(int id) {
    switch (id) {
        case kSlideTimer:
            slide_step();
            break;
        case kFadeStartTimer:
            start_fading();
            break;
        case kFadeTimer:
            fade_step();
            break;
        case kHoverTimer:
            watch_pointer();
            break;
        default:
            break;
    }
}

void PopupDialog::slide_step() {
    if (first_slide_step_) {
        const QRect area = available_area();
        target_top_ = area.y() + area.height() - height();
        window_height_ = height();
        first_slide_step_ = false;
    }
    const int step = std::max(window_height_ / kSlideSteps, 1);
    const int top = std::max(target_top_, y() - step);
    move(x(), top);
    if (top == target_top_) timers_->stop(kSlideTimer);
}

void PopupDialog::start_fading() {
    timers_->stop(kFadeStartTimer);
    timers_->start(kFadeTimer, kFadePeriodMs);
}

void PopupDialog::fade_step() {
    if (opacity_ <= kFadeFloor) {
        timers_->stop(kFadeTimer);
        close();
        return;
    }
    opacity_ -= kFadeStep;
    set_layer_alpha(static_cast<int>(opacity_ * 255));
}

void PopupDialog::pointer_moved() {
    if (hovering_) return;
    timers_->start(kHoverTimer, kHoverPeriodMs);
    // Only the wait stops: a fade already running goes on.
    if (auto_close_) timers_->stop(kFadeStartTimer);
    set_layer_alpha(kHoverAlpha);
    hovering_ = true;
}

void PopupDialog::watch_pointer() {
    const QRect watched =
        frameGeometry().adjusted(-kHoverMargin, -kHoverMargin, kHoverMargin, kHoverMargin);
    if (watched.contains(QCursor::pos())) return;
    timers_->stop(kHoverTimer);
    if (auto_close_) timers_->start(kFadeStartTimer, fade_delay_ms());
    set_layer_alpha(kRestingAlpha);
    hovering_ = false;
}

void PopupDialog::set_layer_alpha(int alpha) {
    layer_alpha_ = std::clamp(alpha, 0, 255);
    setWindowOpacity(layer_alpha_ / 255.0);
}

void PopupDialog::open_link(const QString& target) {
    // Notices come from the network: only web addresses are opened.
    if (!target.isEmpty()) open_web_link(target);
}

bool PopupDialog::on_link(QPoint local) const {
    auto* label = qobject_cast<CRichLabel*>(childAt(local));
    if (label == nullptr) return false;
    const QPoint at = label->mapFrom(this, local);
    const auto links = label->links();
    return std::any_of(links.begin(), links.end(),
                       [&](const RichTextLink& link) { return link.rect.contains(at); });
}

void PopupDialog::enterEvent(QEnterEvent* event) {
    pointer_moved();
    QWidget::enterEvent(event);
}

void PopupDialog::mouseMoveEvent(QMouseEvent* event) {
    pointer_moved();
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - drag_offset_);
    }
    QWidget::mouseMoveEvent(event);
}

void PopupDialog::mousePressEvent(QMouseEvent* event) {
    // Buttons take their own presses; anywhere else (but on a link) the window is dragged
    // as by a title bar.
    const QPoint local = event->position().toPoint();
    if (event->button() != Qt::LeftButton || on_link(local)) {
        QWidget::mousePressEvent(event);
        return;
    }
    timers_->stop(kSlideTimer);  // where the user puts it, it stays
    event->accept();
    if (windowHandle() != nullptr && windowHandle()->startSystemMove()) return;
    dragging_ = true;
    drag_offset_ = event->globalPosition().toPoint() - pos();
}

void PopupDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

void PopupDialog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void PopupDialog::closeEvent(QCloseEvent* event) {
    for (int id : {kFadeTimer, kSlideTimer, kFadeStartTimer, kHoverTimer}) timers_->stop(id);
    QWidget::closeEvent(event);
}

}  // namespace kemo
