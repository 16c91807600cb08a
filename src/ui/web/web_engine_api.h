#pragma once
// What the program asks of the web engine module (libkemo_web_engine.so) and what the
// module answers. The program does not link the engine: the module does, and is loaded
// the first time a view needs the engine (web_engine_module.h). Only plain Qt types and
// forward declarations of the engine's cross this line; both sides are built together,
// so the module's entry point refuses a different kApiVersion.

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QObject;
class QPoint;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace kemo::web_engine {

inline constexpr int kApiVersion = 1;

// The name of the module's entry point: extern "C" Engine* kemo_web_engine_entry(int).
inline constexpr const char* kEntryName = "kemo_web_engine_entry";

// What a view hears from its page (on the UI thread).
struct PageHooks {
    std::function<void(bool ok, const QString& title)> load_finished;
    std::function<void(const QUrl&)> new_window_requested;
    std::function<void(const QUrl&)> navigation_refused;
    std::function<void(const QUrl&)> new_window_refused;
    std::function<void(const QPoint&)> context_menu;  // in the engine view's coordinates
};

// Asks where to save a download: the full path, or empty for "do not save".
using SaveChooser = std::function<QString(QWidget* owner, const QString& suggested)>;

// The engine's view of one CWebView with the page that keeps it on the web (CWebPage).
// The view widget belongs to the parent given at its making; this object only drives it
// and must go before that parent's children do.
class EngineView {
  public:
    virtual ~EngineView() = default;
    virtual QWidget* widget() = 0;
    virtual QWebEngineView* view() = 0;
    virtual void load(const QUrl& url) = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    virtual bool can_go_back() const = 0;
    virtual bool can_go_forward() const = 0;
    virtual void go_back() = 0;
    virtual void go_forward() = 0;
    virtual void reload() = 0;
    // The user pressed a mouse button or key on the view (see CWebPage).
    virtual void allow_new_window() = 0;
    virtual void set_error_page_enabled(bool enabled) = 0;
    // Makes `object` the WebChannel object `name` of the view's pages (window.kemo); once.
    virtual void install_script_object(const QString& name, QObject* object) = 0;
};

class Engine {
  public:
    virtual ~Engine() = default;
    // A disk profile stored in `folder`; freed with delete_profile.
    virtual QWebEngineProfile* make_profile(const QString& folder) = 0;
    virtual void delete_profile(QWebEngineProfile* profile) = 0;
    // The engine's own profile (in memory only).
    virtual QWebEngineProfile* default_profile() = 0;
    // Downloads of `profile` are saved only where `choose` says; a second call changes
    // nothing.
    virtual void watch_downloads(QWebEngineProfile* profile, SaveChooser choose) = 0;
    // A view (a child of `parent`, not yet in a layout) with a page of `profile`.
    virtual std::unique_ptr<EngineView> make_view(QWidget* parent, QWebEngineProfile* profile,
                                                  PageHooks hooks) = 0;
    // Starts the engine's processes for `profile` with a hidden blank page, which goes as
    // soon as a view is made (or with free_warm_page).
    virtual void warm_up(QWebEngineProfile* profile) = 0;
    virtual bool warmed_up() const = 0;
    virtual void free_warm_page() = 0;
};

}  // namespace kemo::web_engine
