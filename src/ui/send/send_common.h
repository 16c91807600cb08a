#pragma once
// What both publishing windows do alike: their compose boxes, the checks of a notice's
// text and of the throttle with their messages, the history row of a sent notice and the
// publish buttons' countdown.

#include <QString>
#include <string>

class QAbstractButton;
class QPlainTextEdit;
class QWidget;

namespace kemo {

class CppSQLite3DB;
class IClient;

// The code of the answer a publishing window receives (from its handler, or from itself
// when nothing could be sent: then always 3).
inline constexpr int kPublishAnswer = 1012;

// The compose box's font ("宋体" 16 bold), and read-only for the user types that compose
// only with the aids (the second character from the end of UserType is "1").
void prepare_compose_box(QPlainTextEdit* box, const IClient& client);
bool composes_with_aids_only(const std::string& user_type);

// The text checks before a publish, each telling its message: empty, more than 150
// characters, characters the wire cannot carry. Whether the text may be sent.
bool check_notice_text(QWidget* owner, const QString& raw);
// The throttle: whether a publish may go out now (the message when not).
bool check_throttle(QWidget* owner, const IClient& client);

// Records a sent notice in the publish history with the local time of now; a database
// error is not reported (the notice is out by then).
void record_in_history(CppSQLite3DB& db, int type, const std::string& send_to,
                       const std::string& start, const std::string& message,
                       const std::string& tel);

// Gives the drop-down lists and edit fields inside the drop-downs below `root` the
// drop-down's own accessible name, so screen readers name every part.
void name_combo_parts(QWidget* root);

// A publish button during the throttle: disabled with "发布(n)", else enabled "发布".
void show_throttle(QAbstractButton* button, bool free, int seconds);

}  // namespace kemo
