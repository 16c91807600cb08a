#pragma once
// The main window's tree of cities and applications: "我的应用" with the applications,
// then the account's own province (expanded, the home city first and selected), then
// every other province of the region catalogue. A click on an element expands or
// collapses its branch; a click on a city or an application leaf is reported.

#include <QObject>
#include <QString>
#include <string>
#include <vector>

#include "info/city_list.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace kemo {

struct AppLink;

class CityTree : public QObject {
    Q_OBJECT
  public:
    static constexpr int kCityRole = 0x0100 + 1;  // Qt::UserRole + 1: the city of a leaf
    static constexpr int kLinkRole = 0x0100 + 2;  // Qt::UserRole + 2: an application's link

    explicit CityTree(QTreeWidget& tree, QObject* parent = nullptr);

    QTreeWidget& widget() const { return tree_; }
    // Builds the tree anew.
    void build(const std::vector<AppLink>& apps, const std::string& default_city);
    // What a click on `item` does (also what the tree's own clicks do).
    void click(QTreeWidgetItem* item);

  signals:
    void city_clicked(const QString& city);
    void application_clicked(const QString& title, const QString& link);

  private:
    QTreeWidget& tree_;
    CCityList cities_;
};

}  // namespace kemo
