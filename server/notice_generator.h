#pragma once
// Composes realistic freight notices (cargo looking for trucks, trucks looking for cargo,
// now and then a notice of the service) from the region catalogue and the word lists.
// The same seed gives the same notices.
//
// The notices follow a day's rhythm for the market view: more cargo in the morning, more
// trucks looking for a load home in the evening, and in each city's stream most notices
// from outside come from three partner cities, so a few lanes into each city are busy.

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "info/city_list.h"
#include "info/keyword_list.h"
#include "notice.h"

namespace kemo {

class NoticeGenerator {
  public:
    // The busy cities most generated notices are published into.
    static constexpr std::array<std::string_view, 20> kBusyCities = {
        "杭州", "长沙", "扬州", "太原",   "南通", "上海", "北京", "广州", "武汉", "郑州",
        "成都", "南京", "济南", "石家庄", "西安", "合肥", "苏州", "宁波", "沈阳", "重庆"};

    explicit NoticeGenerator(std::uint64_t seed);

    // A notice published now into one of the busy cities (mostly) or any catalogue city.
    Notice next(std::int64_t unix_seconds);
    // The same into the named city.
    Notice next_for(std::string_view stream_city, std::int64_t unix_seconds);

    // A publisher profile for a generated user id (publishers that are not accounts).
    struct Profile {
        std::string name, real_name, company, city, rank, phone1, mobile, address;
    };
    static Profile profile_for(std::int32_t user_id);

    // The three cities most notices from outside a city's stream depart from: busy
    // cities other than `city`, the same in every run.
    static std::array<std::string_view, 3> partner_cities(std::string_view city);
    // Percent of cargo notices (the rest are trucks) at a local hour of the day.
    static int cargo_percent(int hour_of_day);

    static constexpr std::int32_t kFirstPublisherId = 100000;
    static constexpr std::int32_t kPublisherCount = 5000;

  private:
    std::string pick(const std::vector<std::string>& words);
    std::string any_city();
    std::string mobile();
    std::string landline(std::string_view area_code);
    int uniform(int low, int high);  // inclusive
    // A partner of `city` (the first most often), or now and then any city.
    std::string partner_or_any(std::string_view city);

    std::mt19937_64 random_;
    CCityList catalogue_;
    std::vector<std::string> all_cities_;
    std::vector<std::string> goods_, car_types_, car_lengths_, price_words_, phrases_;
};

}  // namespace kemo
