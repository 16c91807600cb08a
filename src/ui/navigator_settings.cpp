// The navigator's display settings and keyword editors.
#include "ui/keywords/keyword_dialog.h"
#include "ui/keywords/light_keyword_dialog.h"
#include "ui/navigator.h"
#include "ui/settings/setting_dialog.h"
#include "ui/window_context.h"

namespace kemo {

QWidget* Navigator::open_settings(QWidget* main_window) {
    // main_window serves twice: show_once keys, blocks and centres by it, and the dialog receives
    // it as an argument.
    return show_once(QStringLiteral("settings"), main_window, true,
                     [&]() -> QWidget* { return new SettingDialog(context_, main_window); });
}

QWidget* Navigator::open_feature_keywords(QWidget* main_window) {
    // Its kind differs from that of the highlight editor, so asking for one never raises the
    // other.
    return show_once(QStringLiteral("featurekeywords"), main_window, true,
                     [&]() -> QWidget* { return new KeywordDialog(context_, main_window); });
}

QWidget* Navigator::open_highlight_keywords(QWidget* main_window) {
    // A repeated call for the same main window returns the editor already open.
    return show_once(QStringLiteral("highlightkeywords"), main_window, true,
                     [&]() -> QWidget* { return new LightKeyWordDialog(context_, main_window); });
}

}  // namespace kemo
