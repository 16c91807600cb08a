#pragma once
// Makes the windows a main window opens follow its skin: a window owned by the main
// window gets the skin's picture and colour as its background when it is shown, and
// again at every skin change (the skin-change notice). Windows opened by other people's
// code need nothing for it: every window shown with the main window as its owner
// (directly or through another window) is an observer while it is open. The login
// window ignores the notice, and the notification popups keep their own face.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "ui/window_context.h"

namespace kemo {

class SkinFollower : public QObject {
    Q_OBJECT
  public:
    // Watches the windows shown from now on; made by and for `main_window`.
    explicit SkinFollower(QWidget* main_window);
    ~SkinFollower() override;

    // The skin-change notice: `values` become the skin of every open window of the main
    // window, and of the windows opened later. How many windows were told.
    int notify(const SkinValues& values);
    const SkinValues& values() const { return values_; }

    // Whether `window` is a window of the main window that shows the skin.
    bool follows(const QWidget* window) const;
    // Shows the current skin on `window`.
    void apply_to(QWidget* window) const;

    // How light the veil over a dialog's picture is (0-255).
    static constexpr int kDialogVeil = 226;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> main_window_;
    SkinValues values_;
};

}  // namespace kemo
