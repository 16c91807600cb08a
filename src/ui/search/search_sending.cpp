/*
 * Passes the search to the session in one call and shows a single text on refusal, since the
 * returned bool does not tell the causes apart.
 */
#include "ui/search/search_sending.h"

#include "clientcomm/i_client.h"
#include "db/search_values.h"
#include "ui/framework/prompter.h"

namespace kemo {

bool send_search_or_told(QWidget* parent, IClient& client, const SearchValues& search) {
    if (client.SearchMsg(search.city, search.key1, search.key2, search.type)) return true;
    prompter().show_message(
        parent, QStringLiteral("提示"),
        QStringLiteral(
            "搜索未能发出：尚未连接到服务器，或搜索条件过长。请稍后再试，或减少城市和关键字。"));
    return false;
}

}  // namespace kemo
