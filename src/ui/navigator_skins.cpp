// The navigator's skin picker.
#include "ui/navigator.h"
#include "ui/skins/skin_picker_dialog.h"
#include "ui/skins/skin_picture_loader.h"
#include "ui/window_context.h"

namespace kemo {

QWidget* Navigator::open_skin_picker(QWidget* main_window, int current,
                                     std::function<void(int)> chosen) {
    // The folder is worked out and chosen moved only when a picker is built; with one already
    // open, the new current and chosen are ignored.
    return show_once(QStringLiteral("skinpicker"), main_window, true, [&]() -> QWidget* {
        return new SkinPickerDialog(skin_folder(context_.data_folder), current, std::move(chosen),
                                    main_window);
    });
}

}  // namespace kemo
