#include "ui/send/quick_compose.h"

namespace kemo {
namespace {

// A town that stands for "no town".
std::string town(const std::string& t) { return t == "无" ? std::string() : t; }

// A list entry that was picked: not the blank first entry.
std::string picked(const std::string& entry) { return entry == " " ? std::string() : entry; }

std::string route_text(const QuickRoute& r) {
    std::string out;
    if (!r.from_city.empty()) out += r.from_city + town(r.from_town);
    if (!r.to_city.empty()) out += "->" + r.to_city + town(r.to_town) + ",";
    return out;
}

// What is had or sought: the goods (or just "货") with their quantity.
std::string goods_part(const std::string& goods, const std::string& count,
                       const std::string& unit) {
    const std::string quantity = count.empty() ? std::string() : count + unit;
    return goods.empty() ? quantity + "货" : goods + quantity;
}

// The trucks: how many, how long, and the kind (or just "车").
std::string truck_part(const std::string& count, const std::string& length,
                       const std::string& type) {
    std::string out;
    if (!count.empty()) out += count + "辆";
    out += length;
    out += type.empty() ? std::string("车") : type;
    return out;
}

std::string have_and_seek(int type, const std::string& goods, const std::string& trucks) {
    return "有" + (type == notice_type::kCargo ? goods + ",求" + trucks : trucks + ",求" + goods);
}

}  // namespace

std::string compose_quick_notice(const QuickComposeForm& f) {
    std::string out = route_text(f.route);
    out += have_and_seek(
        f.type, goods_part(f.goods, f.goods_count, f.goods_unit),
        truck_part(f.truck_count, f.truck_length.empty() ? std::string() : f.truck_length + "米",
                   f.truck_type));
    if (f.freight.empty()) {
        if (!f.freight_text.empty()) out += "," + f.freight_text;
    } else {
        out += "," + f.freight + "元/" + f.freight_unit;
    }
    return out;
}

std::string compose_list_notice(const ListComposeForm& f) {
    std::string out = route_text(f.route);
    out += have_and_seek(f.type, goods_part(picked(f.goods), f.goods_count, f.goods_unit),
                         truck_part(f.truck_count, picked(f.truck_length), picked(f.truck_type)));
    const std::string unit = picked(f.price_unit);
    if (!f.price.empty() || !unit.empty()) out += "," + f.price + unit;
    return out;
}

std::string append_notice(const std::string& existing, const std::string& notice) {
    return existing.empty() ? notice : existing + ";" + notice;
}

}  // namespace kemo
