// Checks of the region catalogue's data: counts, the rows and entries the rest of the
// system relies on, the form of every row and area code, and the order of the tables.

#include "info/city_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "info/list_row.h"
#include "text/gbk.h"

namespace kemo {
namespace {

using city_data::kAreaCodes;
using city_data::kCityRows;
using city_data::kProvinceRows;

// The result holds views, not copies. province_of_city keeps such views after the vector itself is
// gone, so they must point at characters that outlive it, as the table rows do.
std::vector<std::string_view> items_of(std::string_view row) {
    std::vector<std::string_view> items;
    for_each_row_item(row, [&items](std::string_view item) { items.push_back(item); });
    return items;
}

// One entry of the area-code table, as views into that table. The code stays text because its
// leading zero counts: 0571 would be just 571 as a number.
struct AreaCodeEntry {
    std::string_view name;
    std::string_view code;
};

// Cuts the area-code table into its entries; fails the test on a malformed entry.
std::vector<AreaCodeEntry> area_code_entries() {
    std::vector<AreaCodeEntry> entries;
    // The loop steps over one byte before each name without looking at it. If the table began with
    // anything but "$", the first name would lose its first byte.
    EXPECT_EQ(kAreaCodes.front(), '$');
    std::size_t pos = 0;
    while (pos < kAreaCodes.size()) {
        // pos stands on the "$" that opens an entry. For the table's start, "$石家庄#0311$", the name
        // takes 9 bytes in UTF-8, so next is 15, the entry is the 14 bytes between, and hash is 9.
        // After the last "$" find returns npos, which min turns into the table's size, so the last
        // entry needs no closing "$".
        const std::size_t next = std::min(kAreaCodes.find('$', pos + 1), kAreaCodes.size());
        const std::string_view entry = kAreaCodes.substr(pos + 1, next - pos - 1);
        const std::size_t hash = entry.find('#');
        EXPECT_NE(hash, std::string_view::npos) << entry;
        // EXPECT_NE records the failure but does not stop the function. Going on with npos would
        // make hash + 1 wrap to 0 and store the whole entry as its own code, so the walk ends here
        // and returns what it has cut so far.
        if (hash == std::string_view::npos) break;
        entries.push_back({entry.substr(0, hash), entry.substr(hash + 1)});
        pos = next;
    }
    return entries;
}

// The province of every province-row city (the first row that lists it).
std::map<std::string_view, std::string_view> province_of_city() {
    std::map<std::string_view, std::string_view> province;
    for (std::string_view row : kProvinceRows) {
        // emplace leaves an existing key alone, which is what makes the first listing win. The map
        // therefore has one key fewer than there are listings, since 崇左 is listed twice.
        for (std::string_view city : items_of(row)) province.emplace(city, row_key(row));
    }
    return province;
}

// The order matters: CityRowsRunProvinceByProvince expects the rows in just this sequence,
// directly after the row of 北京. 大兴 is left out because it has an area code but no city row of its
// own.
const std::vector<std::string_view> kBeijingDistrictKeys = {"房山", "通州", "顺义", "昌平", "延庆",
                                                            "怀柔", "密云", "平谷", "丰台"};
// Cities of the province rows that are not the key of a city row. 呼和浩特 and 呼市 are here because
// they share one row, whose key is both names with a blank between.
const std::vector<std::string_view> kCitiesWithoutTowns = {
    "滕州", "任丘", "常熟", "永吉", "公主岭", "呼和浩特", "呼市", "集宁", "义乌", "澳门", "台湾"};

TEST(CityData, CountsOfRowsTownsAndEntries) {
    // A wrong row count ends the test at once, as the totals below would then say little.
    ASSERT_EQ(kProvinceRows.size(), 32u);
    std::size_t cities = 0;
    std::set<std::string_view> distinct;
    for (std::string_view row : kProvinceRows) {
        for (std::string_view city : items_of(row)) {
            ++cities;
            distinct.insert(city);
        }
    }
    EXPECT_EQ(cities, 378u);
    EXPECT_EQ(distinct.size(), 377u);  // 崇左 stands twice

    // The same number as the city listings above, but by a different sum: some cities have no row
    // here, and some keys are in no province row.
    ASSERT_EQ(kCityRows.size(), 378u);
    std::size_t towns = 0;
    // Starts above any row's expected count, so the first row replaces it; most starts at 0 for
    // the same reason.
    std::size_t fewest = 1000;
    std::size_t most = 0;
    for (std::string_view row : kCityRows) {
        const std::size_t n = row_item_count(row);
        towns += n;
        fewest = std::min(fewest, n);
        most = std::max(most, n);
    }
    EXPECT_EQ(towns, 3064u);
    EXPECT_EQ(fewest, 1u);
    EXPECT_EQ(most, 43u);

    // The 378 listings, with 崇左 counted twice, plus the nine district keys, 大兴 and 总部 give 389.
    EXPECT_EQ(area_code_entries().size(), 389u);
    EXPECT_EQ(gbk_width(kAreaCodes), 3990u);  // the table's size as GBK bytes
}

TEST(CityData, ProvinceRowsAsListed) {
    const std::vector<std::string_view> expected = {
        "北京|北京$",
        "天津|天津$",
        "山东|济南$青岛$淄博$德州$烟台$潍坊$济宁$泰安$临沂$菏泽$聊城$威海$枣庄$日照$滕州$滨州$莱芜$"
        "东营$",
        "河北|石家庄$保定$张家口$承德$唐山$廊坊$沧州$衡水$邢台$邯郸$秦皇岛$任丘$",
        "河南|郑州$信阳$安阳$新乡$平顶山$南阳$开封$洛阳$商丘$焦作$鹤壁$漯河$濮阳$周口$三门峡$"
        "驻马店$许昌$济源$巩义$",
        "山西|太原$大同$阳泉$长治$晋城$临汾$运城$忻州$吕梁$晋中$朔州$",
        "江苏|南京$镇江$苏州$南通$扬州$盐城$徐州$淮安$连云港$常州$无锡$常熟$泰州$宿迁$",
        "陕西|西安$延安$榆林$铜川$渭南$宝鸡$咸阳$汉中$商州$安康$",
        "甘肃|兰州$嘉峪关$金昌$白银$天水$合作$敦煌$酒泉$张掖$武威$庆阳$平凉$定西$临夏$甘南$陇南$",
        "青海|西宁$德令哈$海曼$平安$同仁$共和$玛沁$玉树$格尔木$",
        "辽宁|沈阳$大连$鞍山$抚顺$本溪$丹东$锦州$营口$阜新$辽阳$铁岭$盘锦$朝阳$葫芦岛$",
        "吉林|长春$永吉$延边$四平$通化$白城$辽源$公主岭$白山$松原$吉林$珲春$",
        "内蒙古|通辽$呼和浩特$呼市$乌海$集宁$赤峰$包头$海拉尔$兴安$乌兰浩特$锡林浩特$乌兰察布$"
        "鄂尔多斯$阿拉善$呼伦贝尔$巴彦淖尔$",
        "黑龙江|哈尔滨$齐齐哈尔$牡丹江$佳木斯$绥化$黑河$伊春$鸡西$大庆$大兴安岭$七台河$双鸭山$"
        "鹤岗$",
        "湖北|武汉$孝感$黄石$咸宁$江陵$荆州$荆门$宜昌$恩施$十堰$襄樊$鄂州$丹江口$神农架$黄冈$仙桃$"
        "潜江$天门$随州$",
        "湖南|长沙$湘潭$株洲$衡阳$郴州$常德$益阳$娄底$邵阳$武罔$绥宁$岳阳$吉首$怀化$张家界$永州$",
        "江西|南昌$九江$上饶$抚州$宜春$吉安$赣州$景德镇$萍乡$新余$鹰潭$",
        "安徽|合肥$芜湖$蚌埠$滁州$安庆$六安$黄山$宣城$淮南$宿州$马鞍山$铜陵$淮北$阜阳$亳州$池州$"
        "巢湖$",
        "宁夏|银川$石嘴山$吴忠$固原$中卫$",
        "四川|成都$攀枝花$自贡$绵阳$南充$凉山$宜宾$乐山$都江堰$雅安$泸州$遂宁$马尔康$巴中$达州$"
        "广安$德阳$资阳$内江$康定$广元$",
        "广东|广州$韶关$惠州$梅州$汕头$深圳$珠海$佛山$肇庆$湛江$江门$东莞$顺德$中山$台山$清远$潮州$"
        "茂名$河源$揭阳$汕尾$云浮$阳江$",
        "广西|南宁$柳州$桂林$梧州$玉林$北海$贺州$河池$百色$崇左$来宾$贵港$凭祥$防城$钦州$三江$崇左$"
        "广西$",
        "浙江|杭州$湖州$嘉兴$宁波$绍兴$温州$丽水$金华$衢州$台州$义乌$舟山$",
        "福建|福州$厦门$宁德$莆田$泉州$漳州$龙岩$三明$南平$",
        "上海|上海$",
        "重庆|重庆$",
        "海南|海口$三亚$东方$",
        "云南|昆明$曲靖$楚雄$思茅$中甸$丽江$昭通$大理$保山$个旧$景洪$潞西$临沧$文山$玉溪$怒江$",
        "贵州|贵阳$遵义$安顺$都匀$六盘水$赤水$铜仁$毕节$威宁$福泉$凯里$荔波$兴义$",
        "新疆|乌鲁木齐$塔城$阿勒泰$克拉玛依$吐鲁番$博乐$哈密$库尔勒$阿克苏$阿图什$和田$奎屯$伊宁$"
        "喀什$石河子$昌吉$",
        "西藏|拉萨$山南$日喀则$那曲$林芝$八宿$昌都$阿里$",
        "港澳台|香港$澳门$台湾$",
    };
    // Comparing whole vectors checks the number, text and order of the rows together. Order is
    // part of the data: a lookup that takes the first match finds 河北 before 河南 for "河".
    EXPECT_EQ(std::vector<std::string_view>(kProvinceRows.begin(), kProvinceRows.end()), expected);
}

TEST(CityData, TellingCityRowsVerbatim) {
    const std::vector<std::string_view> rows(kCityRows.begin(), kCityRows.end());
    EXPECT_EQ(rows.front(),
              "石家庄|长安$桥东$桥西$新华$裕华$井陉矿$辛集$藁城$晋州$新乐$鹿泉$平山$井陉$栾城$正定$"
              "行唐$灵寿$高邑$赵县$赞皇$深泽$无极$元氏$");
    EXPECT_EQ(rows.back(),
              "香港|东区$九龙城$观塘$南区$深水涉$湾仔$黄大仙$油尖旺$离岛$葵青$北区$西贡$沙田$屯门$"
              "大埔$荃湾$元朗$");

    // Compares the whole key, so "吉林" cannot match a longer key. An absent key gives an empty
    // view, which then differs from the expected row. The return type is spelled out because it
    // cannot be deduced from the empty braces.
    const auto row_keyed = [&rows](std::string_view key) -> std::string_view {
        for (std::string_view row : rows) {
            if (row_key(row) == key) return row;
        }
        return {};
    };
    // The blank belongs to the key: both names form one key and share one list of towns.
    EXPECT_EQ(row_keyed("呼和浩特 呼市"),
              "呼和浩特 呼市|回民$新城$玉泉$赛罕$托克托$武川$和林格尔$清水河$土默特左旗$");
    EXPECT_EQ(row_keyed("北京"),
              "北京|东城$西城$崇文$宣武$朝阳$丰台$石景山$海淀$门头沟$房山$通州$顺义$昌平$延庆$大兴$"
              "平谷$怀柔$密云$");
    EXPECT_EQ(row_keyed("榆次"), "榆次|市区$");
    // Each district has a row of its own with the single town 市区, although the row of 北京 lists the
    // same districts as towns.
    for (std::string_view district : kBeijingDistrictKeys) {
        EXPECT_EQ(row_keyed(district), std::string(district) + "|市区$");
    }

    const std::string_view jilin = row_keyed("吉林");
    EXPECT_TRUE(jilin.ends_with("舒兰$桦甸$蛟河$磐石$永吉$天岗$")) << jilin;
    const std::vector<std::string_view> towns = items_of(jilin);
    // The row's last town also stands earlier in the row. The repeat is part of the data, so
    // removing it as a duplicate fails here and lowers the town total.
    EXPECT_EQ(std::count(towns.begin(), towns.end(), "天岗"), 2);
}

TEST(CityData, CityRowKeysAreProvinceCitiesOrExtraKeys) {
    // Multisets keep repeats, so a key that two rows share makes the comparison fail, where a
    // plain set would hide it. province_of_city gives 崇左 once, so just one row may carry that key.
    std::multiset<std::string_view> expected;
    for (const auto& [city, province] : province_of_city()) {
        if (std::find(kCitiesWithoutTowns.begin(), kCitiesWithoutTowns.end(), city) ==
            kCitiesWithoutTowns.end()) {
            expected.insert(city);
        }
    }
    expected.insert({"榆次", "呼和浩特 呼市", "临河"});
    expected.insert(kBeijingDistrictKeys.begin(), kBeijingDistrictKeys.end());
    // Checks the expectation before it is used: 377 distinct cities less 11 without a row leaves
    // 366, and 3 extra keys and 9 districts bring it to 378.
    ASSERT_EQ(expected.size(), 378u);

    std::multiset<std::string_view> keys;
    for (std::string_view row : kCityRows) {
        keys.insert(row_key(row));
        const std::vector<std::string_view> towns = items_of(row);
        EXPECT_FALSE(towns.empty()) << row;
        for (std::string_view town : towns) EXPECT_FALSE(town.empty()) << row;
        // Every town ends with "$", the last one too, unlike the area-code table, which has no
        // closing "$".
        EXPECT_TRUE(row.ends_with('$')) << row;
    }
    EXPECT_EQ(keys, expected);
}

TEST(CityData, CityRowsRunProvinceByProvince) {
    std::map<std::string_view, std::string_view> province = province_of_city();
    // These keys stand in no province row, so they need a province by hand. Without them the at()
    // below would throw.
    province["榆次"] = "山西";
    province["呼和浩特 呼市"] = "内蒙古";
    province["临河"] = "内蒙古";
    for (std::string_view district : kBeijingDistrictKeys) province[district] = "北京";

    // This is not the order of kProvinceRows, which starts with 北京. The area codes follow this
    // same order, so moving a province here means moving it in both tables.
    const std::vector<std::string_view> order = {
        "河北", "山西", "内蒙古", "辽宁", "吉林", "黑龙江", "江苏", "浙江", "安徽", "福建",  "江西",
        "山东", "河南", "湖北",   "湖南", "广东", "广西",   "海南", "四川", "贵州", "云南",  "西藏",
        "陕西", "甘肃", "宁夏",   "青海", "新疆", "北京",   "上海", "天津", "重庆", "港澳台"};
    std::vector<std::string_view> seen;
    std::vector<std::string_view> keys;
    for (std::string_view row : kCityRows) {
        keys.push_back(row_key(row));
        const std::string_view p = province.at(row_key(row));
        // Adds a province only when it changes, so each run of rows shrinks to one name. Rows of
        // 河北, 河北, 山西 give two names; a stray 河北 row after them would add a third and fail the
        // comparison.
        if (seen.empty() || seen.back() != p) seen.push_back(p);
    }
    EXPECT_EQ(seen, order);

    // True when the row right after the first one keyed before is keyed after. The end checks keep
    // it from reading past the last row when before is absent or last.
    const auto follows = [&keys](std::string_view before, std::string_view after) {
        const auto it = std::find(keys.begin(), keys.end(), before);
        return it != keys.end() && it + 1 != keys.end() && *(it + 1) == after;
    };
    EXPECT_TRUE(follows("晋中", "榆次"));
    EXPECT_TRUE(follows("通辽", "呼和浩特 呼市"));
    EXPECT_TRUE(follows("巴彦淖尔", "临河"));
    EXPECT_TRUE(follows("北京", kBeijingDistrictKeys.front()));
    // Links each district to the one ahead of it, starting at the second because the line above
    // ties the first to 北京.
    for (std::size_t i = 1; i < kBeijingDistrictKeys.size(); ++i) {
        EXPECT_TRUE(follows(kBeijingDistrictKeys[i - 1], kBeijingDistrictKeys[i]));
    }
}

TEST(CityData, AreaCodesAreThreeToFiveDigitsFromZero) {
    EXPECT_TRUE(kAreaCodes.starts_with('$'));
    EXPECT_FALSE(kAreaCodes.ends_with('$'));
    for (const AreaCodeEntry& e : area_code_entries()) {
        EXPECT_FALSE(e.name.empty());
        // The length includes the leading zero, so 010 is the shortest form and 08279 an example
        // of the longest.
        EXPECT_GE(e.code.size(), 3u) << e.name;
        EXPECT_LE(e.code.size(), 5u) << e.name;
        EXPECT_TRUE(e.code.starts_with('0')) << e.name;
        EXPECT_TRUE(std::all_of(e.code.begin(), e.code.end(), [](char c) {
            return c >= '0' && c <= '9';
        })) << e.name;
    }
}

TEST(CityData, AreaCodeEntriesAreTheProvinceCitiesPlusTheListedExtras) {
    // Unlike the test of the city rows, this takes the listings straight from the rows, so 崇左 is
    // expected twice and needs two entries.
    std::multiset<std::string_view> expected;
    for (std::string_view row : kProvinceRows) {
        for (std::string_view city : items_of(row)) expected.insert(city);
    }
    expected.insert(kBeijingDistrictKeys.begin(), kBeijingDistrictKeys.end());
    expected.insert({"大兴", "总部"});

    std::multiset<std::string_view> names;
    for (const AreaCodeEntry& e : area_code_entries()) names.insert(e.name);
    EXPECT_EQ(names, expected);

    EXPECT_TRUE(kAreaCodes.starts_with("$石家庄#0311$"));
    EXPECT_TRUE(kAreaCodes.ends_with("$香港#0852$澳门#0853$台湾#0886"));
    // The delimiters on both sides pin the full name and the full code. Both names of the shared
    // city row have an entry of their own here, with equal codes.
    EXPECT_NE(kAreaCodes.find("$呼和浩特#0471$呼市#0471$"), std::string_view::npos);
    EXPECT_NE(kAreaCodes.find("$总部#0755$"), std::string_view::npos);
    // The two entries have different codes, and CCityList answers with the first, 0760. Swapping
    // them would change that answer.
    const std::size_t first_chongzuo = kAreaCodes.find("$崇左#0760$");
    const std::size_t second_chongzuo = kAreaCodes.find("$崇左#0771$");
    ASSERT_NE(first_chongzuo, std::string_view::npos);
    // npos is the largest value of its type, so without this check a missing second entry would
    // pass the less-than below.
    ASSERT_NE(second_chongzuo, std::string_view::npos);
    EXPECT_LT(first_chongzuo, second_chongzuo);
    // A search for 大兴 meets the start of 大兴安岭 first and so yields 0457. The lookup tests rely on
    // this order.
    EXPECT_LT(kAreaCodes.find("$大兴安岭#0457$"), kAreaCodes.find("$大兴#010$"));
}

TEST(CityData, ShortAndLongCodesBelongToTheListedCities) {
    const std::map<std::string_view, std::string_view> three_digits = {
        {"北京", "010"}, {"房山", "010"}, {"通州", "010"}, {"顺义", "010"},   {"昌平", "010"},
        {"延庆", "010"}, {"怀柔", "010"}, {"密云", "010"}, {"平谷", "010"},   {"大兴", "010"},
        {"丰台", "010"}, {"上海", "021"}, {"天津", "022"}, {"重庆", "023"},   {"沈阳", "024"},
        {"南京", "025"}, {"武汉", "027"}, {"成都", "028"}, {"都江堰", "028"}, {"西安", "029"},
        {"广州", "020"}};
    const std::map<std::string_view, std::string_view> five_digits = {{"巴中", "08279"},
                                                                      {"威宁", "08671"},
                                                                      {"福泉", "08641"},
                                                                      {"荔波", "08644"},
                                                                      {"八宿", "08056"}};
    // Comparing full maps works both ways: a listed city whose code has another length fails, and
    // so does an unlisted city with a code of 3 or 5 digits. With the length test above, the other
    // codes must have four.
    std::map<std::string_view, std::string_view> short_codes;
    std::map<std::string_view, std::string_view> long_codes;
    for (const AreaCodeEntry& e : area_code_entries()) {
        if (e.code.size() == 3) short_codes.emplace(e.name, e.code);
        if (e.code.size() == 5) long_codes.emplace(e.name, e.code);
    }
    EXPECT_EQ(short_codes, three_digits);
    EXPECT_EQ(long_codes, five_digits);
}

TEST(CityData, AreaCodesFollowTheCityRowsProvinceOrder) {
    std::map<std::string_view, std::string_view> province = province_of_city();
    for (std::string_view district : kBeijingDistrictKeys) province[district] = "北京";
    // 大兴 needs a province here but not in the city-row test, because it has an entry in this table
    // and no city row.
    province["大兴"] = "北京";

    std::vector<std::string_view> seen;
    for (const AreaCodeEntry& e : area_code_entries()) {
        if (e.name == "总部") continue;  // the head office belongs to no province row
        const std::string_view p = province.at(e.name);
        if (seen.empty() || seen.back() != p) seen.push_back(p);
    }
    const std::vector<std::string_view> order = {
        "河北", "山西", "内蒙古", "辽宁", "吉林", "黑龙江", "江苏", "浙江", "安徽", "福建",  "江西",
        "山东", "河南", "湖北",   "湖南", "广东", "广西",   "海南", "四川", "贵州", "云南",  "西藏",
        "陕西", "甘肃", "宁夏",   "青海", "新疆", "北京",   "上海", "天津", "重庆", "港澳台"};
    EXPECT_EQ(seen, order);
}

}  // namespace
}  // namespace kemo
