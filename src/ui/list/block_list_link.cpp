/*
 * Lets the list query the block list for its rows and repaint when it changes.
 */
#include "ui/list/block_list_link.h"

#include <QObject>
#include <QPointer>

#include "info/block_list.h"
#include "ui/list/message_list.h"

namespace kemo {

void link_block_list(CMessageListUI& list, BlockList& blocks) {
    list.set_block_check([&blocks](std::int32_t user_id) { return blocks.is_blocked(user_id); });
    // A QPointer turns null once the list is destroyed, so a late change repaints nothing.
    const QPointer<CMessageListUI> target(&list);
    const BlockList::Token token = blocks.subscribe([target] {
        if (target) target->update();
    });
    QObject::connect(&list, &QObject::destroyed, [&blocks, token] { blocks.unsubscribe(token); });
}

}  // namespace kemo
