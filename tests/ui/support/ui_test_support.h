#pragma once
// Helpers shared by the widget tests.

#include <QImage>
#include <QSignalSpy>
#include <string>
#include <vector>

#include "ui/list/message_element.h"
#include "ui/list/message_list.h"

namespace kemo::test {

// A row with a message (a loaded notice) or without (a placeholder).
RowPtr make_notice(const std::string& message, std::int32_t user_id = 1);

// Height of a placeholder row in `list`'s font.
int placeholder_height(const CMessageListUI& list);

// Paints the list once (as a screen update would) and delivers what it posted.
QImage paint_once(CMessageListUI& list);

// The first parameters of the notifications of `type` recorded by `spy`.
std::vector<int> notified(const QSignalSpy& spy, const QString& type);

// The web engine's helper processes (QtWebEngineProcess) this program has started.
int engine_processes();

}  // namespace kemo::test
