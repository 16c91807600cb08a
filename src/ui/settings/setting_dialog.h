#pragma once
// The settings window ("配置中心"): colours, font faces and sizes of the information lists
// and the detail view (Setting_tbl), and the option switches (Setting2_tbl).
//
// Colours and fonts are stored by "应  用", which then asks the main window to apply them
// again (its code 103); closing discards them. The switches are stored as they are
// clicked. Of the three publishing pages and of the three search pages at least one stays
// shown: the last ticked box of each group is disabled.

#include <QDialog>
#include <QRgb>

#include "ui/framework/control_routes.h"

class QComboBox;
class QCheckBox;
class QPushButton;

namespace kemo {

class WindowContext;

class SettingDialog : public QDialog {
    Q_OBJECT
  public:
    // `main_window`: the window told (code 103) after a save; also the owner.
    SettingDialog(WindowContext& context, QWidget* main_window);

    QWidget* control(const QString& name) const;
    const ControlRoutes& controls() const { return controls_; }
    // The named control's "click" (a colour button opens its picker).
    void click(const QString& name);
    // A colour or font was chosen since the window opened (or by filling it).
    bool settings_changed() const { return settings_changed_; }

    // The colour buttons, in the order the colours are stored.
    static const QStringList& color_buttons();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QComboBox* combo(const char* name) const;
    QCheckBox* check(const char* name) const;
    QPushButton* push(const char* name) const;
    void fill();
    void fill_fonts();
    void read_display_settings();
    void read_switches();
    void set_default_colors();
    void restore_defaults();
    void open_picker(const QString& button);
    void switch_in_group(const QString& name);
    void switch_single(const QString& name);
    void save();
    void cannot_store();

    WindowContext& context_;
    QWidget* main_window_;
    QWidget* root_ = nullptr;
    ControlRoutes controls_;
    bool settings_changed_ = false;
};

}  // namespace kemo
