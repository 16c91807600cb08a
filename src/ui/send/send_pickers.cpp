/*
 * Fills linked province, city and town boxes and keeps them in step through Qt signals. wire()
 * sets up one group: it fills the province box, connects the boxes and, for kinds that start with
 * a choice, selects the first entry. That selection runs the whole chain: the province change
 * calls fill_cities(), whose new city selection calls fill_towns(). The connected lambdas hold a
 * plain pointer to the SendPickers object, so it must stay alive and in place as long as the boxes
 * can signal.
 */
#include "ui/send/send_pickers.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "ui/framework/skin_loader.h"

namespace kemo {
namespace {

const QString kLiaoning = QStringLiteral("辽宁");
const QString kHaicheng = QStringLiteral("海城");
const QString kXiuyan = QStringLiteral("岫岩");

// The text is split at single blanks, once, on first use. Each literal but the last ends in a
// blank; without it 接文镇 and 析木镇, on either side of a line break, would join into one entry.
const QStringList& haicheng_towns() {
    static const QStringList towns = QStringLiteral(
                                         "海州街道 兴海街道 响堂街道 东四街道 孤山镇 岔沟镇 接文镇 "
                                         "析木镇 马风镇 牌楼镇 英落镇 八里镇 毛祁镇 王石镇 南台镇 "
                                         "西柳镇 感王镇 中小镇 牛庄镇 腾鳌镇 耿庄镇 西四镇 高坨镇 "
                                         "望台镇 温香镇")
                                         .split(QLatin1Char(' '));
    return towns;
}

const QStringList& xiuyan_towns() {
    static const QStringList towns = QStringLiteral(
                                         "阜昌街道 三家子镇 黄花甸镇 大营子镇 苏子沟镇 偏岭镇 "
                                         "哈达碑镇 新甸镇 洋河镇 杨家堡镇 汤沟镇 石灰窑镇 前营子镇 "
                                         "龙潭镇 牧牛镇 药山镇 大房身镇 朝阳镇 红旗营子乡 岭沟乡 "
                                         "哨子河乡")
                                         .split(QLatin1Char(' '));
    return towns;
}

QStringList to_list(const std::vector<std::string>& names) {
    QStringList out;
    out.reserve(static_cast<qsizetype>(names.size()));
    for (const auto& n : names) out << QString::fromStdString(n);
    return out;
}

}  // namespace

SendPickers::SendPickers(QWidget* root, std::string current_city)
    : root_(root), current_city_(std::move(current_city)) {}

// The current city's province is put first and skipped in the loop, so it appears once. If no
// province is found for the city, the catalogue order stands unchanged.
QStringList SendPickers::provinces() const {
    std::vector<std::string> all;
    catalogue_.get_provinces(all);
    const std::string own(catalogue_.find_province(current_city_));
    QStringList out;
    if (!own.empty()) out << QString::fromStdString(own);
    for (const auto& p : all) {
        if (p != own) out << QString::fromStdString(p);
    }
    return out;
}

// The current city moves to the front only if the catalogue lists it in this province; a current
// city from elsewhere is never added.
QStringList SendPickers::cities_of(const QString& province, bool with_extra_towns) const {
    std::vector<std::string> all;
    catalogue_.get_cities(province.toStdString(), all);
    QStringList out;
    const bool has_current =
        !current_city_.empty() && std::find(all.begin(), all.end(), current_city_) != all.end();
    if (has_current) out << QString::fromStdString(current_city_);
    for (const auto& c : all) {
        if (!(has_current && c == current_city_)) out << QString::fromStdString(c);
    }
    // towns_of() must know these two names, because choosing one of them in a start or arrival box
    // asks it for their towns.
    if (with_extra_towns && province == kLiaoning) out << kHaicheng << kXiuyan;
    return out;
}

QStringList SendPickers::towns_of(const QString& city) const {
    if (city == kHaicheng) return haicheng_towns();
    if (city == kXiuyan) return xiuyan_towns();
    std::vector<std::string> towns;
    catalogue_.get_towns(city.toStdString(), towns);
    return to_list(towns);
}

// Clearing a filled city box sets its index to -1, which signals and empties the town box as well.
// A province box without a selection therefore leaves both dependent boxes empty.
void SendPickers::fill_cities(QComboBox* province, QComboBox* city, Kind kind) const {
    if (province == nullptr || city == nullptr) return;
    // Filling selects the first city, which fills the town box in turn.
    city->clear();
    const QString chosen = province->currentText();
    if (province->currentIndex() < 0) return;
    // The marker entry is no province of the catalogue, so it is repeated as the single city
    // instead of being looked up.
    if (kind == Kind::SendTo && chosen == kSameAsStart) {
        city->addItem(kSameAsStart);
    } else {
        // The two extra towns go to start, arrival and word picker boxes only: 辽宁 ends with 海城 and
        // 岫岩 there, but not in a send-to box.
        city->addItems(cities_of(chosen, kind != Kind::SendTo && kind != Kind::OwnSendTo));
    }
    city->setCurrentIndex(city->count() > 0 ? 0 : -1);
}

void SendPickers::fill_towns(QComboBox* city, QComboBox* town, Kind kind) const {
    if (city == nullptr || town == nullptr) return;
    town->clear();
    if (city->currentIndex() < 0) return;
    // With 无 at index 0 a newly filled box starts on "no town" and the first real town is at index
    // 1. The word picker has its first real town at index 0, or no selection if there are no
    // towns.
    if (kind != Kind::WordPicker) town->addItem(kNoTown);
    town->addItems(towns_of(city->currentText()));
    town->setCurrentIndex(town->count() > 0 ? 0 : -1);
}

void SendPickers::wire(const QString& province_name, const QString& city_name,
                       const QString& town_name, Kind kind) {
    auto* province = find_control<QComboBox>(root_, province_name);
    auto* city = find_control<QComboBox>(root_, city_name);
    auto* town = town_name.isEmpty() ? nullptr : find_control<QComboBox>(root_, town_name);
    if (province == nullptr) return;
    {
        // Adding to an empty combo box selects entry 0 by itself; the blocker keeps these interim
        // changes from any listener.
        const QSignalBlocker quiet(province);
        province->clear();
        if (kind == Kind::SendTo) province->addItem(kSameAsStart);
        province->addItems(provinces());
        // Back to -1, so that selecting entry 0 below is a real change. Qt signals
        // currentIndexChanged only when the index differs, and without the signal the city box
        // would stay empty.
        province->setCurrentIndex(-1);
    }
    QObject::connect(province, &QComboBox::currentIndexChanged, province,
                     [this, province, city, kind] { fill_cities(province, city, kind); });
    if (city != nullptr && town != nullptr) {
        QObject::connect(city, &QComboBox::currentIndexChanged, city,
                         [this, city, town, kind] { fill_towns(city, town, kind); });
    }
    // Arrival boxes wait for the publisher's choice; the others start on their first entry.
    if (kind == Kind::SendTo || kind == Kind::OwnSendTo || kind == Kind::Start) {
        province->setCurrentIndex(0);
    }
    // findText() also reaches a current city that is not the first entry, such as 海城 at the end of
    // the list. If it is not found, the first city stays selected.
    if (kind == Kind::Start && city != nullptr) {
        const int at = city->findText(QString::fromStdString(current_city_));
        if (at >= 0) city->setCurrentIndex(at);
    }
}

void SendPickers::fill_send_dialog() {
    for (int n = 1; n <= 3; ++n) {
        const QString s = QString::number(n);
        wire(QStringLiteral("sendto_prov") + s, QStringLiteral("sendto_city") + s, QString(),
             Kind::SendTo);
        wire(QStringLiteral("from_prov") + s, QStringLiteral("from_city") + s,
             QStringLiteral("from_town") + s, Kind::Start);
    }
    // Both kinds used here leave the province unselected, so city and town boxes stay empty until
    // the user picks a province.
    for (int n = 1; n <= 4; ++n) {
        const QString s = QString::number(n);
        wire(QStringLiteral("to_prov") + s, QStringLiteral("to_city") + s,
             QStringLiteral("to_town") + s, n == 2 ? Kind::WordPicker : Kind::Arrival);
    }
}

// The empty town name tells wire() that there is no town box. Since province and city lists both
// put the current one first, the window starts on the current city if the catalogue has it.
void SendPickers::fill_single_box() {
    wire(QStringLiteral("sendto_prov"), QStringLiteral("sendto_city"), QString(), Kind::OwnSendTo);
}

}  // namespace kemo
