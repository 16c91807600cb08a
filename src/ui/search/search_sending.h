#pragma once
// Sending a search the user started. The session refuses a search it cannot send (no
// connection, or a text beyond the message's size limit); the user is told so, and the
// caller then neither records it nor names it in the search header.

class QWidget;

namespace kemo {

class IClient;
struct SearchValues;

// Sends `search` (SearchMsg); false when it was not sent, after telling the user over
// `parent` (caption "提示").
bool send_search_or_told(QWidget* parent, IClient& client, const SearchValues& search);

}  // namespace kemo
