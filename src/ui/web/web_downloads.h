#pragma once
// Downloads of the web pages: a page that offers a file gets it saved only where the user
// chooses; without a choice nothing is written. Every profile the views use is watched
// once.

#include <QString>
#include <functional>

class QWebEngineProfile;
class QWidget;

namespace kemo {

// Asks where to save a download: the full path, or empty for "do not save". `suggested`
// is the engine's proposal (the downloads folder and the file's name).
using SavePathChooser = std::function<QString(QWidget* owner, const QString& suggested)>;

// Replaces the file dialog (tests); an empty function restores it.
void set_save_path_chooser(SavePathChooser chooser);

// Handles the downloads of `profile` from now on; a second call changes nothing.
void watch_downloads(QWebEngineProfile* profile);

}  // namespace kemo
