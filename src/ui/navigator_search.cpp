// The navigator's search windows: the search window, the saved-search editor and manager,
// the history manager and the city picker they share.
#include <QDialog>

#include "ui/navigator.h"
#include "ui/search/city_sel_dialog.h"
#include "ui/search/search_customer_dialog.h"
#include "ui/search/search_dialog.h"
#include "ui/search/search_history_mgr_dialog.h"
#include "ui/search/search_mgr_dialog.h"
#include "ui/window_context.h"

namespace kemo {

QWidget* Navigator::open_search(QWidget* main_window, int page, const QString& title) {
    return show_once(QStringLiteral("search"), main_window, true, [&]() -> QWidget* {
        auto* dialog = new SearchDialog(context_, main_window, page);
        dialog->setWindowTitle(title);
        return dialog;
    });
}

QWidget* Navigator::open_saved_search_editor(QWidget* owner, QWidget* main_window, bool save_mode) {
    return show_once(QStringLiteral("searchcustomer"), owner, true, [&]() -> QWidget* {
        auto* dialog = new SearchCustomerDialog(
            context_, main_window,
            save_mode ? SearchCustomerDialog::Mode::Save : SearchCustomerDialog::Mode::Search,
            owner);
        dialog->setWindowTitle(QStringLiteral("信息定制与搜索"));
        return dialog;
    });
}

QWidget* Navigator::open_saved_search_manager(QWidget* main_window) {
    return show_once(QStringLiteral("searchmgr"), main_window, true,
                     [&]() -> QWidget* { return new SearchMgrDialog(context_, main_window); });
}

QWidget* Navigator::open_search_history_manager(QWidget* main_window) {
    return show_once(QStringLiteral("searchhistory"), main_window, true, [&]() -> QWidget* {
        return new SearchHistoryMgrDialog(context_, main_window);
    });
}

QWidget* Navigator::open_city_picker(QWidget* owner, std::function<void(const QString&)> done) {
    return show_once(QStringLiteral("citysel"), owner, true, [&]() -> QWidget* {
        auto* dialog = new CitySelDialog(owner);
        dialog->setWindowFlag(Qt::Dialog);
        // Only "生  成" hands a text back; closing it any other way (its button, Escape,
        // the title bar) leaves the caller's box as it was.
        QObject::connect(dialog, &QDialog::accepted, dialog,
                         [dialog, done = std::move(done)] { done(dialog->result()); });
        return dialog;
    });
}

}  // namespace kemo
