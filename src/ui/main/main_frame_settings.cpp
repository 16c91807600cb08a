// The main window and its settings window: opening it, and taking over the switch of the
// desktop alerts, which the settings window stores as it is clicked.
#include <QDialog>

#include "db/cppsqlite3_exception.h"
#include "db/option_switches.h"
#include "ui/main/main_frame.h"
#include "ui/search/live_alerts.h"
#include "ui/window_context.h"

namespace kemo {

void MainFrame::open_settings() {
    auto* settings = qobject_cast<QDialog*>(context_.navigator.open_settings(this));
    if (settings == nullptr) return;
    // Colours and fonts come with code 103 after a save; the switches are stored at each
    // click, so the alerts follow when the window closes, saved or not. Not on its
    // destruction: while this window is being destroyed it destroys the settings window
    // too, and must not be called back then.
    connect(settings, &QDialog::finished, this, &MainFrame::read_search_alert,
            Qt::UniqueConnection);
}

void MainFrame::read_search_alert() {
    if (alerts_ == nullptr) return;
    try {
        alerts_->set_enabled(OptionSwitches(context_.db).search_alert());
    } catch (const CppSQLite3Exception&) {
        // Unreadable: the alerts stay as they are.
    }
}

}  // namespace kemo
