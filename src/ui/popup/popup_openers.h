#pragma once
// The notification popups the main window shows: a notice of the service, the notices
// fetched after login, and the result of a publication. Each is a new PopupDialog over
// `owner`, which deletes itself when it closes.

#include <QString>
#include <vector>

#include "ui/popup/popup_notice.h"

class QWidget;

namespace kemo {

class PopupDialog;

// The title of the publish-result popup.
extern const char* const kPublishResultTitle;

// The body of the publish-result popup for the server's result: published, a test
// account, the daily limit, too frequent, or (any other result) a network error.
QString publish_result_body(int result);

// A notice of the service (title and content as the server sent them); it stays until
// closed.
PopupDialog* show_notice_popup(QWidget* owner, const QString& title, const QString& content);

// The notices fetched after login, in order, all in one popup: it takes the largest width,
// height and delay among them and fades by itself when any of them asks to. The caller
// has already left out what should not be shown; nothing is shown (null) for no notices.
PopupDialog* show_login_popup(QWidget* owner, const std::vector<PopupNotice>& notices);

// The result of a publication: fades away one second after it is shown.
PopupDialog* show_publish_result_popup(QWidget* owner, int result);

}  // namespace kemo
