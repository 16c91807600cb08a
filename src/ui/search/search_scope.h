#pragma once
// The search scope of province-level and city-level accounts, as every search window
// applies it: the session decides, the window says why a search is refused.

#include <QString>
#include <string>

class QWidget;

namespace kemo {

class IClient;

// "省级用户不能搜索本省以外的信息！" for a province-level account (the third character from
// the end of its UserType is "1"), "市级用户不能搜索本市以外的信息！" for any other.
QString search_scope_message(const std::string& user_type);

// Whether the account may search `city`; when not, the scope message is shown over
// `parent` (caption "提示").
bool search_allowed_or_told(QWidget* parent, const IClient& client, const std::string& city);

}  // namespace kemo
