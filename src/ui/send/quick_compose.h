#pragma once
// The two quick-compose forms of the publishing window build a whole notice from pickers:
// where from and to, what the publisher has and what it seeks (goods and trucks, swapped
// by the notice type) and the freight. These are the rules alone, over plain values, so
// they can be checked without a window.
//
// The result reads like "杭州->上海,有零担5吨,求1辆6.8米车,价格面议".

#include <string>

#include "clientcomm/sotp_vocabulary.h"

namespace kemo {

// The route of either form. A town "无" (or empty) counts as none.
struct QuickRoute {
    std::string from_city, from_town;
    std::string to_city, to_town;
};

// The page-1 form: drop-downs and edits.
struct QuickComposeForm {
    QuickRoute route;
    int type = notice_type::kCargo;  // cargo: "有" goods, "求" trucks; trucks: the reverse
    std::string goods, goods_count, goods_unit;         // "have_goods", "goodsnum", "haveunit"
    std::string truck_count, truck_length, truck_type;  // "carsedt", "carlongedt", "cartypecmb"
    std::string freight, freight_text, freight_unit;    // "costedt", "costdescribe", "costunit"
};

// The page-3 form: the picked entries of the lists (the blank entry, " ", or empty means
// nothing picked) and the edits. The lengths already end in "米".
struct ListComposeForm {
    QuickRoute route;
    int type = notice_type::kCargo;
    std::string goods, goods_count, goods_unit;  // "goodslist", "goodsnumcmb", "goodsunitcmb"
    std::string truck_count, truck_length, truck_type;  // "carnumcmb", "carlonglist", "cartypelist"
    std::string price, price_unit;                      // "pricecmb", "priceunit"
};

// The notice of the page-1 form.
std::string compose_quick_notice(const QuickComposeForm& form);
// The notice of the page-3 form.
std::string compose_list_notice(const ListComposeForm& form);

// What the compose box holds after a quick compose: the new notice, after the old text
// and ";" when there was any.
std::string append_notice(const std::string& existing, const std::string& notice);

}  // namespace kemo
