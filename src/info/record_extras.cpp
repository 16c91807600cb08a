/*
 * Turns the JSON texts of a record into plain structs and classifies the record by its creation
 * city. Both readers begin with a default result and return it unchanged when the text does not
 * parse or has the wrong outer type, so callers see defaults rather than an error. Classification
 * works on the struct from read_ext, so a caller that keeps it need not parse again.
 */
#include "info/record_extras.h"

#include <memory>

#include "info/information_record.h"
#include "text/json_document.h"

namespace kemo {

ServiceIcons read_service_icons(std::string_view ico_json) {
    ServiceIcons result;
    const auto root = parse_json_document(ico_json);
    if (!root || !root->isArray()) return result;
    result.is_array = true;
    result.size = root->size();
    for (const Json::Value& element : *root) {
        // The limit counts accepted icons, so skipped elements do not use up a place.
        if (result.icons.size() == kMaxServiceIcons) break;
        if (!element.isObject()) continue;
        const Json::Value& ico = element["ico"];
        // isInt goes first because asInt throws on a string or a number outside the int range.
        if (!ico.isInt() || ico.asInt() >= kServiceLogoParts) continue;
        ServiceIcon icon;
        icon.ico = ico.asInt();
        const Json::Value& link = element["link"];
        if (link.isString()) icon.link = link.asString();
        result.icons.push_back(std::move(icon));
    }
    return result;
}

ExtAttributes read_ext(std::string_view ext_json) {
    ExtAttributes result;
    const auto root = parse_json_document(ext_json);
    if (!root || !root->isObject()) return result;
    result.parsed = true;
    const Json::Value& city = (*root)["CreateCity"];
    // A missing member of a const object reads as null, so absent and explicit null are treated
    // alike.
    result.has_create_city = !city.isNull();
    if (city.isString() || city.isNumeric() || city.isBool()) result.create_city = city.asString();
    const Json::Value& mid = (*root)["Mid"];
    if (mid.isInt64()) result.mid = mid.asInt64();
    return result;
}

RecordExtras read_record_extras(const InformationRecord& record) {
    return {read_ext(record.Ext), read_service_icons(record.Ico)};
}

InfoClass classify(const InformationRecord& record, std::string_view reference_city) {
    return classify(read_ext(record.Ext), reference_city);
}

InfoClass classify(const ExtAttributes& ext, std::string_view reference_city) {
    if (!ext.has_create_city) return InfoClass::Networked;
    // An array or object leaves create_city empty and therefore gives OtherPlace, not Networked.
    return ext.create_city && *ext.create_city == reference_city ? InfoClass::Local
                                                                 : InfoClass::OtherPlace;
}

std::string_view class_label(InfoClass info_class) {
    switch (info_class) {
        case InfoClass::Local:
            return "【本地信息】";
        case InfoClass::OtherPlace:
            return "【外地信息】";
        case InfoClass::Networked:
            break;
    }
    return "【联网信息】";
}

}  // namespace kemo
