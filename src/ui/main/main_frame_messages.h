#pragma once
// The main window's part of the response dispatch: runs on the session's dispatch thread,
// reads what a server message carries and hands it to the window as an application event
// (code and value, a row travelling as the event's payload) through a bounded mailbox. It also does
// the few things that must happen on the dispatch thread itself: stopping the session after a
// refused automatic login, and asking again for the city and the search after a successful one.

#include <QObject>
#include <QPointer>
#include <atomic>
#include <mutex>
#include <string>
#include <utility>

#include "clientcomm/cgc_client_handler.h"
#include "ui/main/window_mailbox.h"

namespace kemo {

class IClient;

class MainFrameMessages : public CgcClientHandler {
  public:
    // Posts to `window`; `resumes_after_reconnect`: a login after a reconnection resumes
    // the window's city and its search, else the session goes back to the home city.
    MainFrameMessages(IClient& client, QObject& window, bool resumes_after_reconnect);
    ~MainFrameMessages() override;
    MainFrameMessages(const MainFrameMessages&) = delete;
    MainFrameMessages& operator=(const MainFrameMessages&) = delete;

    // Registers with the session / lets go of it (idempotent). A window being replaced
    // lets go first, so that the new window alone gets what the session says next.
    void attach();
    void detach();

    // Whether the search panel shows: a re-login then repeats the last search.
    void set_search_panel_visible(bool visible) { search_panel_visible_ = visible; }

    // What the window keeps of the server's texts.
    std::string server_message() const;                          // of a refused login (-1)
    std::pair<std::string, std::string> service_notice() const;  // title and content

    void on_message(const IResponse& message) override;

    // The window takes what waits for it, oldest first, when woken by `main_code::kMailbox`.
    // At most kMaxWaitingRows rows wait: beyond, the oldest waiting row is dropped.
    static constexpr std::size_t kMaxWaitingRows = 2'000;
    std::unique_ptr<AppEvent> take() { return mailbox_.take(); }
    const WindowMailbox& mailbox() const { return mailbox_; }

  private:
    void login_answer(const IResponse& message);
    void deliver(std::unique_ptr<AppEvent> event, bool row = false);
    void deliver(int code, std::intptr_t value = 0);

    IClient& client_;
    QObject& window_;
    const bool resumes_after_reconnect_;
    std::atomic<bool> attached_{false};
    std::atomic<bool> search_panel_visible_{false};
    WindowMailbox mailbox_{kMaxWaitingRows};
    mutable std::mutex mutex_;  // guards the texts below
    std::string server_message_;
    std::string notice_title_, notice_content_;
};

}  // namespace kemo
