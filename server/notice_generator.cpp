/*
 * Composes notices from one seeded random engine and word lists loaded in the constructor. next
 * picks a stream city and hands over to next_for, which settles the route, then the kind and text,
 * then the publisher, phone and extras. Each draw advances the shared engine, so adding, removing
 * or reordering one changes what a given seed produces from there on. partner_cities,
 * cargo_percent and profile_for leave that engine alone and depend only on their arguments.
 */
#include "notice_generator.h"

#include <json/json.h>

#include <ctime>

#include "clientcomm/sotp_vocabulary.h"

namespace kemo {
namespace {

// Drops empty pieces, so pick cannot draw a blank entry from a published list.
std::vector<std::string> split_semicolons(std::string_view text) {
    std::vector<std::string> out;
    for (std::string& s : CKeyWordList::split_list(text)) {
        if (!s.empty()) out.push_back(std::move(s));
    }
    return out;
}

std::string compact_json(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

constexpr std::string_view kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵",
                                          "周", "吴", "徐", "孙", "马", "朱", "胡", "郭"};
constexpr std::string_view kGivenNames[] = {"建国", "志强", "海军", "红梅", "国平", "立新",
                                            "小军", "秀英", "永胜", "春生", "德明", "伟"};
constexpr std::string_view kCompanyWords[] = {"顺达", "恒通", "安捷", "鑫源", "宏运",
                                              "万里", "通达", "远航", "吉祥", "金桥"};
constexpr std::string_view kRanks[] = {"普通会员", "银牌会员", "金牌会员", "诚信会员"};

}  // namespace

NoticeGenerator::NoticeGenerator(std::uint64_t seed) : random_(seed) {
    std::vector<std::string> provinces, cities;
    catalogue_.get_provinces(provinces);
    for (const std::string& p : provinces) {
        catalogue_.get_cities(p, cities);
        for (const std::string& c : cities) {
            // A city without an area code is left out, since notices departing from it would carry
            // an empty from_code.
            if (!catalogue_.get_area_code(c).empty()) all_cities_.push_back(c);
        }
    }
    CKeyWordList words;
    words.get_phrases("货物中类", goods_, true);
    for (const std::string& g : split_semicolons(CKeyWordList::publish_list("goodslist"))) {
        goods_.push_back(g);
    }
    car_types_ = split_semicolons(CKeyWordList::publish_list("cartypelist"));
    car_lengths_ = split_semicolons(CKeyWordList::publish_list("carlonglist"));
    words.get_phrases("运费", price_words_, true);
    words.get_phrases("常用短语2", phrases_, true);
    words.get_phrases("常用短语", phrases_, false);
}

int NoticeGenerator::uniform(int low, int high) {
    // Needs low <= high. The standard does not fix the distribution's algorithm, so a seed repeats
    // its notices only with the same standard library.
    return std::uniform_int_distribution<int>(low, high)(random_);
}

std::string NoticeGenerator::pick(const std::vector<std::string>& words) {
    // Without this check an empty list would ask for the invalid range 0 to -1.
    if (words.empty()) return std::string();
    return words[static_cast<std::size_t>(uniform(0, static_cast<int>(words.size()) - 1))];
}

std::string NoticeGenerator::any_city() {
    if (all_cities_.empty()) return std::string(kBusyCities[0]);
    return pick(all_cities_);
}

std::string NoticeGenerator::mobile() {
    static constexpr std::string_view kPrefixes[] = {"130", "133", "135", "137", "138",
                                                     "139", "150", "152", "158", "186"};
    std::string out(kPrefixes[uniform(0, 9)]);
    // Eight digits after the three-digit prefix make an eleven-digit number.
    for (int i = 0; i < 8; ++i) out += static_cast<char>('0' + uniform(0, 9));
    return out;
}

std::string NoticeGenerator::landline(std::string_view area_code) {
    std::string out(area_code.empty() ? "0571" : area_code);
    out += '-';
    out += static_cast<char>('2' + uniform(0, 7));
    for (int i = 0; i < 7; ++i) out += static_cast<char>('0' + uniform(0, 9));
    return out;
}

std::array<std::string_view, 3> NoticeGenerator::partner_cities(std::string_view city) {
    // FNV-1a of the name picks the first; the next ones follow at steps that never
    // meet the first again within the list.
    std::uint32_t h = 2166136261u;
    // The unsigned char matters: a signed one would turn the bytes of Chinese names negative and
    // change the hash, and with it the partners.
    for (unsigned char c : city) h = (h ^ c) * 16777619u;
    std::array<std::string_view, 3> partners{};
    std::size_t found = 0;
    for (std::size_t i = 0; found < partners.size() && i < kBusyCities.size(); ++i) {
        // 7 and the list size of 20 share no factor, so the steps visit each city once before
        // repeating: from 3 they go 3, 10, 17, 4. At most one candidate is the city itself, so
        // four steps are enough to find three partners. A list size divisible by 7 would break
        // this.
        const std::string_view candidate = kBusyCities[(h + i * 7) % kBusyCities.size()];
        if (candidate != city) partners[found++] = candidate;
    }
    return partners;
}

int NoticeGenerator::cargo_percent(int hour_of_day) {
    if (hour_of_day >= 5 && hour_of_day <= 10) return 72;  // loading in the morning
    if (hour_of_day >= 11 && hour_of_day <= 15) return 56;
    if (hour_of_day >= 16 && hour_of_day <= 21) return 35;  // trucks want a load home
    return 50;
}

std::string NoticeGenerator::partner_or_any(std::string_view city) {
    // Of ten rolls, 0 to 3 give the first partner, 4 to 6 the second, 7 the third, and 8 or 9 any
    // city, which may be the given city itself.
    const int roll = uniform(0, 9);
    if (roll >= 8) return any_city();
    const auto partners = partner_cities(city);
    return std::string(partners[roll < 4 ? 0 : roll < 7 ? 1 : 2]);
}

Notice NoticeGenerator::next(std::int64_t unix_seconds) {
    std::string city = uniform(0, 99) < 85 ? std::string(kBusyCities[uniform(0, 19)]) : any_city();
    return next_for(city, unix_seconds);
}

Notice NoticeGenerator::next_for(std::string_view stream_city, std::int64_t unix_seconds) {
    Notice n;
    n.city_id = catalogue_.get_city_id(stream_city);
    n.send_time = format_send_time(unix_seconds);
    // Half the notices are local; the others mostly come from the city's partners.
    std::string from = uniform(0, 99) < 50 ? std::string(stream_city) : partner_or_any(stream_city);
    if (from.empty()) from = std::string(stream_city);
    // A notice from outside heads for the stream's city; a local one for a partner.
    std::string to = from != stream_city ? std::string(stream_city) : partner_or_any(stream_city);
    // The any-city branch can return the departure city, so a busy city is drawn in its place.
    if (to == from) to = std::string(kBusyCities[uniform(0, 19)]);
    n.from_city = from;
    n.from_code = std::string(catalogue_.get_area_code(from));
    // This names the stream's city even when a local notice heads elsewhere; the drawn destination
    // then appears only in the message text.
    n.to_city = std::string(stream_city);

    const int roll = uniform(0, 99);
    if (roll == 0) {
        // A notice of the service itself.
        n.type_id = notice_type::kCargo;
        n.user_id = 0;
        n.message = "【公告】" + std::string(stream_city) +
                    "物流信息平台提醒：发布信息请填写真实电话，虚假信息将被删除。";
        n.phone = "400-800-" + std::to_string(1000 + uniform(0, 8999));
        // Replaces the departure drawn above, because a service notice belongs to the stream's own
        // city.
        n.from_city = std::string(stream_city);
        n.from_code = std::string(catalogue_.get_area_code(stream_city));
        return n;
    }
    const std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm local{};
    localtime_r(&t, &local);
    // The hour follows the machine's time zone. At 8 o'clock the limit is 72, so draws 0 to 71
    // make cargo and 72 to 99 trucks.
    const bool cargo = uniform(0, 99) < cargo_percent(local.tm_hour);
    const int tons = uniform(2, 40);
    const std::string length = pick(car_lengths_);
    const std::string car = pick(car_types_);
    // The one-in-eight draw happens only for cargo: at 72 percent cargo, about 9 percent of the
    // notices reaching this point become shared loads.
    if (cargo && uniform(0, 7) == 0) {
        // Less than a truckload: room on a truck shared with others.
        n.type_id = notice_type::kLessThanTruckload;
        n.message = from + "到" + to + "，零担" + pick(goods_) + std::to_string(tons) +
                    "方，求拼车，" + pick(price_words_);
    } else if (cargo) {
        n.type_id = notice_type::kCargo;
        std::string goods = pick(goods_);
        n.message = from + "到" + to + "，有" + std::to_string(tons) + "吨" + goods + "，求" +
                    length + car + "，" + pick(price_words_);
        if (uniform(0, 3) == 0) n.message += "，" + pick(phrases_);
    } else {
        n.type_id = notice_type::kTrucks;
        n.message = length + car + "一辆，可载" + std::to_string(tons) + "吨，在" + from +
                    "求货回" + to + "，" + pick(phrases_);
    }

    const std::string code(catalogue_.get_area_code(from));
    // One notice in three lists a landline before the mobile number.
    std::string phone = uniform(0, 2) == 0 ? landline(code) + " " + mobile() : mobile();
    if (uniform(0, 99) < 20) {
        // A networked notice: relayed from a partner exchange, no publisher account.
        n.user_id = 0;
        n.phone = phone;
        n.loc = std::string();
        return n;
    }
    // Ids run from 100000 to 104999, both included.
    n.user_id = kFirstPublisherId + uniform(0, kPublisherCount - 1);
    if (uniform(0, 9) == 0) {
        // Phone stays empty here, so the number does not go out with the notice.
        n.contact = phone;  // the telephone is fetched when the notice is opened
    } else {
        n.phone = phone;
    }
    Json::Value ext(Json::objectValue);
    ext["CreateCity"] = uniform(0, 3) == 0 ? any_city() : std::string(stream_city);
    if (uniform(0, 2) == 0) ext["Mid"] = uniform(10000, 99999);
    n.ext = compact_json(ext);
    if (uniform(0, 6) == 0) {
        Json::Value ico(Json::arrayValue);
        Json::Value first(Json::objectValue);
        first["ico"] = uniform(0, 5);
        ico.append(first);
        if (uniform(0, 1) == 0) {
            Json::Value second(Json::objectValue);
            second["ico"] = uniform(0, 5);
            second["link"] =
                "http://127.0.0.1:8888/UserTrust/trustDemo.aspx?uid=" + std::to_string(n.user_id);
            ico.append(second);
        }
        n.ico = compact_json(ico);
    }
    // The whole and decimal parts are drawn separately. Decimals start at 100, so they have three
    // digits without padding, as in "120.153,30.274".
    n.loc = std::to_string(uniform(100, 125)) + "." + std::to_string(uniform(100, 999)) + "," +
            std::to_string(uniform(20, 45)) + "." + std::to_string(uniform(100, 999));
    return n;
}

NoticeGenerator::Profile NoticeGenerator::profile_for(std::int32_t user_id) {
    // A private engine seeded from the id gives the same profile on each call without storing it.
    // The order of the draws below is part of the result: moving one changes the profiles of
    // existing ids.
    std::mt19937 r(static_cast<std::uint32_t>(user_id) * 2654435761u);
    auto at = [&](auto& list) { return std::string(list[r() % std::size(list)]); };
    Profile p;
    std::string surname = at(kSurnames);
    p.real_name = surname + at(kGivenNames);
    p.name = surname + "师傅";
    std::string word = at(kCompanyWords);
    p.city = std::string(kBusyCities[r() % kBusyCities.size()]);
    p.company = p.city + word + "物流有限公司";
    p.rank = at(kRanks);
    p.phone1.clear();
    // The sum stays between 100000000 and 999999999, nine digits, so the number has eleven with
    // its prefix.
    p.mobile = "13" + std::to_string(100000000 + r() % 900000000);
    p.address = p.city + "物流园区" + std::to_string(1 + r() % 30) + "号";
    return p;
}

}  // namespace kemo
