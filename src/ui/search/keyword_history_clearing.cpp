/*
 * Confirms, clears and reports failure in one call: a declined question returns before the history
 * is touched, and a database exception becomes a message and false, so it does not reach the
 * caller.
 */
#include "ui/search/keyword_history_clearing.h"

#include "db/cppsqlite3_exception.h"
#include "db/keyword_history_store.h"
#include "ui/framework/prompter.h"

namespace kemo {

bool clear_keyword_history(QWidget* parent, KeywordHistoryStore history) {
    const QString caption = QStringLiteral("提示");
    if (!prompter().ask_yes_no(parent, caption, QStringLiteral("确定要清除全部历史记录吗？")))
        return false;
    try {
        history.clear();
    } catch (const CppSQLite3Exception&) {
        prompter().show_message(parent, caption,
                                QStringLiteral("历史记录未能清除：本地数据文件无法写入。"));
        return false;
    }
    return true;
}

}  // namespace kemo
