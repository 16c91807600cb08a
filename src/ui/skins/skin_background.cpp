#include "ui/skins/skin_background.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

#include "ui/widgets/rich_text.h"

namespace kemo {

SkinBackground::SkinBackground(QWidget* target)
    : QObject(target), target_(target), rescale_timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("skinbackground"));
    rescale_timer_->setSingleShot(true);
    rescale_timer_->setInterval(kRescalePause);
    connect(rescale_timer_, &QTimer::timeout, this, &SkinBackground::rescale);
    target->setAttribute(Qt::WA_StyledBackground);
    target->installEventFilter(this);
}

SkinBackground* SkinBackground::attach(QWidget* target) {
    if (target == nullptr) return nullptr;
    if (SkinBackground* existing = of(target)) return existing;
    return new SkinBackground(target);
}

SkinBackground* SkinBackground::of(const QWidget* target) {
    if (target == nullptr) return nullptr;
    return target->findChild<SkinBackground*>(QStringLiteral("skinbackground"),
                                              Qt::FindDirectChildrenOnly);
}

void SkinBackground::set_picture(const QString& name) {
    picture_ = name;
    scaled_ = QPixmap();
    target_->update();
}

void SkinBackground::set_opacity(int opacity) {
    opacity_ = qBound(0, opacity, 255);
    target_->update();
}

void SkinBackground::set_colour(QRgb colour) {
    colour_ = colour;
    target_->update();
}

void SkinBackground::set_veil(int alpha) {
    veil_ = qBound(0, alpha, 255);
    target_->update();
}

void SkinBackground::rescale() {
    scaled_ = QPixmap();  // made again at the control's size by the next paint
    target_->update();
}

bool SkinBackground::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_ && event->type() == QEvent::Paint) paint();
    return false;  // the control paints itself on top
}

void SkinBackground::paint() {
    QPainter painter(target_);
    const QRect area = target_->rect();
    if (qAlpha(colour_) != 0) painter.fillRect(area, QColor::fromRgba(colour_));
    if (!picture_.isEmpty() && opacity_ > 0) {
        const QPixmap source = skin_picture(picture_);
        if (!source.isNull()) {
            // Scaled once per size and picture: a large picture is not scaled at every paint.
            // Under a veil the picture is a faint tint, and the fast scaling does.
            // Scaled to the device's pixels, so that it stays sharp above 100%.
            const qreal ratio = target_->devicePixelRatioF();
            const QSize pixels = area.size() * ratio;
            const bool new_picture = scaled_.isNull() || scaled_key_ != source.cacheKey();
            if (new_picture) {
                scaled_ =
                    source.scaled(pixels, Qt::IgnoreAspectRatio,
                                  veil_ > 0 ? Qt::FastTransformation : Qt::SmoothTransformation);
                scaled_.setDevicePixelRatio(ratio);
                scaled_key_ = source.cacheKey();
                rescale_timer_->stop();
            }
            painter.setOpacity(opacity_ / 255.0);
            if (scaled_.size() == pixels) {
                painter.drawPixmap(area.topLeft(), scaled_);
            } else {
                // A size on its way: the picture of the size before, stretched (only the
                // part being painted), until the size settles.
                painter.drawPixmap(area, scaled_);
                // Counted from the last change of size, not from the last paint: a list
                // painting many times a second must not hold the new scaling back.
                if (pixels != settling_size_ || !rescale_timer_->isActive()) {
                    settling_size_ = pixels;
                    rescale_timer_->start();
                }
            }
            painter.setOpacity(1.0);
        }
    }
    if (veil_ > 0) painter.fillRect(area, QColor(255, 255, 255, veil_));
}

}  // namespace kemo
