#include "info/city_list.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "info/city_data.h"
#include "info/list_row.h"

namespace kemo {
namespace {

using Strings = std::vector<std::string>;

Strings items_of(std::string_view row) {
    Strings items;
    append_row_items(row, items);
    return items;
}

static_assert(std::is_nothrow_default_constructible_v<CCityList>);
static_assert(std::is_trivially_copyable_v<CCityList>);

TEST(CCityList, AreaCodeLookup) {
    struct Case {
        std::string_view name;
        std::string_view code;
    } const cases[] = {
        {"杭州", "0571"},
        {"北京", "010"},
        {"巴中", "08279"},
        {"无锡", "0510"},  // not 苏州's 0512 next door
        {"苏州", "0512"},
        {"呼和浩特", "0471"},
        {"呼市", "0471"},
        {"总部", "0755"},
        {"房山", "010"},
        {"香港", "0852"},
        {"台湾", "0886"},    // the last entry: the code runs to the end of the table
        {"石家庄", "0311"},  // the first entry
        {"崇左", "0760"},    // the first of its two entries wins
        {"大兴", "0457"},    // found inside 大兴安岭 before its own entry
        {"家庄", "0311"},    // part of a name finds that name's entry
        {"石家庄#0311", "0311"},
        {"", ""},
        {"纽约", ""},
        {" 杭州", ""},  // no trimming of blanks
        {"杭州 ", ""},
        {"0311$保定", ""},  // the walk meets a "$" before any "#"
        {"6", "0317"},      // a hit in 廊坊's code walks on into 沧州's entry
        {"11", ""},         // two bytes into the hit in 0311 is the "$" that ends the entry
    };
    const CCityList cities;
    for (const Case& c : cases) {
        EXPECT_EQ(cities.get_area_code(c.name), c.code) << "name '" << c.name << "'";
    }
}

TEST(CCityList, CityIdIsTheAreaCodeAsANumber) {
    struct Case {
        std::string_view name;
        int id;
    } const cases[] = {
        {"杭州", 571}, {"北京", 10}, {"巴中", 8279}, {"大兴", 457}, {"纽约", 0}, {"", 0},
    };
    const CCityList cities;
    for (const Case& c : cases) EXPECT_EQ(cities.get_city_id(c.name), c.id) << c.name;
}

TEST(CCityList, EveryProvinceCityResolvesToItsOwnEntry) {
    const CCityList cities;
    const std::string_view table = city_data::kAreaCodes;
    for (std::string_view row : city_data::kProvinceRows) {
        for (const std::string& city : items_of(row)) {
            const std::string entry = "$" + city + "#";
            const std::size_t own = table.find(entry);
            ASSERT_NE(own, std::string_view::npos) << city;
            const std::string_view code = cities.get_area_code(city);
            // The view must start right after the city's own "$name#".
            EXPECT_EQ(code.data(), table.data() + own + entry.size()) << city;
            EXPECT_FALSE(code.empty()) << city;
            EXPECT_EQ(cities.find_province(city), row_key(row)) << city;
        }
    }
}

TEST(CCityList, GetCities) {
    const CCityList cities;
    Strings out;

    cities.get_cities("吉林", out);
    EXPECT_EQ(out, (Strings{"长春", "永吉", "延边", "四平", "通化", "白城", "辽源", "公主岭",
                            "白山", "松原", "吉林", "珲春"}));

    cities.get_cities("广西", out);
    ASSERT_EQ(out.size(), 18u);
    EXPECT_EQ(out[9], "崇左");
    EXPECT_EQ(out[16], "崇左");
    EXPECT_EQ(out.back(), "广西");

    cities.get_cities("北京", out);
    EXPECT_EQ(out, Strings{"北京"});

    cities.get_cities("河", out);  // the first row that starts with it: 河北 before 河南
    EXPECT_EQ(out.front(), "石家庄");
    EXPECT_EQ(out.size(), 12u);

    out = {"kept"};
    cities.get_cities("", out);
    EXPECT_EQ(out, Strings{"kept"});

    cities.get_cities("北京市", out);  // no row starts with it: cleared, nothing added
    EXPECT_TRUE(out.empty());
}

TEST(CCityList, GetTowns) {
    const CCityList cities;
    Strings out;

    cities.get_towns("呼和浩特", out);
    EXPECT_EQ(out, (Strings{"回民", "新城", "玉泉", "赛罕", "托克托", "武川", "和林格尔", "清水河",
                            "土默特左旗"}));

    for (std::string_view city : {"呼市", "义乌", "澳门", "台湾"}) {
        out = {"stale"};
        cities.get_towns(city, out);
        EXPECT_TRUE(out.empty()) << city;
    }

    cities.get_towns("房山", out);
    EXPECT_EQ(out, Strings{"市区"});

    Strings zhangjiakou;
    cities.get_towns("张家口", zhangjiakou);
    cities.get_towns("张家", out);  // 张家口's row comes before 张家界's
    EXPECT_EQ(out, zhangjiakou);
    EXPECT_FALSE(out.empty());

    cities.get_towns("吉林", out);
    ASSERT_GE(out.size(), 6u);
    EXPECT_EQ(Strings(out.end() - 6, out.end()),
              (Strings{"舒兰", "桦甸", "蛟河", "磐石", "永吉", "天岗"}));

    cities.get_towns("香港", out);
    EXPECT_EQ(out.size(), 17u);

    out = {"kept"};
    cities.get_towns("", out);
    EXPECT_EQ(out, Strings{"kept"});
}

TEST(CCityList, EveryCityRowIsFoundByItsKey) {
    const CCityList cities;
    Strings out;
    for (std::string_view row : city_data::kCityRows) {
        cities.get_towns(row_key(row), out);
        EXPECT_EQ(out, items_of(row)) << row_key(row);
    }
}

TEST(CCityList, FindProvince) {
    struct Case {
        std::string_view city;
        std::string_view province;
    } const cases[] = {
        {"吉林", "吉林"},  // the province key matches before the city of the same name
        {"呼市", "内蒙古"},
        {"朝阳", "辽宁"},    // a town of 北京 too, but only the province rows
                             // count
        {"大兴", "黑龙江"},  // inside 大兴安岭
        {"兴安", "内蒙古"},  // 兴安 comes before 大兴安岭
        {"港澳", "港澳台"},  // the key counts
        {"苏州", "江苏"},
        {"台湾", "港澳台"},
        {"纽约", ""},
        {"", ""},
    };
    const CCityList cities;
    for (const Case& c : cases) {
        EXPECT_EQ(cities.find_province(c.city), c.province) << "city '" << c.city << "'";
    }
}

TEST(CCityList, GetProvinces) {
    const CCityList cities;
    Strings out = {"stale"};
    cities.get_provinces(out);
    EXPECT_EQ(out, (Strings{"北京", "天津", "山东", "河北", "河南",   "山西",   "江苏", "陕西",
                            "甘肃", "青海", "辽宁", "吉林", "内蒙古", "黑龙江", "湖北", "湖南",
                            "江西", "安徽", "宁夏", "四川", "广东",   "广西",   "浙江", "福建",
                            "上海", "重庆", "海南", "云南", "贵州",   "新疆",   "西藏", "港澳台"}));
}

TEST(CCityList, CopiesAnswerLikeTheOriginal) {
    const CCityList original;
    const CCityList copy = original;
    CCityList assigned;
    assigned = copy;
    for (std::string_view name : {"杭州", "大兴", "香港", "纽约"}) {
        EXPECT_EQ(copy.get_area_code(name), original.get_area_code(name));
        EXPECT_EQ(assigned.find_province(name), original.find_province(name));
    }
}

}  // namespace
}  // namespace kemo
