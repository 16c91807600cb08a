/*
 * Feeds tables of city texts to the functions that turn a notice's departure and destination texts
 * into cities and lanes, and checks which type numbers mean cargo or trucks. Each row compares the
 * whole result vector, so order and the dropping of repeats are checked too. A town after a dot is
 * cut off first, which makes 杭州.萧山 and 杭州 one city.
 */
#include "market/market_lanes.h"

#include <gtest/gtest.h>

#include "market/notice_side.h"

namespace kemo {
namespace {

// Repeats are judged after the town is cut: "上海,上海.浦东,南京" yields 上海 once, at its first place.
// Empty pieces between separators give nothing.
TEST(MarketLanes, SplitsDestinationsAtEverySeparator) {
    struct Case {
        const char* to_city;
        std::vector<std::string_view> destinations;
    } const cases[] = {
        {"上海", {"上海"}},
        {"上海,南京", {"上海", "南京"}},
        {"上海，南京、苏州；无锡;常州|宁波/温州 嘉兴",
         {"上海", "南京", "苏州", "无锡", "常州", "宁波", "温州", "嘉兴"}},
        {" 上海 , ,南京, ", {"上海", "南京"}},
        {"上海,上海.浦东,南京", {"上海", "南京"}},
        {"扬州.邗江", {"扬州"}},
        {"", {}},
        {",，、 ", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(split_destinations(c.to_city), c.destinations) << c.to_city;
    }
}

// A destination equal to the departure city makes no lane, so "杭州" to "杭州.余杭" leaves none.
TEST(MarketLanes, LeadFromTheDepartureCityToEachOtherDestination) {
    struct Case {
        const char* from;
        const char* to;
        std::vector<Lane> lanes;
    } const cases[] = {
        {"杭州", "上海", {{"杭州", "上海"}}},
        {"杭州", "上海,南京", {{"杭州", "上海"}, {"杭州", "南京"}}},
        {"杭州.萧山", "杭州,上海", {{"杭州", "上海"}}},
        {"杭州", "杭州.余杭", {}},
        {"", "上海", {}},
        {"杭州", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lanes_of(c.from, c.to), c.lanes) << c.from << " -> " << c.to;
    }
}

// Unlike a lane, this needs just one usable side: an empty departure still leaves the
// destinations.
TEST(MarketLanes, ANoticeConcernsItsDepartureCityAndEachCityItWasPublishedTo) {
    struct Case {
        const char* from;
        const char* to;
        std::vector<std::string_view> cities;
    } const cases[] = {
        {"温州", "杭州", {"温州", "杭州"}},
        {"杭州.萧山", "杭州,上海、上海", {"杭州", "上海"}},
        {"", "上海", {"上海"}},
        {"杭州", "", {"杭州"}},
        {" ", " ", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cities_of(c.from, c.to), c.cities) << c.from << " -> " << c.to;
    }
}

TEST(MarketLanes, CitiesDropTownsAndBlanks) {
    EXPECT_EQ(market_city(" 扬州.邗江 "), "扬州");
    EXPECT_EQ(market_city("北京"), "北京");
    EXPECT_EQ(market_city(".江都"), "");
}

TEST(NoticeSide, CargoTrucksOrNeither) {
    EXPECT_EQ(notice_side(1), NoticeSide::cargo);
    EXPECT_EQ(notice_side(5), NoticeSide::cargo);
    EXPECT_EQ(notice_side(2), NoticeSide::trucks);
    for (int type : {0, 3, 4, 6, -1}) EXPECT_EQ(notice_side(type), NoticeSide::neither) << type;
}

}  // namespace
}  // namespace kemo
