#pragma once
// Downloads of the web pages: a page that offers a file gets it saved only where the user
// chooses; without a choice nothing is written. The web engine module asks here for every
// download of a profile the views use.

#include <QString>
#include <functional>

class QWidget;

namespace kemo {

// Asks where to save a download: the full path, or empty for "do not save". `suggested`
// is the engine's proposal (the downloads folder and the file's name).
using SavePathChooser = std::function<QString(QWidget* owner, const QString& suggested)>;

// Replaces the file dialog (tests); an empty function restores it.
void set_save_path_chooser(SavePathChooser chooser);

// Where to save the download `suggested`: the chooser set, else the file dialog.
QString choose_save_path(QWidget* owner, const QString& suggested);

}  // namespace kemo
