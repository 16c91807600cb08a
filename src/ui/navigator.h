#pragma once
// Opens the program's windows: the one place that knows which class each window is, how
// it is shown (modal or not) and that a window already open is raised instead of opened
// twice. Windows ask the navigator for other windows and so never include each other.

#include <QHash>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kemo {

class BrowserFrame;
class CMessageElementUI;
class DetailDialog;
class LoginDialog;
class PopupDialog;
class WindowContext;
struct PopupNotice;

class Navigator {
  public:
    explicit Navigator(WindowContext& context) : context_(context) {}
    Navigator(const Navigator&) = delete;
    Navigator& operator=(const Navigator&) = delete;

    // The login window of the program's start, titled "登录" and centred on the screen;
    // the caller runs it.
    LoginDialog* make_start_login();

    // The re-login window of a main window (its code 1010): owned by `owner`, modal for
    // it, titled "登录" and centred on it, with the skin's background image and colour.
    // Raised when it is open already.
    LoginDialog* open_relogin(QWidget* owner, const QString& background_image,
                              std::uint32_t background_colour);

    // The main window of the account that just logged in: `MainFrameHN` for accounts of
    // 长沙, `MainFrame` for every other; 800 x 800 within the screen when restored, shown
    // maximised.
    QWidget* open_main_window();

    // "关于我们", modal for `owner`.
    QWidget* open_about(QWidget* owner);
    // Notification popups over `owner` (the main window), at the bottom right of its
    // screen; each is a new window that deletes itself when it closes (ui/popup).
    // A notice of the service, shown until closed.
    PopupDialog* open_notice_popup(QWidget* owner, const std::string& title,
                                   const std::string& content);
    // The notices fetched after login, in one popup; null (nothing shown) for none.
    PopupDialog* open_login_popup(QWidget* owner, const std::vector<PopupNotice>& notices);
    // The result of a publication, fading away after one second.
    PopupDialog* open_publish_result_popup(QWidget* owner, int result);

    // The detail view of a row of `owner`'s lists ("详细信息"), not modal, so that a
    // row double-clicked while it is open is handed to it instead (show_record).
    DetailDialog* open_detail(QWidget* owner, CMessageElementUI* row);
    // "行情分析" (ui/market), not modal, one per owner.
    QWidget* open_market(QWidget* owner);
    // "收藏夹", modal for `owner`.
    QWidget* open_favorites(QWidget* owner);
    // "管理屏蔽用户", modal for `owner`.
    QWidget* open_black_list_manager(QWidget* owner);
    // "用户信息" of the publisher `user_id`, modal for `owner`.
    QWidget* open_user_info(QWidget* owner, std::int32_t user_id);
    // "诚信评价规则" of the publisher `user_id`, modal for `owner`.
    QWidget* open_integrity(QWidget* owner, std::int32_t user_id);
    // The program's window for web pages of the back end, showing `url` and brought to
    // the front; one per owner, which shows the new page when it is open already.
    QWidget* open_web_page(QWidget* owner, const QUrl& url, const QString& title);
    // The search windows (navigator_search.cpp). `main_window` is the one told when a
    // search starts.
    // The search window titled `title`, on its page 0, 1 or 2.
    QWidget* open_search(QWidget* main_window, int page,
                         const QString& title = QStringLiteral("搜索"));
    // The saved-search editor, titled "信息定制与搜索": searching, or (`save_mode`) saving a
    // saved search.
    QWidget* open_saved_search_editor(QWidget* owner, QWidget* main_window, bool save_mode);
    QWidget* open_saved_search_manager(QWidget* main_window);
    QWidget* open_search_history_manager(QWidget* main_window);
    // The city picker titled "高级搜索城市选择"; `done` gets its result when "生  成" closes
    // it, and is not called when it is closed otherwise.
    QWidget* open_city_picker(QWidget* owner, std::function<void(const QString&)> done);

    // Display settings and keyword editors (navigator_settings.cpp), modal for
    // `main_window`, which their saves tell (codes 103 and 1009).
    // "配置中心".
    QWidget* open_settings(QWidget* main_window);
    // "定制特色关键字".
    QWidget* open_feature_keywords(QWidget* main_window);
    // "列表信息高亮关键字设置".
    QWidget* open_highlight_keywords(QWidget* main_window);

    // Application tabs (navigator_tabs.cpp).
    // The browser window of layouts without a tab strip, showing `url`: made (maximised)
    // on first use, one for the program, forgotten when it is closed.
    BrowserFrame* open_browser_frame(const QUrl& url);
    // The browser window while it is open.
    BrowserFrame* browser_frame() const;

    // Skins (navigator_skins.cpp).
    // "更换皮肤", modal for the main window: the installed skins with `current` marked;
    // `chosen` gets the number clicked.
    QWidget* open_skin_picker(QWidget* main_window, int current, std::function<void(int)> chosen);

    // Publishing (navigator_send.cpp). `main_window` shows the result popups.
    // "发布" on page 0, 1 or 2, modal for the main window.
    QWidget* open_send(QWidget* main_window, int page);
    // "本地发布", the single-box publishing window.
    QWidget* open_local_send(QWidget* main_window);
    // "重发管理", modal for the publishing window `owner`.
    QWidget* open_resend_manager(QWidget* owner);
    // "发布历史管理", modal for `owner`; `done` gets the chosen type (0 none, 1, 2) and text
    // (empty: none) when it closes.
    QWidget* open_send_history(QWidget* owner, std::function<void(int, const QString&)> done);

    // The window of `kind` opened from `owner`, while it is open.
    QWidget* open_window(const QString& kind, const QWidget* owner) const;

  private:
    // Shows the window `make` builds unless one of `kind` is open for `owner`, which is
    // raised instead. Modal windows block only their owner (they do not run an event loop
    // of their own), and every window is deleted when it closes.
    QWidget* show_once(const QString& kind, QWidget* owner, bool modal,
                       const std::function<QWidget*()>& make);

    WindowContext& context_;
    QHash<QString, QPointer<QWidget>> open_;
};

}  // namespace kemo
