/*
 * Windows opened through show_once follow one path: a key made of kind and owner is looked up in
 * open_, a live window found there is raised, and otherwise the caller's lambda builds one that is
 * recorded, placed and shown. The entries are guarded pointers, so a deleted window reads as null
 * and its key is free again. The start login and the main window bypass that table and are handed
 * to the caller, while the popups are left to their own openers.
 */
#include "ui/navigator.h"

#include <QGuiApplication>
#include <QScreen>

#include "clientcomm/i_client.h"
#include "ui/about/about_dialog.h"
#include "ui/collections/black_list_mgr_dialog.h"
#include "ui/collections/favorites_dialog.h"
#include "ui/detail/detail_dialog.h"
#include "ui/detail/integrity_dialog.h"
#include "ui/detail/user_info_dialog.h"
#include "ui/framework/window_placement.h"
#include "ui/login/login_dialog.h"
#include "ui/main/main_frame.h"
#include "ui/main/main_frame_hn.h"
#include "ui/popup/popup_openers.h"
#include "ui/web/page_window.h"
#include "ui/window_context.h"

namespace kemo {
namespace {

// The window's key among the open ones: its kind and its owner.
QString key_of(const QString& kind, const QWidget* owner) {
    // The owner's address in hexadecimal keeps owners apart: "about" for an owner at 0x7f10 gives
    // "about@7f10". A null owner gives "about@0", so ownerless windows of one kind share a single
    // entry.
    return kind + QLatin1Char('@') + QString::number(reinterpret_cast<quintptr>(owner), 16);
}

void centre_on(QWidget* window, const QWidget* owner) {
    // The size must be settled first, because the centring below subtracts half of it.
    window->adjustSize();
    // The compositor centres dialogs on their owners by itself.
    if (compositor_places_windows()) return;
    QRect area;
    if (owner != nullptr) {
        // mapToGlobal gives screen coordinates even when the owner is itself a child widget, whose
        // pos() would be relative to its parent.
        area = QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    // An 800 x 600 owner at (100, 100) has its centre at (499, 399); a 400 x 300 window, centre
    // (199, 149), moves to (300, 250). With neither owner nor screen the area stays invalid and
    // the window is not moved.
    if (area.isValid()) window->move(area.center() - window->rect().center());
}

}  // namespace

LoginDialog* Navigator::make_start_login() {
    // Neither shown nor entered in open_, so open_relogin cannot find this window and
    // delete-on-close is not set here.
    auto* dialog = new LoginDialog(context_, QString(), 0);
    dialog->setWindowTitle(QStringLiteral("登录"));
    centre_on(dialog, nullptr);
    return dialog;
}

LoginDialog* Navigator::open_relogin(QWidget* owner, const QString& background_image,
                                     std::uint32_t background_colour) {
    QWidget* window = show_once(QStringLiteral("relogin"), owner, true, [&]() -> QWidget* {
        auto* dialog = new LoginDialog(context_, background_image, background_colour, owner);
        // A widget with a parent is embedded in it unless it carries a window flag.
        dialog->setWindowFlag(Qt::Dialog);
        dialog->setWindowTitle(QStringLiteral("登录"));
        return dialog;
    });
    return qobject_cast<LoginDialog*>(window);
}

QWidget* Navigator::open_main_window() {
    // The city is read once, here, so the choice of class holds for the life of the window.
    MainFrame* frame = context_.client.get_reference_city() == "长沙" ? new MainFrameHN(context_)
                                                                      : new MainFrame(context_);
    frame->setWindowTitle(QStringLiteral("Tarvo2016"));
    // 800 x 800 when restored, within the screen and centred; maximised at first.
    place_on_screen(frame, QSize(800, 800));
    frame->showMaximized();
    return frame;
}

QWidget* Navigator::open_about(QWidget* owner) {
    return show_once(QStringLiteral("about"), owner, true,
                     [&]() -> QWidget* { return new AboutDialog(owner); });
}

PopupDialog* Navigator::open_notice_popup(QWidget* owner, const std::string& title,
                                          const std::string& content) {
    return show_notice_popup(owner, QString::fromStdString(title), QString::fromStdString(content));
}

PopupDialog* Navigator::open_login_popup(QWidget* owner, const std::vector<PopupNotice>& notices) {
    return show_login_popup(owner, notices);
}

PopupDialog* Navigator::open_publish_result_popup(QWidget* owner, int result) {
    return show_publish_result_popup(owner, result);
}

DetailDialog* Navigator::open_detail(QWidget* owner, CMessageElementUI* row) {
    // Looked up before show_once, which would only raise the open window and drop the new row.
    if (auto* open = qobject_cast<DetailDialog*>(open_window(QStringLiteral("detail"), owner))) {
        open->show_record(row);
        open->raise();
        open->activateWindow();
        return open;
    }
    QWidget* window = show_once(QStringLiteral("detail"), owner, false, [&]() -> QWidget* {
        return new DetailDialog(context_, row, owner);
    });
    return qobject_cast<DetailDialog*>(window);
}

QWidget* Navigator::open_favorites(QWidget* owner) {
    return show_once(QStringLiteral("favorites"), owner, true,
                     [&]() -> QWidget* { return new FavoritesDialog(context_, owner); });
}

QWidget* Navigator::open_black_list_manager(QWidget* owner) {
    return show_once(QStringLiteral("blacklistmgr"), owner, true,
                     [&]() -> QWidget* { return new BlackListMgrDialog(context_, owner); });
}

QWidget* Navigator::open_user_info(QWidget* owner, std::int32_t user_id) {
    // The key leaves out user_id: while the window is open for this owner, a further call raises
    // it with the publisher it was built for.
    return show_once(QStringLiteral("userinfo"), owner, true,
                     [&]() -> QWidget* { return new UserInfoDialog(context_, user_id, owner); });
}

QWidget* Navigator::open_integrity(QWidget* owner, std::int32_t user_id) {
    return show_once(QStringLiteral("integrity"), owner, true,
                     [&]() -> QWidget* { return new IntegrityDialog(context_, user_id, owner); });
}

QWidget* Navigator::open_web_page(QWidget* owner, const QUrl& url, const QString& title) {
    QWidget* window = show_once(QStringLiteral("webpage"), owner, false,
                                [&]() -> QWidget* { return new PageWindow(owner); });
    // Loading the page outside the lambda lets a new window and a reused one take the same path.
    if (auto* page = qobject_cast<PageWindow*>(window)) {
        page->show_page(url, title);
        page->raise();
        page->activateWindow();
    }
    return window;
}

QWidget* Navigator::open_window(const QString& kind, const QWidget* owner) const {
    // A key never used and a window already deleted both come out as null.
    return open_.value(key_of(kind, owner)).data();
}

QWidget* Navigator::show_once(const QString& kind, QWidget* owner, bool modal,
                              const std::function<QWidget*()>& make) {
    const QString key = key_of(kind, owner);
    if (QWidget* open = open_.value(key).data()) {
        open->raise();
        open->activateWindow();
        return open;
    }
    // Called at most once and before show_once returns, which is why the lambdas may capture their
    // caller's arguments by reference.
    QWidget* window = make();
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Modality has to be set before show(), since changing it on a visible window has no effect
    // until it is hidden and shown again.
    if (modal) window->setWindowModality(owner != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    // Replaces the null entry that an earlier window of this key left behind.
    open_.insert(key, window);
    centre_on(window, owner);
    window->show();
    return window;
}

}  // namespace kemo
