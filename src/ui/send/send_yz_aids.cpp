/*
 * Turns button clicks into text in the compose box and fills the tile panel with sets of words.
 * wire_buttons() connects the layout's buttons once; a category button then calls show_tiles(),
 * which replaces the panel's tiles. A tile's object name decides what its click does beyond
 * writing its caption: tile_clicked() keeps the caption in province_ or city_ for those tiles. The
 * city and town buttons read these fields when pressed, so their sets follow the latest choice.
 */
#include "ui/send/send_yz_aids.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <vector>

#include "clientcomm/i_client.h"
#include "info/city_list.h"
#include "info/keyword_list.h"
#include "ui/framework/skin_loader.h"
#include "ui/send/compose_box_edit.h"
#include "ui/send/compose_box_menu.h"
#include "ui/send/send_pickers.h"
#include "ui/send/send_yz_dialog.h"
#include "ui/window_context.h"

namespace kemo {
namespace {

// The words of the word panels, ";" between them.
constexpr std::string_view kCommonWords =
    "货源;货主;配货;短途;长途;本地;本站;长期;回程;专线;定车;以上;以下;以内;左右;方向;附近;最好;"
    "吨位";
// Each literal but the last must end in ";", or the entries on both sides of the line break would
// merge. The full-width comma in 货已定，请勿打扰 belongs to the phrase.
constexpr std::string_view kCommonPhrases =
    "价高急发;有车速联系;有货请联系;随车装;车已定好;马上装车;不占空间;请打手机;更正信息;"
    "在一个厂装;两地装货;两地卸货;货在本站;货主在本站等;货主跟车;货主管饭;两货可一起走;今天定车;"
    "明早装货;晚上也可以装;需多部后八轮或半挂;需大小车;货已定，请勿打扰;装车付一半运费;现金结算;"
    "回单结算;不要回单";
constexpr std::string_view kTrucksAndTimes =
    "单桥;双桥;半挂;挂车;高栏;半封闭车;前四后八;厢车;封闭车;后八轮车;三桥车;罐车;平板车;保温车;"
    "自卸车;棉被车;集装箱车;斯太尔;大蓬车;大货车;小货车;大型平板车;前四后四;前六后八;高低板车;"
    "早上;上午;中午;下午;晚上;今天;明早;每天;袋装;桶装;箱装";
constexpr std::string_view kUnits =
    "台;部;方;件;张;箱;吨;立方;公斤;公里;米;长;宽;高;前;后;左;右;上;下;大;小;多;少;单;双;东;西;"
    "南;北";

const QString kProvinceTile = QStringLiteral("addprovbtn");
const QString kCityTile = QStringLiteral("addcitybtn");
const QString kWordTile = QStringLiteral("addkeybtn");

QStringList words_of(std::string_view text) {
    QStringList out;
    for (const std::string& w : CKeyWordList::split_list(text)) out << QString::fromStdString(w);
    return out;
}

}  // namespace

// The dialog must have loaded its layout before this runs, since root_ is taken once here. Without
// a layout nothing is connected and buttons() stays empty; without a panel show_tiles() does
// nothing.
SendYZAids::SendYZAids(SendYZDialog& dialog)
    : QObject(&dialog), dialog_(dialog), root_(dialog.root()) {
    setObjectName(QStringLiteral("SendYZAids"));
    if (root_ == nullptr) return;
    panel_ = find_control(root_, QStringLiteral("tile_panel"));
    wire_buttons();
    if (QPlainTextEdit* box = dialog_.compose_box())
        new ComposeBoxMenu(box, dialog_.context().client.get_reference_city());
}

void SendYZAids::wire_buttons() {
    buttons_ << kWordTile;
    // Several layout buttons share this name, hence findChildren. Word tiles get the same name
    // later but are connected in show_tiles(); running this search again with tiles present would
    // connect them twice and write their word twice.
    for (QAbstractButton* b : root_->findChildren<QAbstractButton*>(kWordTile))
        connect(b, &QAbstractButton::clicked, this, [this, b] { word(b->text()); });
    // The name is recorded even if the layout lacks the button, so buttons() gives the same names
    // for any loaded layout.
    auto on = [this](const char* name, auto action) {
        buttons_ << QString::fromLatin1(name);
        if (auto* b = find_control<QAbstractButton>(root_, QString::fromLatin1(name)))
            connect(b, &QAbstractButton::clicked, this, action);
    };
    on("prov_btn", [this] { show_tiles(dialog_.pickers().provinces(), kProvinceTile, 10); });
    on("city_btn", [this] {
        // The current city first, then the whole chosen province as the catalogue lists it,
        // so the current city may be offered twice.
        QStringList cities;
        const std::string current = dialog_.context().client.current_city();
        if (!current.empty()) cities << QString::fromStdString(current);
        std::vector<std::string> all;
        CCityList().get_cities(province_.toStdString(), all);
        for (const std::string& c : all) cities << QString::fromStdString(c);
        show_tiles(cities, kCityTile, 8);
    });
    // Town tiles are plain word tiles: a click writes the town and leaves the chosen province and
    // city alone.
    on("town_btn", [this] { show_tiles(dialog_.pickers().towns_of(city_), kWordTile, 5); });
    on("comm_wordbtn", [this] { show_tiles(words_of(kCommonWords), kWordTile, 10); });
    on("comm_phrasebtn", [this] { show_tiles(words_of(kCommonPhrases), kWordTile, 5); });
    on("car_time_btn", [this] { show_tiles(words_of(kTrucksAndTimes), kWordTile, 8); });
    on("unit_btn", [this] { show_tiles(words_of(kUnits), kWordTile, 15); });
}

// The backspace key is recognised by its exact caption; with any other caption the button would
// write that text.
void SendYZAids::word(const QString& caption) {
    if (caption == QStringLiteral("<-退格")) {
        delete_back(dialog_.compose_box());
    } else {
        insert_into(dialog_.compose_box(), caption);
    }
}

// Items come in the order they were added, which is the order of the words. Old tiles awaiting
// deletion are not among them, as show_tiles() has already taken them out of the grid.
QList<QAbstractButton*> SendYZAids::tiles() const {
    QList<QAbstractButton*> out;
    auto* grid = panel_ != nullptr ? qobject_cast<QGridLayout*>(panel_->layout()) : nullptr;
    if (grid == nullptr) return out;
    for (int i = 0; i < grid->count(); ++i) {
        if (auto* b = qobject_cast<QAbstractButton*>(grid->itemAt(i)->widget())) out << b;
    }
    return out;
}

// `columns` must be above zero, as it divides the index. Tiles fill row by row: with 10 columns,
// word 12 (counted from 0) lands in row 1, column 2.
void SendYZAids::show_tiles(const QStringList& words, const QString& tile_name, int columns) {
    auto* grid = panel_ != nullptr ? qobject_cast<QGridLayout*>(panel_->layout()) : nullptr;
    if (grid == nullptr) return;
    // The old tiles go at once: a tile clicked a moment ago may be the one that asked for
    // the new set, so it is deleted later, not under its own click.
    while (QLayoutItem* item = grid->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // takeAt() passes ownership of the layout item to the caller, and deleting the item does
        // not delete its widget.
        delete item;
    }
    for (int i = 0; i < words.size(); ++i) {
        auto* tile = qobject_cast<QAbstractButton*>(
            load_layout(QStringLiteral("tile_panel_item.xml"), panel_));
        if (tile == nullptr) return;
        tile->setObjectName(tile_name);
        tile->setText(words[i]);
        // Without focus of its own, a clicked tile leaves the keyboard focus in the compose box
        // and the user can type on.
        tile->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(tile, i / columns, i % columns, Qt::AlignLeft);
        connect(tile, &QAbstractButton::clicked, this, [this, tile] { tile_clicked(tile); });
    }
    // Leftover columns take the spare width, so the tiles keep their own widths.
    for (int c = 0; c < grid->columnCount(); ++c) grid->setColumnStretch(c, 0);
    // The reset above matters when the width changes: a 5-column set puts the stretch on column 5,
    // which holds tiles once a 10-column set follows.
    grid->setColumnStretch(columns, 1);
}

// The caption is both the text written and the value remembered. The panel keeps its tiles after
// the click; the next set appears when a category button is pressed.
void SendYZAids::tile_clicked(QAbstractButton* tile) {
    const QString word = tile->text();
    if (tile->objectName() == kProvinceTile) province_ = word;
    if (tile->objectName() == kCityTile) city_ = word;
    insert_into(dialog_.compose_box(), word);
}

}  // namespace kemo
