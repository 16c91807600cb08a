#pragma once
// A web view of the skin (class "CWebView"): the main window's left advertisement
// "WebAd" and its full-size one "WebFullAd", and the pages of the application tabs. The
// engine's own view is made when the first page is loaded, so a window whose view never
// shows a page does not start the engine. Every view uses the profile of WebProfile.
// Only web addresses (http, https) are shown; links that want a new window are
// reported with new_window_requested. Its context menu goes back, forward, reloads and
// hands the page to the desktop's browser; downloads are saved where the user chooses
// (web_downloads.h). The engine's part lives in the web engine module, loaded with the
// first page (web_engine_module.h); without the module the view stays empty.

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <memory>

class QMenu;
class QWebEngineProfile;
class QWebEngineView;

namespace kemo {

namespace web_engine {
class EngineView;
}

class CWebView : public QWidget {
    Q_OBJECT
  public:
    explicit CWebView(QWidget* parent = nullptr);
    ~CWebView() override;

    // The page the view goes to by itself (automatic navigation): at once when the view
    // is on screen, else as soon as it is shown. A new home page replaces the page shown.
    // False, changing nothing, unless `url` is a web address.
    bool set_home_page(const QUrl& url);
    const QUrl& home_page() const { return home_page_; }
    // Loads `url` now, shown or not. False, loading nothing, unless it is a web address.
    bool load_page(const QUrl& url);
    // Back to the home page; false when there is none.
    bool go_home();

    // The address and title of the page shown; empty before the first load.
    QUrl url() const;
    QString title() const;
    // The profile the view's pages use (WebProfile::current() at the first load); null
    // before it.
    QWebEngineProfile* profile() const { return profile_; }
    // The engine's view; null until the first page is loaded.
    QWebEngineView* engine_view() const;

    // The context menu as it would show now: "后退", "前进", "刷新", "在浏览器中打开"
    // (items named web_back, web_forward, web_reload, web_open_in_browser). The desktop's
    // browser gets the page's address without the private values; a page whose address
    // cannot be cleaned of them is not handed over (the item is disabled).
    std::unique_ptr<QMenu> make_context_menu();
    // Values this view's addresses may carry that never leave the program (the session
    // id, the client key, the password digest an application page was opened with).
    void add_private_values(const QStringList& values);
    // The address "在浏览器中打开" hands over for the page shown; invalid when none.
    QUrl outside_address() const;
    // Makes `object` reachable from the view's pages as the WebChannel object `name`
    // (window.kemo for "external", see web_external.h); set before the first load.
    void set_script_object(const QString& name, QObject* object);
    // From now on a page that fails to load is not shown with the engine's own error page:
    // a quiet panel in the program's look with `text` takes the view's place until a load
    // succeeds (set before the first load).
    void set_failure_placeholder(const QString& text);
    // The panel of set_failure_placeholder ("web_placeholder"); null without one.
    QWidget* failure_placeholder() const { return placeholder_; }

  signals:
    // A load ended: `ok` when the page arrived, with its title.
    void load_finished(bool ok, const QString& title);
    // A link or script of the page wants `url` (a web address) in a new window.
    void new_window_requested(const QUrl& url);
    // The page tried to go to `url`, which is not a web address; it stays where it is.
    void navigation_refused(const QUrl& url);
    // The page asked for a window for `url` without the user's click or key press.
    void new_window_refused(const QUrl& url);

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ensure_view();
    void navigate(const QUrl& url);
    void install_script_objects();
    void watch_input(QObject* object);

    QWebEngineProfile* profile_ = nullptr;
    std::unique_ptr<web_engine::EngineView> engine_;
    QWidget* view_ = nullptr;  // the engine's view (engine_->widget())
    QUrl home_page_;
    bool home_pending_ = false;  // the home page waits for the view to be shown
    QStringList private_values_;
    QString script_name_;
    QPointer<QObject> script_object_;
    QWidget* placeholder_ = nullptr;
};

}  // namespace kemo
