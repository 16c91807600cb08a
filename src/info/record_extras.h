#pragma once
// The two JSON fields of a notice: "Ico", the service icons of the row, and "Ext", the
// extra attributes, and the classification of a notice by where it was created.
//
// Comments are allowed in both; a text that is empty, does not parse completely, or
// nests deeper than a notice ever does counts as absent. Values of an unexpected JSON
// type are ignored rather than converted.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kemo {

struct InformationRecord;

// Number of pictures in the strip "service_logo.png".
inline constexpr int kServiceLogoParts = 6;

// Icons shown for one notice, at most. A row offers 8 link slots, so 8 icons can all be
// links; beyond that a notice could only make its row (and detail text) longer and dearer
// to lay out, whatever the server sends. Further icons are dropped.
inline constexpr std::size_t kMaxServiceIcons = 8;

struct ServiceIcon {
    int ico = 0;                      // picture index in the strip
    std::optional<std::string> link;  // target opened on a click

    bool operator==(const ServiceIcon&) const = default;
};

struct ServiceIcons {
    bool is_array = false;  // "Ico" parsed as a JSON array (possibly empty)
    std::size_t size = 0;   // its element count
    // The elements shown, in order: objects whose "ico" is an integer below 6 (a
    // negative value is kept: the mark-up shows an out-of-range part as part 0), the
    // first kMaxServiceIcons of them. A "link" that is not a string counts as absent.
    std::vector<ServiceIcon> icons;
};

ServiceIcons read_service_icons(std::string_view ico_json);

struct ExtAttributes {
    bool parsed = false;           // "Ext" parsed as a JSON object
    bool has_create_city = false;  // it has a "CreateCity" that is not null
    // The text of "CreateCity" when it is a string (a number or boolean reads as its JSON
    // text); an array or object has no text and equals no city.
    std::optional<std::string> create_city;
    std::optional<std::int64_t> mid;  // "Mid" when it is an integer
};

ExtAttributes read_ext(std::string_view ext_json);

// Both fields read once. They do not change after a record is filled, so a row reads them
// once and composes every paint from them (a row whose record gets a new "Ext" or "Ico"
// reads them again).
struct RecordExtras {
    ExtAttributes ext;
    ServiceIcons icons;
};

RecordExtras read_record_extras(const InformationRecord& record);

enum class InfoClass { Local, OtherPlace, Networked };

// Local when "CreateCity" equals `reference_city` byte for byte, OtherPlace when it
// differs, Networked when "Ext" is absent or has no "CreateCity".
InfoClass classify(const InformationRecord& record, std::string_view reference_city);
InfoClass classify(const ExtAttributes& ext, std::string_view reference_city);

// "【本地信息】", "【外地信息】" or "【联网信息】".
std::string_view class_label(InfoClass info_class);

}  // namespace kemo
