#pragma once
// The compose box's right-button edit menu ("RichEditMenu"): "Menu_Cut", "Menu_Copy",
// "Menu_Paste", a separator and "Menu_SelAll". Accounts of 青岛 and 徐州 get no menu at all.

#include <QObject>
#include <memory>
#include <string>

class QMenu;
class QPlainTextEdit;
class QPoint;

namespace kemo {

class ComposeBoxMenu : public QObject {
    Q_OBJECT
  public:
    // Whether accounts of `reference_city` (CreateCity, else City) get the menu.
    static bool offered_for(const std::string& reference_city);

    // Takes over the right button of `box` (it lives as long as the box).
    ComposeBoxMenu(QPlainTextEdit* box, const std::string& reference_city);

    // The menu as it would be shown now: cut and copy need a selection, paste something
    // the box can paste; a read-only box offers only copy and select-all.
    static std::unique_ptr<QMenu> make_menu(QPlainTextEdit* box);

  private:
    void show_at(const QPoint& viewport_pos);

    QPlainTextEdit* box_;
    bool offered_;
};

}  // namespace kemo
