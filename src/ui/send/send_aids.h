#pragma once
// The writing aids of the publishing window's three pages: they only write into a compose
// box or a form field, never send or check anything.
// - page 1: the quick-compose form ("crtaddbtn"), whose rows follow the notice type, and
//   the phrase menu "cykeywordbtn";
// - page 2: word buttons "addkeybtn", the category menus "cywordbtn" (with submenus for
//   categories of goods), the region pickers and the route picker;
// - page 3: the list form ("crtadd3btn") with its four column lists;
// - every page: the local-keyword menu ("localkw"N"btn"), the compose box's edit menu,
//   and the keypad that opens under a number field 200 ms after it gets the focus
//   (timer 204), unless the focus has moved on by then.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

#include "info/keyword_list.h"

class QAbstractButton;
class QMenu;
class QPlainTextEdit;

namespace kemo {

class CNumberPicker;
class SendDialog;
class WindowTimers;
struct ListComposeForm;
struct QuickComposeForm;

class SendAids : public QObject {
    Q_OBJECT
  public:
    // The keypad's delay after a field gets the focus.
    static constexpr int kPickerTimer = 204;
    static constexpr int kPickerDelayMs = 200;

    // A child of `dialog` that the dialog also destroys first, before its controls.
    explicit SendAids(SendDialog& dialog);
    ~SendAids() override;

    // The names of the layout's buttons the aids answer (the window declares them inert).
    const QStringList& buttons() const { return buttons_; }

    // The menu `button` opens ("cykeywordbtn", a "cywordbtn", "localkw"N"btn"), built as
    // it would be shown; null for any other button.
    std::unique_ptr<QMenu> make_menu(const QAbstractButton* button) const;

    // What the quick-compose forms read now.
    QuickComposeForm page1_form() const;
    ListComposeForm page3_form() const;

    // The open keypad, if any.
    CNumberPicker* picker() const;
    // The control that got the focus last, and the screen point below its lower-left corner.
    QWidget* focused_control() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPlainTextEdit* box(int page) const;
    QString text_of(const QString& combo_or_edit) const;
    void wire_buttons();
    void wire_type_options();
    void arrange(int page, bool goods_first);
    void fill_page3_lists();
    void word(const QString& caption);
    void insert_route();
    void show_menu(QAbstractButton* button);
    void compose_page1();
    void compose_page3();
    void watch_focus();
    void timer(int id);

    SendDialog& dialog_;
    QWidget* root_;
    CKeyWordList vocabulary_;
    std::unique_ptr<WindowTimers> timers_;
    QPointer<QWidget> focused_;
    QPoint focused_corner_;
    QPointer<CNumberPicker> picker_;
    QStringList buttons_;
};

}  // namespace kemo
