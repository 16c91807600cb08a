#pragma once
// The browser profile of the program's web views: cookies, local storage and the HTTP
// cache, kept in one folder so that what the pages store (a login, a choice) survives a
// restart. The program names the folder once, after the QApplication exists and before
// the first window; while that object lives every web view uses its profile. Without one
// (window tests that never asked for it) views use the engine's default profile, which
// stays in memory and writes nothing to disk.
//
// The engine starts with the first profile, so the profile is made when the first view
// loads a page (or when the engine is prepared after the login, web_warm_up.h), not
// before: a start-up without web pages does not pay for the engine. Making it loads the
// web engine module (web_engine_module.h); without the module there is no profile.

#include <QString>

class QWebEngineProfile;

namespace kemo {

class WebProfile {
  public:
    // Remembers `folder`; it becomes the profile new views use. There is one at a time.
    explicit WebProfile(const QString& folder);
    // Every view that used the profile must be gone by now.
    ~WebProfile();
    WebProfile(const WebProfile&) = delete;
    WebProfile& operator=(const WebProfile&) = delete;

    const QString& folder() const { return folder_; }
    // The profile, stored in the folder (created private to the user); made on first use.
    QWebEngineProfile* profile();

    // The profile of the WebProfile that lives, else the engine's default profile; null
    // when the engine module cannot be loaded.
    static QWebEngineProfile* current();
    // Whether a profile of either kind was made by now (makes none).
    static bool current_made();

  private:
    QString folder_;
    QWebEngineProfile* profile_ = nullptr;
};

}  // namespace kemo
