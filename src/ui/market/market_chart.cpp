#include "ui/market/market_chart.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace kemo {
namespace {

constexpr int kLegendHeight = 20;

// A colour of the skin's hue that stays readable on the veiled background.
QColor shade(QColor base, int saturation, int value) {
    int h = base.hsvHue();
    if (h < 0) h = 210;  // a grey skin: the program's blue
    return QColor::fromHsv(h, saturation, value);
}

// A round upper bound for the count scale: 1, 2 or 5 times a power of ten.
int nice_ceiling(int value) {
    if (value <= 5) return 5;
    int step = 1;
    while (step * 10 <= value) step *= 10;
    for (int m : {1, 2, 5, 10}) {
        if (step * m >= value) return step * m;
    }
    return step * 10;
}

}  // namespace

QString format_ratio(const std::optional<double>& ratio) {
    return ratio ? QString::number(*ratio, 'f', 2) : QStringLiteral("—");
}

QString format_change(int change) {
    return change > 0 ? QStringLiteral("+%1").arg(change) : QString::number(change);
}

MarketChart::MarketChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chart"));
    setAccessibleName(QStringLiteral("行情图表"));
    setAccessibleDescription(QStringLiteral("货源与车源柱形，货/车比折线；数字见下方表格"));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void MarketChart::set_periods(std::vector<MarketPeriod> periods, std::vector<QString> labels) {
    periods_ = std::move(periods);
    labels_ = std::move(labels);
    labels_.resize(periods_.size());
    hovered_ = -1;
    update();
}

void MarketChart::set_accent_source(std::function<QColor()> source) {
    accent_source_ = std::move(source);
    update();
}

QColor MarketChart::cargo_colour() const {
    QColor accent = accent_source_ ? accent_source_() : QColor();
    // No skin colour: the program's blue.
    if (!accent.isValid() || accent.alpha() == 0) accent = QColor(0x3a, 0x7b, 0xd5);
    return shade(accent, 200, 200);
}

QRect MarketChart::plot_area() const {
    const QFontMetrics fm(font());
    const int left = fm.horizontalAdvance(QStringLiteral("00000")) + 8;
    const int right = fm.horizontalAdvance(QStringLiteral("00.00")) + 8;
    const int bottom = fm.height() + 6;
    return rect().adjusted(left, kLegendHeight + 8, -right, -bottom);
}

int MarketChart::period_at(QPoint point) const {
    const QRect area = plot_area();
    if (periods_.empty() || !area.contains(point)) return -1;
    const int index = int((point.x() - area.left()) * double(periods_.size()) / area.width());
    return std::clamp(index, 0, int(periods_.size()) - 1);
}

QString MarketChart::describe(int index) const {
    if (index < 0 || index >= int(periods_.size())) return {};
    const MarketPeriod& p = periods_[std::size_t(index)];
    return QStringLiteral("%1%2\n货源 %3（%4）\n车源 %5（%6）\n货/车比 %7")
        .arg(labels_[std::size_t(index)], p.from_history ? QStringLiteral(" (历史)") : QString(),
             QString::number(p.counts.cargo), format_change(p.cargo_change()),
             QString::number(p.counts.trucks), format_change(p.trucks_change()),
             format_ratio(p.counts.ratio()));
}

void MarketChart::set_hovered(int index) {
    if (index == hovered_) return;
    hovered_ = index;
    update();
}

void MarketChart::mouseMoveEvent(QMouseEvent* event) {
    const int index = period_at(event->position().toPoint());
    set_hovered(index);
    if (index >= 0) {
        QToolTip::showText(event->globalPosition().toPoint(), describe(index), this);
    } else {
        QToolTip::hideText();
    }
}

void MarketChart::leaveEvent(QEvent* event) {
    set_hovered(-1);
    QWidget::leaveEvent(event);
}

void MarketChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics fm(font());
    const QColor text = palette().color(QPalette::WindowText);
    const QColor cargo = cargo_colour();
    // Trucks opposite the cargo's hue, the ratio a quarter turn on and darker.
    const int hue = cargo.hsvHue();
    const QColor trucks = QColor::fromHsv((hue + 180) % 360, 190, 235);
    const QColor ratio_colour = QColor::fromHsv((hue + 90) % 360, 200, 150);

    // Legend.
    int x = 4;
    const auto legend = [&](const QColor& colour, const QString& caption, bool line) {
        const int y = kLegendHeight / 2;
        if (line) {
            p.setPen(QPen(colour, 2));
            p.drawLine(x, y, x + 14, y);
        } else {
            p.fillRect(QRect(x, y - 5, 14, 10), colour);
        }
        p.setPen(text);
        p.drawText(QPoint(x + 18, y + fm.ascent() / 2 - 1), caption);
        x += 18 + fm.horizontalAdvance(caption) + 16;
    };
    legend(cargo, QStringLiteral("货源"), false);
    legend(trucks, QStringLiteral("车源"), false);
    legend(ratio_colour, QStringLiteral("货/车比"), true);
    QColor faded = cargo;
    faded.setAlpha(90);
    legend(faded, QStringLiteral("历史数据"), false);

    const QRect area = plot_area();
    if (periods_.empty() || area.width() < 10 || area.height() < 10) return;
    int top_count = 0;
    double top_ratio = 0;
    for (const MarketPeriod& period : periods_) {
        top_count = std::max({top_count, period.counts.cargo, period.counts.trucks});
        if (const auto r = period.counts.ratio()) top_ratio = std::max(top_ratio, *r);
    }
    top_count = nice_ceiling(top_count);
    top_ratio = top_ratio <= 0 ? 1.0 : std::ceil(top_ratio * 2) / 2;

    // Grid and scales.
    QColor grid = text;
    grid.setAlpha(40);
    // Five steps: every round upper bound divides into them.
    constexpr int kSteps = 5;
    for (int i = 0; i <= kSteps; ++i) {
        const int y = area.bottom() - area.height() * i / kSteps;
        p.setPen(grid);
        p.drawLine(area.left(), y, area.right(), y);
        p.setPen(text);
        p.drawText(QRect(0, y - fm.height() / 2, area.left() - 4, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(top_count * i / kSteps));
        p.drawText(QRect(area.right() + 4, y - fm.height() / 2, width(), fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(top_ratio * i / kSteps, 'f', 1));
    }

    const int n = int(periods_.size());
    const double slot = double(area.width()) / n;
    const double bar = std::max(1.0, slot * 0.36);
    const auto height_of = [&](int count) { return area.height() * double(count) / top_count; };
    QPainterPath ratio_line;
    bool drawing = false;
    // Labels at a spacing that leaves room for each.
    const int label_every =
        std::max(1, int(std::ceil((fm.horizontalAdvance(QStringLiteral("00-00")) + 8) / slot)));
    for (int i = 0; i < n; ++i) {
        const MarketPeriod& period = periods_[std::size_t(i)];
        const double left = area.left() + slot * i;
        const int alpha = period.from_history ? 90 : 255;
        QColor c = cargo, t = trucks;
        c.setAlpha(alpha);
        t.setAlpha(alpha);
        const double centre = left + slot / 2;
        const double hc = height_of(period.counts.cargo);
        const double ht = height_of(period.counts.trucks);
        p.fillRect(QRectF(centre - bar, area.bottom() - hc, bar, hc), c);
        p.fillRect(QRectF(centre, area.bottom() - ht, bar, ht), t);
        if (const auto r = period.counts.ratio()) {
            const QPointF point(centre, area.bottom() - area.height() * (*r / top_ratio));
            if (drawing) {
                ratio_line.lineTo(point);
            } else {
                ratio_line.moveTo(point);
            }
            drawing = true;
        } else {
            drawing = false;
        }
        if ((n - 1 - i) % label_every == 0) {
            p.setPen(text);
            p.drawText(QRectF(centre - slot * label_every / 2, area.bottom() + 3,
                              slot * label_every, fm.height()),
                       Qt::AlignHCenter | Qt::AlignTop, labels_[std::size_t(i)]);
        }
    }
    p.setPen(QPen(ratio_colour, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(ratio_line);

    if (hovered_ >= 0 && hovered_ < n) {
        // The hovered period outlined, its figures in a box beside it.
        const double left = area.left() + slot * hovered_;
        QColor outline = text;
        outline.setAlpha(120);
        p.setPen(QPen(outline, 1, Qt::DashLine));
        p.drawRect(QRectF(left, area.top(), slot, area.height()));
        const QString info = describe(hovered_);
        const QRect box =
            fm.boundingRect(QRect(0, 0, 400, 400), Qt::AlignLeft, info).adjusted(-6, -4, 6, 4);
        QRect placed =
            box.translated(int(left + slot) + 6 - box.left(), area.top() + 4 - box.top());
        if (placed.right() > area.right()) placed.moveRight(int(left) - 6);
        QColor back = palette().color(QPalette::ToolTipBase);
        back.setAlpha(235);
        p.setPen(outline);
        p.setBrush(back);
        p.drawRect(placed);
        p.setPen(palette().color(QPalette::ToolTipText));
        p.drawText(placed.adjusted(6, 4, -6, -4), Qt::AlignLeft, info);
    }
}

}  // namespace kemo
