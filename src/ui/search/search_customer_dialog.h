#pragma once
// The saved-search editor ("信息定制与多地搜索"): a search of several chosen cities at once
// with two keyword boxes. In search mode it searches (or saves the entry as the followed
// search); in save mode, opened from the saved-search manager, it saves a saved search.

#include <QDialog>
#include <QPointer>
#include <string>

#include "info/city_list.h"
#include "ui/framework/control_routes.h"

class QComboBox;
class QListWidget;

namespace kemo {

class WindowContext;

class SearchCustomerDialog : public QDialog {
    Q_OBJECT
  public:
    enum class Mode { Search, Save };
    // `main_window` is told when a search starts.
    SearchCustomerDialog(WindowContext& context, QWidget* main_window, Mode mode, QWidget* parent);

    Mode mode() const { return mode_; }
    // 8 cities, or 13 for 扬州 accounts in 江苏.
    int city_limit() const { return city_limit_; }
    QWidget* control(const QString& name) const;
    const ControlRoutes& controls() const { return controls_; }
    void click(const QString& name) { controls_.run(name); }
    void choose(const QString& combo, int index);
    void activate(const QString& list, int row);

  private:
    void fill();
    void fill_keyword_boxes();
    void search();
    void save();
    // The type and the chosen cities; false (with the message) when none is chosen.
    bool type_and_city(int& type, std::string& city);
    QString edit_text(const char* name) const;
    void tell(const QString& text);

    WindowContext& context_;
    QPointer<QWidget> main_window_;
    const Mode mode_;
    QWidget* root_ = nullptr;
    CCityList cities_;
    ControlRoutes controls_;
    int city_limit_ = 8;
};

}  // namespace kemo
