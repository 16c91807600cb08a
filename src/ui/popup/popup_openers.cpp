/*
 * Builds each popup in one order: create it, add its notices, set a size if one is wanted, then
 * call show(). show() lays out the current notice and the paging panel from the items already
 * added, so add_item and set_size have to come before it. The returned pointer gives the caller no
 * ownership, because the popup deletes itself on closing.
 */
#include "ui/popup/popup_openers.h"

#include <algorithm>

#include "clientcomm/sotp_vocabulary.h"
#include "ui/popup/popup_dialog.h"

namespace kemo {

const char* const kPublishResultTitle = "{f 微软雅黑 20}{c #FF0000}发布提示{/c}{/f}";

QString publish_result_body(int result) {
    switch (result) {
        case result::kOk:
            return QStringLiteral("{f 微软雅黑 20}    信息发布成功！{/f}");
        case result::kTestUser:
            return QStringLiteral("{f 微软雅黑 20}    测试用户不允许发布信息！{/f}");
        case result::kDailyLimit:
            return QStringLiteral("{f 微软雅黑 20}    您今天发布信息条数已达上限！{/f}");
        case result::kTooFrequent:
            return QStringLiteral("{f 微软雅黑 20}    您发布信息过于频繁！{/f}");
        default:
            return QStringLiteral("{f 微软雅黑 20}    因网络错误，信息发布失败，请重新发布！{/f}");
    }
}

PopupDialog* show_notice_popup(QWidget* owner, const QString& title, const QString& content) {
    auto* popup = new PopupDialog;
    popup->add_item(title, content);
    popup->show(owner, false, 0);
    return popup;
}

PopupDialog* show_login_popup(QWidget* owner, const std::vector<PopupNotice>& notices) {
    if (notices.empty()) return nullptr;
    auto* popup = new PopupDialog;
    // Starting from zero drops negative wishes, so the cast of delay to unsigned below cannot
    // wrap. Width and height are merged separately: 300x400 and 500x200 give 500x400. If either
    // stays 0, the popup keeps its skin size.
    int width = 0, height = 0, delay = 0;
    bool auto_close = false;
    for (const PopupNotice& notice : notices) {
        popup->add_item(QString::fromStdString(notice.title),
                        QString::fromStdString(notice.content));
        width = std::max(width, notice.width);
        height = std::max(height, notice.height);
        delay = std::max(delay, notice.delay);
        auto_close = auto_close || notice.auto_close;
    }
    popup->set_size(width, height);
    popup->show(owner, auto_close, static_cast<unsigned>(delay));
    return popup;
}

PopupDialog* show_publish_result_popup(QWidget* owner, int result) {
    auto* popup = new PopupDialog;
    popup->add_item(QString::fromUtf8(kPublishResultTitle), publish_result_body(result));
    // One second is the wait before the fade begins; the fade steps come on top of it.
    popup->show(owner, true, 1);
    return popup;
}

}  // namespace kemo
