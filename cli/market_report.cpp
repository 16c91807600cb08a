/*
 * Collects a city's market figures from the store and renders them as readable lines or as one
 * line of JSON. The report is filled once, with the hourly counts, their sums and the busiest
 * lanes over the same hours, and both renderers only read it. Ratios are computed from the counts
 * while rendering, and a missing one becomes a dash in text and null in JSON.
 */
#include "market_report.h"

#include <json/json.h>

#include <cstdio>

#include "market/market_lanes.h"

namespace kemo::cli {
namespace {

std::string ratio_text(const std::optional<double>& ratio) {
    if (!ratio) return "-";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", *ratio);
    return buffer;
}

// An explicit null keeps the "ratio" key in the object, so a script can tell a missing ratio from
// a missing field.
Json::Value ratio_json(const std::optional<double>& ratio) {
    return ratio ? Json::Value(*ratio) : Json::Value(Json::nullValue);
}

}  // namespace

MarketReport market_report(MarketStore& store, std::string_view city, MarketHour last, int hours) {
    MarketReport r;
    r.city = std::string(market_city(city));
    r.last = last;
    // Both ends count: with last = 100 and 24 hours, first is 77, and the text header gets back
    // 100 - 77 + 1 = 24.
    r.first = last - hours + 1;
    r.hours = store.hours(city, last, hours);
    // Counts are summed and the ratio is taken from the sums, not averaged over hours: cargo 3 and
    // 1 with trucks 1 and 3 give 4 / 4 = 1.00, not the mean of 3.00 and 0.33.
    for (const MarketPeriod& h : r.hours) {
        r.totals.cargo += h.counts.cargo;
        r.totals.trucks += h.counts.trucks;
        r.totals.all += h.counts.all;
    }
    r.lanes = store.busiest_lanes(city, r.first, last, 10);
    return r;
}

std::string market_report_text(const MarketReport& r) {
    std::string out = r.city + ": cargo " + std::to_string(r.totals.cargo) + ", trucks " +
                      std::to_string(r.totals.trucks) + ", ratio " + ratio_text(r.totals.ratio()) +
                      " (" + std::to_string(r.last - r.first + 1) + " hours to " +
                      format_market_hour(r.last) + ")\n";
    for (const MarketPeriod& h : r.hours) {
        out += format_market_hour(h.period) + "  cargo " + std::to_string(h.counts.cargo) +
               "  trucks " + std::to_string(h.counts.trucks) + "\n";
    }
    for (const LaneFigures& lane : r.lanes) {
        out += "lane " + lane.from + " -> " + lane.to + "  cargo " + std::to_string(lane.cargo) +
               "  trucks " + std::to_string(lane.trucks) + "  ratio " + ratio_text(lane.ratio()) +
               "\n";
    }
    return out;
}

std::string market_report_json(const MarketReport& r) {
    // JsonCpp keeps object members sorted by name, so the order of the assignments below does not
    // show in the output.
    Json::Value doc(Json::objectValue);
    doc["city"] = r.city;
    doc["cargo"] = r.totals.cargo;
    doc["trucks"] = r.totals.trucks;
    doc["ratio"] = ratio_json(r.totals.ratio());
    // Created as an array so that an empty list is written as [] and not as null; the same holds
    // for the lanes.
    Json::Value hours(Json::arrayValue);
    for (const MarketPeriod& h : r.hours) {
        Json::Value hour(Json::objectValue);
        hour["hour"] = format_market_hour(h.period);
        hour["cargo"] = h.counts.cargo;
        hour["trucks"] = h.counts.trucks;
        hours.append(hour);
    }
    doc["hours"] = hours;
    Json::Value lanes(Json::arrayValue);
    for (const LaneFigures& l : r.lanes) {
        Json::Value lane(Json::objectValue);
        lane["from"] = l.from;
        lane["to"] = l.to;
        lane["cargo"] = l.cargo;
        lane["trucks"] = l.trucks;
        lanes.append(lane);
    }
    doc["lanes"] = lanes;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    // A ratio reads 1.5 or 0.6667, not 0.66666666666666663.
    builder["precision"] = 4;
    // With "decimal" the precision counts digits after the point: 12.34567 becomes 12.3457, where
    // four significant digits would give 12.35.
    builder["precisionType"] = "decimal";
    return Json::writeString(builder, doc) + "\n";
}

}  // namespace kemo::cli
