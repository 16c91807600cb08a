/*
 * Fills three dependent lists from the region catalogue: choosing a province loads its cities, and
 * choosing a city loads its towns. Buttons and item activation copy names from these lists into
 * the picked list through add_unique, which keeps duplicates out. The picked names become the
 * result only when the create button is pressed. Each list may be absent from the layout, so the
 * handlers check their pointers before use.
 */
#include "ui/search/city_sel_dialog.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "ui/framework/skin_loader.h"
#include "ui/search/pick_list.h"

namespace kemo {
namespace {

// 吉林's county-level cities that the catalogue does not list under a city of their own.
constexpr const char* kJilinExtras[] = {"舒兰", "桦甸", "蛟河", "磐石"};

}  // namespace

CitySelDialog::CitySelDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CitySelDialog"));
    setWindowTitle(QStringLiteral("高级搜索城市选择"));
    root_ = load_layout(QStringLiteral("citysel_dialog.xml"), this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (root_ != nullptr) box->addWidget(root_);
    setMinimumSize(700, 500);  // the navigator fits the window to its contents
    provinces_ = find_control<QListWidget>(root_, QStringLiteral("provlist"));
    cities_list_ = find_control<QListWidget>(root_, QStringLiteral("citylist"));
    towns_ = find_control<QListWidget>(root_, QStringLiteral("townlist"));
    picked_ = find_control<QListWidget>(root_, QStringLiteral("keywordlist"));
    for (QListWidget* list : {provinces_, cities_list_, towns_, picked_}) {
        if (list == nullptr) continue;
        style_pick_list(list);
        const QString name = list->objectName();
        // The handler passes the list's name and row instead of the item, so activate() serves
        // both this signal and direct callers, and checks the row itself.
        connect(list, &QListWidget::itemActivated, this,
                [this, list, name](QListWidgetItem* item) { activate(name, list->row(item)); });
    }
    std::vector<std::string> provinces;
    cities_.get_provinces(provinces);
    fill_list(provinces_, provinces);
    if (provinces_ != nullptr) {
        // Connected after the provinces are filled in, so row changes during the fill do not reach
        // province_selected.
        connect(provinces_, &QListWidget::currentRowChanged, this,
                &CitySelDialog::province_selected);
    }
    if (cities_list_ != nullptr) {
        connect(cities_list_, &QListWidget::currentRowChanged, this, &CitySelDialog::city_selected);
    }
    controls_.on(QStringLiteral("addbtn"), [this] { add_selected(); });
    controls_.on(QStringLiteral("addallcitybtn"), [this] { add_all(cities_list_); });
    controls_.on(QStringLiteral("addalltownbtn"), [this] { add_all(towns_); });
    controls_.on(QStringLiteral("delbtn"), [this] {
        if (picked_ != nullptr && !picked_->selectedItems().isEmpty())
            delete picked_->selectedItems().front();
    });
    controls_.on(QStringLiteral("clearbtn"), [this] {
        if (picked_ != nullptr) picked_->clear();
    });
    controls_.on(QStringLiteral("createbtn"), [this] {
        // Stored before accept(), so whoever reacts to the accepted signal already finds the text
        // in result().
        result_ = list_texts(picked_).join(QLatin1Char(','));
        accept();
        close();  // a picker opened to delete itself on close goes now
    });
    // Leaves result_ untouched, so a dialog closed this way hands back an empty text.
    controls_.on(QStringLiteral("closebtn"), [this] { close(); });
    controls_.connect_buttons(root_, this);
}

QWidget* CitySelDialog::control(const QString& name) const { return find_control(root_, name); }

void CitySelDialog::set_town_enabled(bool enabled) {
    if (towns_ != nullptr) towns_->setEnabled(enabled);
    if (QWidget* all = control(QStringLiteral("addalltownbtn"))) all->setEnabled(enabled);
}

void CitySelDialog::province_selected(int row) {
    if (cities_list_ == nullptr || towns_ == nullptr || provinces_ == nullptr) return;
    cities_list_->clear();
    // The old towns belong to a city that is no longer listed, so both lists are emptied even when
    // no province is current.
    towns_->clear();
    // Qt reports row -1 when a list has no current entry, for instance after it was cleared;
    // item(-1) would be null.
    if (row < 0) return;
    const std::string province = provinces_->item(row)->text().toStdString();
    std::vector<std::string> names;
    cities_.get_cities(province, names);
    // The extras follow the catalogue's own cities, so for 吉林 the list ends with 舒兰, 桦甸, 蛟河, 磐石.
    if (province == "吉林")
        names.insert(names.end(), std::begin(kJilinExtras), std::end(kJilinExtras));
    fill_list(cities_list_, names);
}

void CitySelDialog::city_selected(int row) {
    if (towns_ == nullptr || cities_list_ == nullptr) return;
    towns_->clear();
    if (row < 0) return;
    std::vector<std::string> names;
    cities_.get_towns(cities_list_->item(row)->text().toStdString(), names);
    fill_list(towns_, names);
}

void CitySelDialog::add_selected() {
    // Goes from the narrowest region to the widest and adds just the first selection found. With a
    // province, a city and a town selected, the town is added; with the town list disabled, the
    // city is.
    for (QListWidget* list : {towns_, cities_list_, provinces_}) {
        if (list == nullptr || !list->isEnabled()) continue;
        const QString text = selected_text(list);
        if (text.isEmpty()) continue;
        add_unique(picked_, text);
        return;
    }
}

void CitySelDialog::add_all(QListWidget* from) {
    if (from == nullptr || !from->isEnabled()) return;
    for (const QString& text : list_texts(from)) add_unique(picked_, text);
}

void CitySelDialog::activate(const QString& list_name, int row) {
    auto* list = find_control<QListWidget>(root_, list_name);
    // The row comes from outside, so it is checked against the current count before item() is
    // dereferenced.
    if (list == nullptr || !list->isEnabled() || row < 0 || row >= list->count()) return;
    if (list == picked_) {
        // Deleting a QListWidgetItem also takes it out of its list, so activating a picked name
        // removes it.
        delete list->item(row);
        return;
    }
    add_unique(picked_, list->item(row)->text());
}

}  // namespace kemo
