/*
 * Turns the session's yes or no for a city into a yes or no for the window, with one message box
 * on refusal.
 */
#include "ui/search/search_scope.h"

#include "clientcomm/i_client.h"
#include "ui/framework/prompter.h"

namespace kemo {

QString search_scope_message(const std::string& user_type) {
    // A type under three characters counts as '0', which gives the city-level text.
    const char level = user_type.size() >= 3 ? user_type[user_type.size() - 3] : '0';
    return level == '1' ? QStringLiteral("省级用户不能搜索本省以外的信息！")
                        : QStringLiteral("市级用户不能搜索本市以外的信息！");
}

bool search_allowed_or_told(QWidget* parent, const IClient& client, const std::string& city) {
    if (client.can_search_city(city)) return true;
    prompter().show_message(parent, QStringLiteral("提示"),
                            search_scope_message(client.get_user_type()));
    return false;
}

}  // namespace kemo
