#include "ui/market/market_dialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "clientcomm/i_client.h"
#include "db/cppsqlite3_exception.h"
#include "db/search_history_store.h"
#include "market/market_lanes.h"
#include "market/market_service.h"
#include "ui/framework/skin_loader.h"
#include "ui/market/market_chart.h"
#include "ui/window_context.h"

namespace kemo {
namespace {

constexpr int kRefreshMs = 60'000;  // live notices keep coming; the figures follow
constexpr int kOfferedSearchCities = 20;
// Between two history pages: the server answers one before the next is asked for.
constexpr int kHistoryPageMs = 300;

QString history_mark(const MarketPeriod& period) {
    return period.from_history ? QStringLiteral(" (历史)") : QString();
}

// "12-13 09:00" for an hour, "12-13" for a day.
QString period_text(const MarketPeriod& period, bool day) {
    if (day) return QString::fromStdString(format_market_day(period.period)).mid(5);
    return QString::fromStdString(format_market_hour(period.period)).mid(5) + QStringLiteral(":00");
}

// The chart's short label: "09时" for an hour, "12-13" for a day.
QString chart_label(const MarketPeriod& period, bool day) {
    if (day) return period_text(period, true);
    return QString::fromStdString(format_market_hour(period.period)).right(2) +
           QStringLiteral("时");
}

QTableWidgetItem* cell(const QString& text, bool number = true) {
    auto* item = new QTableWidgetItem(text);
    if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

void prepare_table(QTableWidget* table, const QStringList& headers) {
    if (table == nullptr) return;
    table->setColumnCount(int(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
}

}  // namespace

MarketDialog::MarketDialog(WindowContext& context, QWidget* parent)
    : QDialog(parent), context_(context), clock_(local_market_hour_now) {
    setObjectName(QStringLiteral("MarketDialog"));
    setWindowTitle(QStringLiteral("行情分析"));
    root_ = load_layout(QStringLiteral("marketdialog.xml"), this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (root_ != nullptr) box->addWidget(root_);
    resize(sizeHint());

    cities_ = find_control<QComboBox>(root_, QStringLiteral("citycmb"));
    // The drop-down list is read with the box's name.
    if (cities_ != nullptr) cities_->view()->setAccessibleName(cities_->accessibleName());
    summary_ = find_control<QLabel>(root_, QStringLiteral("summary"));
    empty_ = find_control<QLabel>(root_, QStringLiteral("emptytip"));
    figures_ = find_control<QTableWidget>(root_, QStringLiteral("figures"));
    lanes_ = find_control<QTableWidget>(root_, QStringLiteral("lanes"));
    if (QWidget* area = find_control(root_, QStringLiteral("chartarea"));
        area != nullptr && area->layout() != nullptr) {
        chart_ = new MarketChart(area);
        area->layout()->addWidget(chart_);
        chart_->set_accent_source([this] { return QColor::fromRgb(context_.skin.colour); });
    }
    prepare_table(figures_, {QStringLiteral("时间"), QStringLiteral("货源"), QStringLiteral("车源"),
                             QStringLiteral("货/车比"), QStringLiteral("货源较前日"),
                             QStringLiteral("车源较前日"), QStringLiteral("货/车比较前日")});
    prepare_table(lanes_, {QStringLiteral("线路"), QStringLiteral("货源"), QStringLiteral("车源"),
                           QStringLiteral("货/车比")});
    if (lanes_ != nullptr) {
        // The lane's names take the room left.
        lanes_->horizontalHeader()->setStretchLastSection(false);
        lanes_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    }

    controls_.on(QStringLiteral("hoursbtn"), [this] { show_days(false); });
    controls_.on(QStringLiteral("daysbtn"), [this] { show_days(true); });
    controls_.on(QStringLiteral("refreshbtn"), [this] { refresh(); });
    controls_.on(QStringLiteral("closebtn"), [this] { close(); });
    controls_.connect_buttons(root_, this);

    fill_cities();
    if (cities_ != nullptr) {
        connect(cities_, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    }
    refresh_timer_ = new QTimer(this);
    refresh_timer_->setInterval(kRefreshMs);
    connect(refresh_timer_, &QTimer::timeout, this, [this] { refresh(); });
    refresh_timer_->start();
    history_timer_ = new QTimer(this);
    history_timer_->setInterval(kHistoryPageMs);
    connect(history_timer_, &QTimer::timeout, this, [this] { read_next_history_page(); });
    refresh();
}

QWidget* MarketDialog::control(const QString& name) const { return find_control(root_, name); }

void MarketDialog::set_clock(HourClock clock) {
    clock_ = std::move(clock);
    refresh();
}

QStringList MarketDialog::offered_cities() const {
    QStringList out;
    const auto add = [&out](std::string_view name) {
        const QString city = QString::fromUtf8(market_city(name));
        if (!city.isEmpty() && !out.contains(city)) out.append(city);
    };
    add(context_.client.current_city());
    add(context_.client.get_default_city());
    try {
        int taken = 0;
        for (const std::string& joined : SearchHistoryStore(context_.db).recent_values().cities) {
            // A search may name several cities, joined by ",".
            for (const QString& one : QString::fromStdString(joined).split(QLatin1Char(','))) {
                add(one.toStdString());
            }
            if (++taken == kOfferedSearchCities) break;
        }
    } catch (const CppSQLite3Exception&) {
        // An unreadable history offers the followed cities only.
    }
    return out;
}

void MarketDialog::fill_cities() {
    if (cities_ == nullptr) return;
    const QSignalBlocker quiet(cities_);
    cities_->clear();
    cities_->addItems(offered_cities());
}

QString MarketDialog::city() const {
    return cities_ != nullptr ? cities_->currentText() : QString();
}

void MarketDialog::show_city(const QString& city) {
    if (cities_ == nullptr) return;
    int index = cities_->findText(city);
    const QSignalBlocker quiet(cities_);
    if (index < 0) {
        cities_->addItem(city);
        index = cities_->count() - 1;
    }
    cities_->setCurrentIndex(index);
    refresh();
}

void MarketDialog::show_days(bool days) {
    days_ = days;
    show_figures();
}

void MarketDialog::refresh() {
    view_ = MarketView{};
    const std::string city = this->city().toStdString();
    view_.city = city;
    view_.current_hour = clock_();
    MarketService* market = context_.market;
    if (market != nullptr && market->store().is_open() && !city.empty()) {
        view_ = market->store().view(city, view_.current_hour);
    }
    show_figures();
    fill_lanes();
    maybe_read_history();
}

void MarketDialog::maybe_read_history() {
    MarketService* market = context_.market;
    if (history_read_ || market == nullptr || !market->store().is_open() ||
        market->recorder() == nullptr) {
        return;
    }
    const std::string followed(market_city(context_.client.current_city()));
    if (followed.empty() || view_.city != followed) return;
    int covered = 0;
    for (const MarketPeriod& p : view_.hours) covered += p.counts.all > 0 ? 1 : 0;
    if (covered >= kCoveredHours) return;
    // The rows of these pages reach every handler: the market counts them as history, the
    // live list places them at their lines, where it would have asked for them anyway.
    history_read_ = true;
    history_timer_->start();
}

void MarketDialog::read_next_history_page() {
    if (history_pages_ < kHistoryPages && context_.client.GetHistoryMsg(history_pages_ + 1)) {
        ++history_pages_;
        return;
    }
    history_timer_->stop();
    // The pages' rows wait for the market's writer; they are shown at once.
    if (MarketService* market = context_.market; market != nullptr && market->recorder())
        market->recorder()->flush();
    refresh();
}

bool MarketDialog::empty_shown() const { return empty_ != nullptr && !empty_->isHidden(); }

void MarketDialog::show_figures() {
    if (QPushButton* b = find_control<QPushButton>(root_, QStringLiteral("hoursbtn")))
        b->setChecked(!days_);
    if (QPushButton* b = find_control<QPushButton>(root_, QStringLiteral("daysbtn")))
        b->setChecked(days_);
    const std::vector<MarketPeriod>& periods = days_ ? view_.days : view_.hours;
    MarketCounts total;
    for (const MarketPeriod& p : periods) {
        total.cargo += p.counts.cargo;
        total.trucks += p.counts.trucks;
        total.all += p.counts.all;
    }
    const bool empty = total.all == 0;
    if (summary_ != nullptr) {
        summary_->setText(QStringLiteral("%1 %2：货源 %3 条，车源 %4 条，货/车比 %5")
                              .arg(this->city(),
                                   days_ ? QStringLiteral("近30天") : QStringLiteral("近24小时"),
                                   QString::number(total.cargo), QString::number(total.trucks),
                                   format_ratio(total.ratio())));
    }
    if (empty_ != nullptr) empty_->setVisible(empty);
    if (chart_ != nullptr) {
        chart_->setVisible(!empty);
        std::vector<QString> labels;
        for (const MarketPeriod& p : periods) labels.push_back(chart_label(p, days_));
        chart_->set_periods(empty ? std::vector<MarketPeriod>{} : periods, std::move(labels));
    }
    if (figures_ == nullptr) return;
    figures_->setUpdatesEnabled(false);
    figures_->clearContents();
    figures_->setRowCount(empty ? 0 : int(periods.size()));
    if (!empty) {
        // Newest first, as people read a table of the latest figures.
        int row = 0;
        for (auto it = periods.rbegin(); it != periods.rend(); ++it, ++row) {
            const MarketPeriod& p = *it;
            const auto ratio_change = p.ratio_change();
            figures_->setItem(row, 0, cell(period_text(p, days_) + history_mark(p), false));
            figures_->setItem(row, 1, cell(QString::number(p.counts.cargo)));
            figures_->setItem(row, 2, cell(QString::number(p.counts.trucks)));
            figures_->setItem(row, 3, cell(format_ratio(p.counts.ratio())));
            figures_->setItem(row, 4, cell(format_change(p.cargo_change())));
            figures_->setItem(row, 5, cell(format_change(p.trucks_change())));
            figures_->setItem(
                row, 6,
                cell(ratio_change ? (*ratio_change >= 0 ? QStringLiteral("+") : QString()) +
                                        QString::number(*ratio_change, 'f', 2)
                                  : QStringLiteral("—")));
        }
    }
    figures_->setUpdatesEnabled(true);
}

void MarketDialog::fill_lanes() {
    if (lanes_ == nullptr) return;
    lanes_->clearContents();
    lanes_->setRowCount(int(view_.lanes.size()));
    for (int row = 0; row < int(view_.lanes.size()); ++row) {
        const LaneFigures& lane = view_.lanes[std::size_t(row)];
        lanes_->setItem(row, 0,
                        cell(QStringLiteral("%1 → %2").arg(QString::fromStdString(lane.from),
                                                           QString::fromStdString(lane.to)),
                             false));
        lanes_->setItem(row, 1, cell(QString::number(lane.cargo)));
        lanes_->setItem(row, 2, cell(QString::number(lane.trucks)));
        lanes_->setItem(row, 3, cell(format_ratio(lane.ratio())));
    }
}

}  // namespace kemo
