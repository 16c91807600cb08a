#pragma once
// "行情分析": the counted notices of a city (the followed one, or one chosen among the
// cities followed and searched), per hour over the last 24 hours or per day over the
// last 30 days: cargo, trucks, 货/车比, each against the same hour of the day before
// (or the day before), and the ten busiest lanes. The figures come from the market
// store (src/market); a chart draws them and a table holds the same numbers for screen
// readers. Without counted notices the chart gives way to "还没有足够的数据".
//
// Opened on the followed city while fewer than half of its last 24 hours hold counted
// notices, the window reads the live stream's history pages (the lists' paging call), one
// at a time, so that the market counts them; their hours show as from history until live
// notices cover them.

#include <QDialog>
#include <QStringList>
#include <functional>

#include "market/market_figures.h"
#include "ui/framework/control_routes.h"

class QComboBox;
class QLabel;
class QTableWidget;
class QTimer;

namespace kemo {

class MarketChart;
class WindowContext;

class MarketDialog : public QDialog {
    Q_OBJECT
  public:
    // The current hour; the local clock unless a test gives its own.
    using HourClock = std::function<MarketHour()>;

    explicit MarketDialog(WindowContext& context, QWidget* parent = nullptr);

    const ControlRoutes& controls() const { return controls_; }
    QWidget* control(const QString& name) const;
    void click(const QString& name) { controls_.run(name); }

    void set_clock(HourClock clock);
    // The cities the combo box offers: the followed city first, then the account's
    // default city and the searched ones, newest first.
    QStringList offered_cities() const;
    // Shows `city` (added to the combo box when missing) and reads its figures.
    void show_city(const QString& city);
    QString city() const;
    // Reads the figures again.
    void refresh();
    // Per day (30 days) or per hour (24 hours).
    void show_days(bool days);
    bool showing_days() const { return days_; }

    const MarketView& view() const { return view_; }
    // Whether the empty state is shown instead of the chart.
    bool empty_shown() const;
    QTableWidget* figures() const { return figures_; }
    QTableWidget* lanes() const { return lanes_; }
    MarketChart* chart() const { return chart_; }

    // History pages asked for the followed city, and how many at most.
    int history_pages_requested() const { return history_pages_; }
    static constexpr int kHistoryPages = 10;
    // Hours of the last 24 with counted notices below which history pages are read.
    static constexpr int kCoveredHours = 12;

    QSize sizeHint() const override { return {900, 640}; }

  private:
    void fill_cities();
    void show_figures();
    void fill_lanes();
    void maybe_read_history();
    void read_next_history_page();

    WindowContext& context_;
    QWidget* root_ = nullptr;
    QComboBox* cities_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* empty_ = nullptr;
    QTableWidget* figures_ = nullptr;
    QTableWidget* lanes_ = nullptr;
    MarketChart* chart_ = nullptr;
    QTimer* refresh_timer_ = nullptr;
    QTimer* history_timer_ = nullptr;
    bool history_read_ = false;  // once per window
    int history_pages_ = 0;
    ControlRoutes controls_;
    HourClock clock_;
    MarketView view_;
    bool days_ = false;
};

}  // namespace kemo
