#pragma once
// The city picker: names of provinces, cities and towns collected from the region
// catalogue into a list that never holds a name twice, handed back as one text joined by
// "," when "生  成" is pressed. The search windows open it for their city boxes.

#include <QDialog>
#include <QString>

#include "info/city_list.h"
#include "ui/framework/control_routes.h"

class QListWidget;

namespace kemo {

class CitySelDialog : public QDialog {
    Q_OBJECT
  public:
    explicit CitySelDialog(QWidget* parent = nullptr);

    // Enables or disables the town list and "县全加" together.
    void set_town_enabled(bool enabled);
    // The collected names joined by ","; empty unless "生  成" was pressed.
    const QString& result() const { return result_; }

    QWidget* control(const QString& name) const;
    const ControlRoutes& controls() const { return controls_; }
    void click(const QString& name) { controls_.run(name); }
    // A double-click on entry `row` of the list `list`.
    void activate(const QString& list, int row);

  private:
    void add_selected();
    void add_all(QListWidget* from);
    void province_selected(int row);
    void city_selected(int row);

    QWidget* root_ = nullptr;
    QListWidget* provinces_ = nullptr;
    QListWidget* cities_list_ = nullptr;
    QListWidget* towns_ = nullptr;
    QListWidget* picked_ = nullptr;
    CCityList cities_;
    ControlRoutes controls_;
    QString result_;
};

}  // namespace kemo
