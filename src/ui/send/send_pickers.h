#pragma once
// The province, city and town boxes of the publishing windows. Every province box offers
// the province of the current city first; a province fills its city box (the current
// city first) and a city of a start or arrival box fills its town box, so that a window
// opens publishing from the current city to the same city. 海城 and 岫岩, towns of 鞍山 in
// the catalogue, are also offered as cities of 辽宁 in the start and arrival boxes, with
// town lists of their own.

#include <QString>
#include <QStringList>
#include <string>

#include "info/city_list.h"

class QComboBox;
class QWidget;

namespace kemo {

// The send-to entry meaning "to the start city".
inline const QString kSameAsStart = QStringLiteral("与出发城市相同");
// The town entry meaning "no town".
inline const QString kNoTown = QStringLiteral("无");

class SendPickers {
  public:
    // The boxes are found below `root` by name; `current_city` is the session's city.
    SendPickers(QWidget* root, std::string current_city);

    // The publishing window's boxes: "sendto_prov"1-3 with their city boxes, "from_prov"1-3
    // with city and town boxes, and the arrival boxes "to_prov"1-4 (which select nothing
    // at start; "to_town2" has no "无").
    void fill_send_dialog();
    // The single-box window's "sendto_prov"/"sendto_city".
    void fill_single_box();

    // The towns offered for `city` (the built-in lists for 海城 and 岫岩).
    QStringList towns_of(const QString& city) const;
    // The cities offered for `province`, the current city first.
    QStringList cities_of(const QString& province, bool with_extra_towns) const;
    // The province boxes' entries: the current city's province first.
    QStringList provinces() const;

  private:
    // SendTo offers "与出发城市相同" first; OwnSendTo (the single-box window) does not.
    enum class Kind { SendTo, OwnSendTo, Start, Arrival, WordPicker };
    // Fills `province` and connects it to its city and town boxes.
    void wire(const QString& province, const QString& city, const QString& town, Kind kind);
    void fill_cities(QComboBox* province, QComboBox* city, Kind kind) const;
    void fill_towns(QComboBox* city, QComboBox* town, Kind kind) const;

    QWidget* root_;
    std::string current_city_;
    CCityList catalogue_;
};

}  // namespace kemo
