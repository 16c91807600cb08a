#pragma once
// The search window ("搜索"): three pages of search forms (keywords collected from lists;
// keywords, return trips and departures; start and end cities), each ending in one
// SearchMsg shown in the main window's search panel. A form that passes its checks sends
// the search, records it in the history, tells the main window and closes; one that fails
// a check, or whose search the session could not send, says why and stays open. The two
// save buttons store the followed search.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <string>

#include "info/city_list.h"
#include "ui/framework/control_routes.h"

class QComboBox;
class QLineEdit;
class QListWidget;

namespace kemo {

class WindowContext;
struct SearchValues;

class SearchDialog : public QDialog {
    Q_OBJECT
  public:
    // `main_window` is told when a search starts; `page` is 0, 1 or 2.
    SearchDialog(WindowContext& context, QWidget* main_window, int page);

    QWidget* control(const QString& name) const;
    const ControlRoutes& controls() const { return controls_; }
    void click(const QString& name) { controls_.run(name); }
    // The page shown (0-2).
    int page() const;
    // A choice of entry `index` in the drop-down `combo` (as the user makes it).
    void choose(const QString& combo, int index);
    // A double-click on entry `row` of the list `list`.
    void activate(const QString& list, int row);

  private:
    void fill();
    void fill_keyword_histories();
    void show_page(int page);
    void route_lists();
    void route_forms();
    void route_aids();
    void province_selected(QListWidget* provinces, QListWidget* cities, QListWidget* towns,
                           bool with_categories);
    void city_selected(QListWidget* provinces, QListWidget* cities, QListWidget* towns);
    void combo_province(QComboBox* province, QComboBox* city, bool whole_province);
    void pick_cities_into(const QString& edit);
    void add_pieces_of(const QString& edit, bool remember);

    // The forms.
    void search_keyword_list();
    void search_keywords();
    void search_return_trip();
    void search_departures();
    void search_start_and_end();
    void search_many_cities();
    void save_keyword_list();
    void save_many_cities();
    // "search5btn"'s start cities (its 10-city message when more are chosen) and its T.
    bool many_cities(std::string& city, std::string& words);
    // Sends, records, tells the main window and closes; says so and stays open when the
    // search was not sent.
    void run(const SearchValues& search, bool always_record);
    void remember(const QString& keyword);

    QComboBox* combo(const char* name) const;
    QLineEdit* edit(const char* name) const;
    QListWidget* list(const char* name) const;
    QString edit_text(const char* name) const;
    void tell(const QString& text);

    WindowContext& context_;
    QPointer<QWidget> main_window_;
    QWidget* root_ = nullptr;
    CCityList cities_;
    ControlRoutes controls_;
    std::string current_city_;
};

}  // namespace kemo
