/*
 * Checks the built-in keyword tables and the lookups that CKeyWordList makes in them. A row is a
 * category, a "|" and words that each end in "$"; a lookup finds the row by its whole category and
 * appends the words to the caller's vector, clearing it first on request. Rows added at run time
 * are searched after the built-in ones and belong to one object and its copies. The lists of the
 * publish window have another format, entries separated by ";", and are read with split_list.
 */
#include "info/keyword_list.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "info/keyword_data.h"

namespace kemo {
namespace {

using Strings = std::vector<std::string>;

// The tables are compared row by row and in order, so an edit to the keyword data needs the same
// edit here. Order matters because a lookup takes the first row whose category matches.
TEST(KeywordData, RowsAsListed) {
    const std::vector<std::string_view> phrases = {
        "常用短语|今定明装$谁时装货$今晚装货v "
        "明早装货$明晚装货$货在货站$铁路运输$航空运输$自带棉被$拼车走$往返货$天天发车$三不超$"
        "市内装$随车装$货在市内装$袋装货$货到自提$车已定好，$马上装车，$不占空间，$请打手机，$"
        "更正信息$在一个厂装，$货在本站，$货主在本站等，$货主跟车，$货主管饭，$两货可一起走，$"
        "今天定车，明早装货，$晚上也可以装，$求多部后八轮或半挂，$求大小车，$货已定，请勿打扰。$"
        "装车付一半运费，货到付清。$货到就卸，不压车！$",
        "常用字|不$占$用$空$可$以$上$走$剩$或$是$跟$来$拉$装$的$每$在$带$也$各$等$和$超$",
        "常用词|时间$包装$货源$货主$配货$短途$长途$本地$本站$长期$回程$专线$定车$以上$以下$以内$"
        "左右$方向$附近$最好$吨位$直径$",
        "单位|台$部$方$件$张$箱$立方$公斤$公里$",
        "其它|长$宽$高$前$后$左$右$上$下$大$小$多$少$单$双$东$西$南$北$",
        "货物大类|整车$零担$重货$抛货$泡货$普货$",
        "货物中类|农产品$石材$原料$配件$矿产$设备$仪器$电器$家俱$建材$钢材$木材$铸件$药材$医药$"
        "食物食品类$牲畜$牧产品$渔产品$化工$化肥农药$轻工产品$危险品$石油及制品$",
        "货物小类|其它$蔬菜$水果$",
        "车辆长度|9.6米前4后8$9.6米双桥$9.6米单桥$4米$4.2米$4.3米$4.5米$4.8米$5米$5.8米$6米$6.2米$"
        "6.8米$7米$7.2米$7.4米$7.6米$7.8米$8米$8.7米$8.8米$9米$9.6米$12.5米$13米$17.5米$",
        "车辆类型|挖掘机$钩机$挂车$半挂车$单桥车$双桥车$高栏车$五轮车$后八轮车$前四后八车$二拖三车$"
        "二拖四车$平板车$保温车$冷藏车$自卸车$封闭车$半封闭车$棉被车$集装箱车$斯太尔车$大货车$"
        "小货车$高底板$其它车型$",
        "运费|价格高$价高急走$价格面议$价格好商量$全价$",
        "常用短语2|车型不限$吨位不限$可车装，三不超$运价面议$超宽设备$价钱好商量$价高急走$要半挂$"
        "求零担$装车付款$",
    };
    const std::vector<std::string_view> goods = {
        "时间|早上$上午$中午$下午$晚上$今天$明早$每天$年$月$日$",
        "包装|袋装$桶装$箱装$",
        "食物食品类|食品$粮食$蔬菜$水果$饮料$白酒$",
        "其它车型|罐车$大篷车$底盘车$",
        "其它|煤炭$铁粉$焦炭$硅铁$电石$木板$板方$玻璃$烟花$树苗$蜜蜂$油漆$卷纸$板纸$毛发$饲料$面粉$"
        "自行车$收割机$",
        "蔬菜|萝卜$白菜$大蒜$蒜苔$元葱$土豆$山药$牛蒡$豆角$青椒$大葱$",
        "水果|梨$桃$苹果$香蕉$桔子$甘蔗$菠萝$西瓜$哈密瓜$柿子$",
        "农产品|大豆$大米$面粉$鸡蛋$",
        "牲畜|蜜粉$牛$羊$马$猪$",
        "原料|铁$铁粉$铁件$瓷砖$铸件$油漆$水泥$沙子$沙石$矿石$矿粉$石蜡$白灰$",
    };
    EXPECT_EQ(std::vector<std::string_view>(keyword_data::kPhraseRows.begin(),
                                            keyword_data::kPhraseRows.end()),
              phrases);
    EXPECT_EQ(std::vector<std::string_view>(keyword_data::kGoodsRows.begin(),
                                            keyword_data::kGoodsRows.end()),
              goods);
}

TEST(CKeyWordList, PhrasesOfACategory) {
    const CKeyWordList words;
    // The old entry proves that passing true empties the vector before the words are added.
    Strings out = {"stale"};
    words.get_phrases("常用短语", out, true);
    ASSERT_EQ(out.size(), 35u);  // not the row "常用短语2"
    EXPECT_EQ(out.front(), "今定明装");
    // The row has "v " and no "$" between these two phrases, so they form a single entry.
    EXPECT_EQ(out[2], "今晚装货v 明早装货");
    EXPECT_EQ(out.back(), "货到就卸，不压车！");

    words.get_phrases("常用短语2", out, true);
    EXPECT_EQ(out.size(), 10u);
    EXPECT_EQ(out.front(), "车型不限");
}

TEST(CKeyWordList, SameCategoryInBothListsAndNoPrefixMatch) {
    // In the goods rows "其它车型" stands before "其它". A search by prefix would stop there and return
    // 3 words from "罐车" on, where 19 from "煤炭" on are expected.
    struct Case {
        bool goods;
        std::string_view category;
        std::size_t count;
        std::string_view first;
        std::string_view last;
    } const cases[] = {
        {false, "其它", 19, "长", "北"},  // not the row "其它车型"
        {true, "其它", 19, "煤炭", "收割机"},   {true, "其它车型", 3, "罐车", "底盘车"},
        {false, "货物小类", 3, "其它", "水果"}, {false, "车辆类型", 25, "挖掘机", "其它车型"},
        {true, "原料", 13, "铁", "白灰"},
    };
    const CKeyWordList words;
    for (const Case& c : cases) {
        Strings out;
        if (c.goods) {
            words.get_goods(c.category, out, true);
        } else {
            words.get_phrases(c.category, out, true);
        }
        // The count is asserted because front() and back() must not be called on an empty vector.
        ASSERT_EQ(out.size(), c.count) << c.category;
        EXPECT_EQ(out.front(), c.first) << c.category;
        EXPECT_EQ(out.back(), c.last) << c.category;
    }
}

TEST(CKeyWordList, ClearingAndUnknownOrEmptyCategories) {
    const CKeyWordList words;
    Strings out;
    words.get_goods("包装", out, false);
    words.get_goods("包装", out, false);  // without clearing the words pile up
    EXPECT_EQ(out, (Strings{"袋装", "桶装", "箱装", "袋装", "桶装", "箱装"}));
    words.get_goods("包装", out, true);
    EXPECT_EQ(out, (Strings{"袋装", "桶装", "箱装"}));

    words.get_goods("", out, true);  // an empty category does nothing, clearing included
    EXPECT_EQ(out.size(), 3u);
    words.get_phrases("", out, true);
    EXPECT_EQ(out.size(), 3u);

    words.get_goods("常用短语", out, false);  // a phrase category is not in the goods list
    EXPECT_EQ(out.size(), 3u);
    // Unlike an empty category, an unknown one still clears the vector when asked to, so the three
    // goods words disappear.
    words.get_phrases("无此类", out, true);
    EXPECT_TRUE(out.empty());
}

TEST(CKeyWordList, AddedRowsComeAfterTheBuiltInOnes) {
    CKeyWordList words;
    // The row is built in the stored format, "地方特色关键字|苹果$梨$桃$", and its category is the one the
    // lookup below asks for.
    words.add_row(CKeyWordList::local_keyword_row("苹果,梨;桃"));
    words.add_row("其它|不会被找到$");
    Strings out;
    words.get_phrases(CKeyWordList::kLocalKeywordCategory, out, true);
    EXPECT_EQ(out, (Strings{"苹果", "梨", "桃"}));
    words.get_phrases("其它", out, true);  // the built-in row of the same category wins
    EXPECT_EQ(out.front(), "长");

    const CKeyWordList fresh;  // rows belong to the object they were added to
    fresh.get_phrases(CKeyWordList::kLocalKeywordCategory, out, true);
    EXPECT_TRUE(out.empty());
    // A copy takes the added rows with it, so all three local words are found there too.
    const CKeyWordList copy = words;
    copy.get_phrases(CKeyWordList::kLocalKeywordCategory, out, true);
    EXPECT_EQ(out.size(), 3u);
}

// Both "," and ";" turn into "$", and a "$" is added at the end if the text lacks one. Empty text
// gets none, since "地方特色关键字|$" would hold one empty word. In "a,,b" the empty piece between the
// separators is kept.
TEST(CKeyWordList, LocalKeywordRow) {
    struct Case {
        std::string_view local_keyword;
        std::string_view row;
    } const cases[] = {
        {"苹果,梨;桃", "地方特色关键字|苹果$梨$桃$"},
        {"苹果$梨$", "地方特色关键字|苹果$梨$"},  // already ends with "$": no second one
        {"", "地方特色关键字|"},
        {"苹果", "地方特色关键字|苹果$"},
        {"苹果,", "地方特色关键字|苹果$"},  // the trailing "," became the final "$"
        {"a,,b", "地方特色关键字|a$$b$"},
        {"a，b", "地方特色关键字|a，b$"},        // a full-width comma is no separator
        {" a ; b ", "地方特色关键字| a $ b $"},  // blanks stay
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CKeyWordList::local_keyword_row(c.local_keyword), c.row) << c.local_keyword;
    }
}

TEST(CKeyWordList, PublishWindowLists) {
    struct Case {
        std::string_view control;
        std::size_t count;
        std::string_view first;
        std::string_view last;
    } const cases[] = {
        {"priceunit", 16, "元/车", "价好说"},
        {"cartypelist", 18, "挂车", "水泥罐车"},
        {"carlonglist", 20, "4.2米", "17.5米"},
        {"goodslist", 28, "整车", "工矿配件"},
    };
    for (const Case& c : cases) {
        const Strings entries = CKeyWordList::split_list(CKeyWordList::publish_list(c.control));
        ASSERT_EQ(entries.size(), c.count) << c.control;
        EXPECT_EQ(entries.front(), c.first) << c.control;
        EXPECT_EQ(entries.back(), c.last) << c.control;

        // The drop-down list is the same list with a single blank entry in front: 16 price units
        // make 17 entries, and from the second on they equal the split list.
        const Strings shown =
            CKeyWordList::drop_down_entries(CKeyWordList::publish_list(c.control));
        ASSERT_EQ(shown.size(), c.count + 1) << c.control;
        EXPECT_EQ(shown.front(), " ") << c.control;
        EXPECT_EQ(Strings(shown.begin() + 1, shown.end()), entries) << c.control;
    }
    // A control name without a list gives empty text, which split_list turns into no entries.
    EXPECT_EQ(CKeyWordList::publish_list("keywordcmb"), "");
    EXPECT_EQ(CKeyWordList::split_list(keyword_data::kCarLengths),
              (Strings{"4.2米", "5.2米",  "5.8米",  "6.2米", "6.6米", "6.8米", "7.2米",
                       "7.6米", "7.8米",  "8.2米",  "8.6米", "8.8米", "9.2米", "9.6米",
                       "9.8米", "11.5米", "12.5米", "13米",  "16米",  "17.5米"}));
}

// Here ";" separates entries where "$" in a row ends them, so two separators make three entries:
// ";a;" gives "", "a" and "". Empty text is the exception and gives no entry at all. Blanks around
// an entry belong to it.
TEST(CKeyWordList, SplitList) {
    struct Case {
        std::string_view text;
        Strings entries;
    } const cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a;b", {"a", "b"}},
        {"a;;b", {"a", "", "b"}},
        {";a;", {"", "a", ""}},
        {" a ;b", {" a ", "b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(CKeyWordList::split_list(c.text), c.entries) << c.text;
}

}  // namespace
}  // namespace kemo
