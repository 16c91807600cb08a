#pragma once
// CNumberPicker: the small keypad ("NumberWindow", layout "numberpicker.xml", 115 × 155)
// that the publishing window opens under a number field, for publishers who find the
// mouse easier than the keyboard. "0" to "9" and "." append their caption to the field,
// "back" ("<-") removes its last character. It closes as soon as it is no longer the
// active window (the publisher clicked elsewhere), and with the field.

#include <QPointer>
#include <QWidget>

class QLineEdit;

namespace kemo {

class CNumberPicker : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 115;
    static constexpr int kHeight = 155;

    // A keypad with its upper-left corner at the screen point (x, y) that edits `target`.
    // It belongs to `owner`'s window and deletes itself when it closes.
    CNumberPicker(int x, int y, QLineEdit* target, QWidget* owner);

    QLineEdit* target() const;
    // The key named `name` as a click on it would ("0"-"9", ".", "back").
    void press(const QString& name);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    QPointer<QLineEdit> target_;
    bool was_active_ = false;
};

}  // namespace kemo
