// The navigator's market window.
#include "ui/market/market_dialog.h"
#include "ui/navigator.h"
#include "ui/window_context.h"

namespace kemo {

QWidget* Navigator::open_market(QWidget* owner) {
    // Not modal, so the owner stays usable; a second call raises the window with its city
    // unchanged.
    return show_once(QStringLiteral("market"), owner, false,
                     [&]() -> QWidget* { return new MarketDialog(context_, owner); });
}

}  // namespace kemo
