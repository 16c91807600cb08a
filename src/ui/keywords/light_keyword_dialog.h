#pragma once
// The highlight-keyword editor ("列表信息高亮关键字设置"): the words the live list "Master"
// paints in the keyword colour. Words come from the region catalogue's cascading lists
// (as in the city picker) or are typed, several at once separated by commas; typed texts
// go to the keyword history the search windows share. "保  存" stores the list and asks the
// main window to highlight the new words at once (its code 1009); closing keeps the
// stored words.

#include <QDialog>

#include "info/city_list.h"
#include "ui/framework/control_routes.h"

class QComboBox;
class QLineEdit;
class QListWidget;

namespace kemo {

class WindowContext;

class LightKeyWordDialog : public QDialog {
    Q_OBJECT
  public:
    // `main_window`: told (code 1009) after a save; also the owner.
    LightKeyWordDialog(WindowContext& context, QWidget* main_window);

    QWidget* control(const QString& name) const;
    const ControlRoutes& controls() const { return controls_; }
    void click(const QString& name) { controls_.run(name); }
    // A double-click on entry `row` of the list `list`.
    void activate(const QString& list, int row);
    // The user's choice of entry `index` in the history box.
    void choose_history(int index);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QListWidget* list(const char* name) const;
    void fill_history();
    void province_selected(int row);
    void city_selected(int row);
    void add_selected();
    void add_all(QListWidget* from);
    void add_typed();
    void save();

    WindowContext& context_;
    QWidget* main_window_;
    QWidget* root_ = nullptr;
    QComboBox* history_ = nullptr;
    QLineEdit* edit_ = nullptr;
    CCityList cities_;
    ControlRoutes controls_;
};

}  // namespace kemo
