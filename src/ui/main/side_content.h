#pragma once
// The main window's content from the web back end: the login picture, the application
// list, the text advertisements (title and both strips) and the login popup. The fetches
// run on threads of their own (SideServices); each result comes back to the window as an
// application event and is stored and shown here, on the window's thread. A fetch that
// fails changes nothing. The text advertisements are fetched again every 30 minutes: by
// the update thread when one runs, else by a timer of this object.
//
// The object must go before the window it posts to: its destructor cancels and joins
// every fetch, so no result is posted to a window being destroyed.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "web/side_documents.h"
#include "web/side_query.h"

class QWidget;

namespace kemo {

class AppEventDispatcher;
class SideServices;
class WindowContext;

class SideContent : public QObject {
    Q_OBJECT
  public:
    // Results are posted to `window` and shown in the controls under `root`.
    SideContent(WindowContext& context, QWidget* window, QWidget* root);
    ~SideContent() override;

    // The codes 101, 102, 105 and 1013 of the window.
    void route(AppEventDispatcher& dispatcher);

    // After login: the login picture, the text advertisements and the application list.
    void start_first_fetches();
    // The login popup, once per window.
    void start_login_popup();
    // The text advertisements again.
    void refresh_text_ads();

    // Who the fetches are for: the account and its current city (the home city before
    // the first city change).
    QueryIdentity identity() const;
    // The left web panel's home page for the account, with a fresh token.
    std::string left_panel_url() const;

    // Shown or stored now (what the events do; tests call them with made-up documents).
    void show_text_ads(const QueryIdentity& who, const TextAds& ads);
    void store_login_picture(const QueryIdentity& who, const std::string& picture);
    void store_applications(const std::vector<AppLink>& apps);
    void show_login_popup(const LoginPopup& popup);

    // Whether a fetch is still running (its result may follow as an event).
    bool fetching() const;
    // Cancels and joins the running fetches; nothing is posted afterwards.
    void stop();

  private:
    void clear_strip(QWidget* strip);

    WindowContext& context_;
    QWidget* window_;
    QWidget* root_;
    std::unique_ptr<SideServices> services_;
    QTimer ad_refresh_;
    bool popup_started_ = false;
};

}  // namespace kemo
