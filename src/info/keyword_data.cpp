// The built-in word lists offered when composing a notice or an advanced search, and the
// fixed entries of the publish window's drop-down lists. Constant data, read in place.

#include "info/keyword_data.h"

#include <span>

namespace kemo::keyword_data {

// clang-format off
// Phrases, characters and terms for composing a notice. Several words here are category
// names of the goods list (其它, 蔬菜, 水果, 食物食品类, 牲畜, 原料, 其它车型).
constexpr std::array<std::string_view, kPhraseRowCount> kPhraseRows = {
    "常用短语|今定明装$谁时装货$今晚装货v 明早装货$明晚装货$货在货站$铁路运输$航空运输$自带棉被$"
        "拼车走$往返货$天天发车$三不超$市内装$随车装$货在市内装$袋装货$货到自提$车已定好，$马上装车，$"
        "不占空间，$请打手机，$更正信息$在一个厂装，$货在本站，$货主在本站等，$货主跟车，$货主管饭，$"
        "两货可一起走，$今天定车，明早装货，$晚上也可以装，$求多部后八轮或半挂，$求大小车，$"
        "货已定，请勿打扰。$装车付一半运费，货到付清。$货到就卸，不压车！$",
    "常用字|不$占$用$空$可$以$上$走$剩$或$是$跟$来$拉$装$的$每$在$带$也$各$等$和$超$",
    "常用词|时间$包装$货源$货主$配货$短途$长途$本地$本站$长期$回程$专线$定车$以上$以下$以内$左右$"
        "方向$附近$最好$吨位$直径$",
    "单位|台$部$方$件$张$箱$立方$公斤$公里$",
    "其它|长$宽$高$前$后$左$右$上$下$大$小$多$少$单$双$东$西$南$北$",
    "货物大类|整车$零担$重货$抛货$泡货$普货$",
    "货物中类|农产品$石材$原料$配件$矿产$设备$仪器$电器$家俱$建材$钢材$木材$铸件$药材$医药$"
        "食物食品类$牲畜$牧产品$渔产品$化工$化肥农药$轻工产品$危险品$石油及制品$",
    "货物小类|其它$蔬菜$水果$",
    "车辆长度|9.6米前4后8$9.6米双桥$9.6米单桥$4米$4.2米$4.3米$4.5米$4.8米$5米$5.8米$6米$6.2米$"
        "6.8米$7米$7.2米$7.4米$7.6米$7.8米$8米$8.7米$8.8米$9米$9.6米$12.5米$13米$17.5米$",
    "车辆类型|挖掘机$钩机$挂车$半挂车$单桥车$双桥车$高栏车$五轮车$后八轮车$前四后八车$二拖三车$"
        "二拖四车$平板车$保温车$冷藏车$自卸车$封闭车$半封闭车$棉被车$集装箱车$斯太尔车$大货车$小货车$"
        "高底板$其它车型$",
    "运费|价格高$价高急走$价格面议$价格好商量$全价$",
    "常用短语2|车型不限$吨位不限$可车装，三不超$运价面议$超宽设备$价钱好商量$价高急走$要半挂$"
        "求零担$装车付款$",
};

// Goods and vehicle words by category.
constexpr std::array<std::string_view, kGoodsRowCount> kGoodsRows = {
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

// The entries of the publish window's "priceunit" list, separated by ";".
constexpr std::string_view kPriceUnits =
    "元/车;元/吨;公斤;公里;元/方;元/总价;元/公斤;价高急走;运价高;价特高;价钱好商;全价;运价面议;"
    "给钱就走;价钱好说;价好说";

// The entries of the publish window's "cartypelist" list, separated by ";".
constexpr std::string_view kCarTypes =
    "挂车;半挂车;低栏车;高栏车;平板车;拖板车;高低板;冷藏车;保温车;棉被车;集装箱;单桥车;双桥车;"
    "普通车;翻斗车;前四后四;前四后八;水泥罐车";

// The entries of the publish window's "carlonglist" list, separated by ";".
constexpr std::string_view kCarLengths =
    "4.2米;5.2米;5.8米;6.2米;6.6米;6.8米;7.2米;7.6米;7.8米;8.2米;8.6米;8.8米;9.2米;9.6米;9.8米;"
    "11.5米;12.5米;13米;16米;17.5米";

// The entries of the publish window's "goodslist" list, separated by ";".
constexpr std::string_view kGoodsTypes =
    "整车;零担;重货;抛货;轻货;漂货;普货;危货;化工;设备;蔬菜;水果;建材;木材;食品;粮食;冻品;矿石;"
    "铁粉;煤泥;煤炭;药品;家具;小货;钩机;大件设备;农副产品;工矿配件";

// clang-format on

namespace {

constexpr bool rows_well_formed(std::span<const std::string_view> rows) {
    for (std::string_view row : rows) {
        if (row.find('|') == std::string_view::npos || row.back() != '$') return false;
    }
    return true;
}

static_assert(rows_well_formed(kPhraseRows));
static_assert(rows_well_formed(kGoodsRows));

}  // namespace

}  // namespace kemo::keyword_data
