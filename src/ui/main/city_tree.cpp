/*
 * Fills a tree widget with applications and cities and reports clicks on its leaves. build()
 * stores a link or a city name in each leaf under its own data role, and click() reads those roles
 * back to decide which signal to send. Branches carry neither role.
 */
#include "ui/main/city_tree.h"

#include <QTreeWidget>
#include <algorithm>

#include "db/app_store.h"

namespace kemo {

// The header writes the roles as plain numbers; this breaks the build if they ever drift from Qt's
// values.
static_assert(CityTree::kCityRole == Qt::UserRole + 1 && CityTree::kLinkRole == Qt::UserRole + 2);

CityTree::CityTree(QTreeWidget& tree, QObject* parent) : QObject(parent), tree_(tree) {
    connect(&tree_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { click(item); });
}

void CityTree::build(const std::vector<AppLink>& apps, const std::string& default_city) {
    // Deletes every item, so no item pointer may be kept across a rebuild.
    tree_.clear();
    auto* app_branch = new QTreeWidgetItem(&tree_, {QStringLiteral("我的应用")});
    for (const AppLink& app : apps) {
        auto* leaf = new QTreeWidgetItem(app_branch, {QString::fromStdString(app.text)});
        leaf->setData(0, kLinkRole, QString::fromStdString(app.url));
    }
    auto add_province = [this](const std::string& province, const std::string& first) {
        auto* branch = new QTreeWidgetItem(&tree_, {QString::fromStdString(province)});
        std::vector<std::string> names;
        cities_.get_cities(province, names);
        if (!first.empty()) {
            // Moves the home city to the front: A, B, C with home B becomes B, A, C. A home city
            // the catalogue does not list under the province is added all the same.
            auto it = std::find(names.begin(), names.end(), first);
            if (it != names.end()) names.erase(it);
            names.insert(names.begin(), first);
        }
        for (const auto& city : names) {
            auto* leaf = new QTreeWidgetItem(branch, {QString::fromStdString(city)});
            leaf->setData(0, kCityRole, QString::fromStdString(city));
        }
        return branch;
    };
    const std::string own(cities_.find_province(default_city));
    // Without a known province nothing is expanded or selected, and the loop below adds all
    // provinces alike.
    if (!own.empty()) {
        QTreeWidgetItem* branch = add_province(own, default_city);
        branch->setExpanded(true);
        // Selecting from code does not emit itemClicked, so building the tree reports no city.
        if (branch->childCount() > 0) tree_.setCurrentItem(branch->child(0));
    }
    std::vector<std::string> provinces;
    cities_.get_provinces(provinces);
    for (const auto& province : provinces) {
        // The own province already stands above and must not appear twice.
        if (province != own) add_province(province, std::string());
    }
}

void CityTree::click(QTreeWidgetItem* item) {
    if (item == nullptr) return;
    item->setExpanded(!item->isExpanded());
    QTreeWidgetItem* parent = item->parent();
    if (parent == nullptr || parent->parent() != nullptr) return;  // only leaves of level 1
    // The link is tested first. An application with an empty link has no city either, so clicking
    // it reports nothing.
    const QString link = item->data(0, kLinkRole).toString();
    if (!link.isEmpty()) {
        emit application_clicked(item->text(0), link);
        return;
    }
    const QString city = item->data(0, kCityRole).toString();
    if (!city.isEmpty()) emit city_clicked(city);
}

}  // namespace kemo
