/*
 * Keeps the windows owned by a main window painted with its current skin. An application-wide
 * event filter catches a window as it is shown, and notify() goes over the ones already visible.
 * Both paths ask follows() first and then call apply_to(), which reads the stored values_.
 */
#include "ui/skins/skin_follower.h"

#include <QApplication>
#include <QEvent>

#include "ui/framework/skin_loader.h"
#include "ui/skins/skin_background.h"
#include "ui/skins/skin_picture_loader.h"

namespace kemo {

SkinFollower::SkinFollower(QWidget* main_window) : QObject(main_window), main_window_(main_window) {
    // Windows shown before the first notify() get the picture of skin 0.
    values_.background_image = skin_picture_name(0);
    qApp->installEventFilter(this);
}

SkinFollower::~SkinFollower() {
    // qApp is null once the application object is gone.
    if (qApp != nullptr) qApp->removeEventFilter(this);
}

bool SkinFollower::follows(const QWidget* window) const {
    if (window == nullptr || main_window_ == nullptr || window == main_window_ ||
        !window->isWindow()) {
        return false;
    }
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog) return false;
    // The login window ignores skin notices; the popups are drawn as notices.
    if (window->inherits("kemo::LoginDialog") || window->inherits("kemo::PopupDialog"))
        return false;
    // Walks up the owners, so a dialog opened from another dialog of the main window counts too.
    for (const QWidget* w = window->parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (w == main_window_) return true;
    }
    return false;
}

void SkinFollower::apply_to(QWidget* window) const {
    QWidget* bg = find_control(window, QStringLiteral("bg"));
    SkinBackground* background = SkinBackground::attach(bg != nullptr ? bg : window);
    background->set_colour(values_.colour);
    background->set_veil(kDialogVeil);
    background->set_opacity(255);
    background->set_picture(values_.background_image);
}

int SkinFollower::notify(const SkinValues& values) {
    // Stored before the loop, because apply_to() takes the skin from values_.
    values_ = values;
    int told = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // A hidden window is not counted; its next Show event brings it the new skin.
        if (!follows(window) || !window->isVisible()) continue;
        apply_to(window);
        ++told;
    }
    return told;
}

bool SkinFollower::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        if (follows(window)) apply_to(window);
    }
    return false;
}

}  // namespace kemo
