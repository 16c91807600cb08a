// The navigator's publishing windows: the two publishing windows, the re-publish manager
// and the publish history they open.
#include <QDialog>

#include "ui/navigator.h"
#include "ui/send/resend_mgr_dialog.h"
#include "ui/send/send_dialog.h"
#include "ui/send/send_history_dialog.h"
#include "ui/send/send_yz_dialog.h"
#include "ui/window_context.h"

namespace kemo {

QWidget* Navigator::open_send(QWidget* main_window, int page) {
    // The page counts only when the window is built; one already open is raised on the page it
    // shows.
    return show_once(QStringLiteral("send"), main_window, true,
                     [&]() -> QWidget* { return new SendDialog(context_, main_window, page); });
}

QWidget* Navigator::open_local_send(QWidget* main_window) {
    // A kind of its own, so this window and the one of open_send never stand in for each other.
    return show_once(QStringLiteral("localsend"), main_window, true,
                     [&]() -> QWidget* { return new SendYZDialog(context_, main_window); });
}

QWidget* Navigator::open_resend_manager(QWidget* owner) {
    return show_once(QStringLiteral("resendmgr"), owner, true,
                     [&]() -> QWidget* { return new ReSendMgrDialog(context_, owner); });
}

QWidget* Navigator::open_send_history(QWidget* owner,
                                      std::function<void(int, const QString&)> done) {
    return show_once(QStringLiteral("sendhistory"), owner, true, [&]() -> QWidget* {
        auto* dialog = new SendHistoryDialog(context_, owner);
        dialog->setWindowFlag(Qt::Dialog);
        // finished comes on acceptance and rejection alike, so done also runs after a cancel. The
        // dialog still exists then, and its choice can be read. done is moved out of the parameter
        // only when the lambda runs; if a history window is already open, the new callback is
        // dropped.
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)] {
            done(dialog->chosen_type(), dialog->chosen_text());
        });
        return dialog;
    });
}

}  // namespace kemo
