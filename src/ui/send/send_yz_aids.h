#pragma once
// The writing aids of the single-box publishing window: word buttons ("addkeybtn"), the
// compose box's edit menu, and the tile panel "tile_panel", which the buttons "prov_btn",
// "city_btn", "town_btn", "comm_wordbtn", "comm_phrasebtn", "car_time_btn" and "unit_btn"
// fill with one tile per word. A province tile ("addprovbtn") writes the province and
// chooses it for "city_btn"; a city tile ("addcitybtn") writes the city and chooses it
// for "town_btn"; a word tile ("addkeybtn") writes its word.

#include <QObject>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QGridLayout;
class QPlainTextEdit;

namespace kemo {

class SendYZDialog;

class SendYZAids : public QObject {
    Q_OBJECT
  public:
    // A child of `dialog` that the dialog also destroys first, before its controls.
    explicit SendYZAids(SendYZDialog& dialog);

    // The province and city chosen with the tiles (empty until then).
    const QString& chosen_province() const { return province_; }
    const QString& chosen_city() const { return city_; }

    // The names of the layout's buttons the aids answer (the window declares them inert).
    const QStringList& buttons() const { return buttons_; }

    // The tiles the panel shows now, in order.
    QList<QAbstractButton*> tiles() const;

  private:
    void wire_buttons();
    void word(const QString& caption);
    // Empties the panel and fills it with tiles named `tile_name` for `words`.
    void show_tiles(const QStringList& words, const QString& tile_name, int columns);
    void tile_clicked(QAbstractButton* tile);

    SendYZDialog& dialog_;
    QWidget* root_;
    QWidget* panel_ = nullptr;
    QString province_;
    QString city_;
    QStringList buttons_;
};

}  // namespace kemo
