#pragma once
// The market window's chart: cargo and truck counts as two bars per period and the
// 货/车比 as a line over them, on a scale of its own at the right. Periods whose figures
// come from the server's history pages only are drawn lighter. The period under the
// pointer is outlined and its figures are shown beside it and as the tooltip.
//
// Everything is drawn in logical pixels with the widget's font, so the chart reads the
// same at any device pixel ratio; the colours follow the skin's colour, read at each paint
// (`set_accent_source`), so a skin change shows with the repaint it causes.

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "market/market_figures.h"

namespace kemo {

class MarketChart : public QWidget {
    Q_OBJECT
  public:
    explicit MarketChart(QWidget* parent = nullptr);

    // The periods to draw, oldest first, with the label under each.
    void set_periods(std::vector<MarketPeriod> periods, std::vector<QString> labels);
    // Where the skin's colour comes from; the bar and line colours are drawn from it.
    void set_accent_source(std::function<QColor()> source);
    // The colour of the cargo bars of the skin of the moment.
    QColor cargo_colour() const;

    // The period under the pointer, or -1.
    int hovered() const { return hovered_; }
    // Shows a period's figures as the pointer over it does (-1: none).
    void set_hovered(int index);
    // The period at a point of the widget, or -1.
    int period_at(QPoint point) const;
    // The text shown for a period: its label and figures.
    QString describe(int index) const;

    QSize sizeHint() const override { return {640, 240}; }
    QSize minimumSizeHint() const override { return {320, 160}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    QRect plot_area() const;

    std::vector<MarketPeriod> periods_;
    std::vector<QString> labels_;
    std::function<QColor()> accent_source_;
    int hovered_ = -1;
};

// "1.25", or "—" without trucks.
QString format_ratio(const std::optional<double>& ratio);
// "+3", "-2", "0".
QString format_change(int change);

}  // namespace kemo
