#pragma once
// The main window: the live stream of one city in "Master", search results in "Search",
// the city tree, the counters; it receives everything the server sends after login.
//
// The window is built from parts kept in files of their own: the description of its
// class and layout (MainFrameProfile), the server-message handler (MainFrameMessages),
// the city and application tree (CityTree) and its two lists with their sources
// (ListFeed). This class builds and runs them; its commands (the control table) are in
// main_frame_commands.cpp, the application events in main_frame_events.cpp.
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "info/city_list.h"
#include "ui/framework/arrival_sound.h"
#include "ui/framework/control_routes.h"
#include "ui/main/count_scaling.h"
#include "ui/main/main_frame_messages.h"
#include "ui/main/main_frame_profile.h"

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace kemo {

class AppEvent;
class AppEventDispatcher;
class AppTabs;
class CExternal;
class CityTree;
class CMessageElementUI;
class CMessageListUI;
class ListFeed;
class SideContent;
class SkinFollower;
struct SkinConfig;
class WindowTimers;
class LiveAlerts;
class LoginDialog;
class WindowContext;
struct SearchValues;

class MainFrame : public QWidget {
    Q_OBJECT
  public:
    explicit MainFrame(WindowContext& context, QWidget* parent = nullptr);
    ~MainFrame() override;

    const MainFrameProfile& profile() const { return profile_; }
    // `MainFrameHN`: "Master" shows the live stream and search results in turn.
    bool is_alternate() const { return profile_.master_shows_searches; }
    const QString& layout_name() const { return profile_.layout; }
    QWidget* control(const QString& name) const;
    CMessageListUI* master() const { return master_; }
    CMessageListUI* search() const { return search_; }
    QTreeWidget* tree() const;
    int live_count() const { return live_count_; }
    // What the session has handed over and the window has not taken yet.
    const WindowMailbox& mailbox() const { return messages_.mailbox(); }
    int search_count() const { return search_count_; }
    CountScaling count_scaling() const { return scaling_; }
    // The service's last notice (title, content), kept for the popup.
    std::pair<std::string, std::string> service_notice() const {
        return messages_.service_notice();
    }
    // The re-login window while it is open.
    LoginDialog* relogin_window() const;
    // The content from the web back end (advertisements, applications, login popup).
    SideContent& side_content() const { return *side_; }
    // The window's numbered timers (205: the full-size advertisement's time is up).
    WindowTimers& timers() const { return *timers_; }

    // What the window does for its controls and for the items of its popup menus.
    const ControlRoutes& controls() const { return controls_; }
    const ControlRoutes& menu_items() const { return menu_items_; }
    // The named control's "click", or the named menu item's "menu".
    void click(const QString& name);
    // The popup menu a menu button opens, built as it would be shown.
    std::unique_ptr<QMenu> make_menu(const QString& button);
    // The search panel's header: `text`, or the description of the last search when empty.
    void refresh_search_header(const QString& text);
    // A click on an element of the city and application tree.
    void tree_item_clicked(QTreeWidgetItem* item);

    // Searches (main_frame_search.cpp).
    // The clock of the quick search's pause and of the live alerts (milliseconds, 32 bits
    // wrapping); the boot tick count unless a test gives its own.
    void set_tick_source(std::function<std::uint32_t()> tick);
    // The desktop alerts of live matches while the window is in the background.
    LiveAlerts* live_alerts() const { return alerts_; }
    // Runs a stored search: sent when the account may search its city (else the scope
    // message, and the main layout's header refreshed as it was), the header refreshed,
    // and made the newest history entry (a history entry by `history_id`). A refused
    // search leaves the alternate layout on its live stream; one that could not be sent
    // is said so and goes nowhere else.
    void run_stored_search(const SearchValues& search, std::optional<int> history_id);

    // Application tabs (main_frame_tabs.cpp).
    // Opens an application: a new tab after the others (and its TabHistory_tbl row) when
    // the layout has a tab strip, else the browser window. Empty texts open nothing.
    void open_app_tab(QString title, QString url_template, bool closable, bool select);
    // The position (1 or more) of the tab titled `title`, or -1.
    int find_tab(const QString& title) const;
    // Shows the tab at `position`; out of range does nothing.
    void select_tab(int position);
    // The fixed tabs of 扬州 accounts on the partner server.
    void open_city_tabs();
    // The tab strip; null in layouts without one.
    AppTabs* app_tabs() const { return tabs_; }
    // An application's address for this account: every placeholder filled, KEMO_RANDOM
    // only for the browser window, the secrets only for the web back end and the
    // partner server.
    QUrl app_address(const QString& title, const QString& url_template, bool browser) const;
    // The tab-history menu of "historylable".
    std::unique_ptr<QMenu> make_tab_history_menu();

    // Skins (main_frame_skin.cpp).
    static constexpr int kSkinFadeTimer = 201;  // background cross-fade step, 50 ms
    static constexpr int kSkinTipTimer = 203;   // hides the skin's tip after 15 s
    // Applies skin package `number` (0: the built-in skin) to this window and tells every
    // open window; false, with nothing changed, when it is the current skin or cannot be
    // read.
    bool apply_skin(int number);
    // The skin picker's choice: kept for the next start and applied at once.
    void choose_skin(int number);
    int skin_number() const { return skin_number_; }  // -1: none applied
    int skin_fade() const { return skin_fade_; }
    const QString& background_image() const { return background_image_; }
    SkinFollower& skin_follower() const { return *skin_follower_; }

  protected:
    // A window of the class and layout `profile` describes, whatever the account's city.
    MainFrame(WindowContext& context, QWidget* parent, MainFrameProfile profile);

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void build();
    void initialise();
    // main_frame_commands.cpp
    void declare_controls();
    void declare_menu_items();
    void declare_tool_items();
    void show_menu(const QString& button);
    void log_out();
    void cancel_auto_login();
    void toggle_arrival_sound();
    void show_my_messages();
    void close_search_panel();
    void toggle_search_panel_size();
    void toggle_left_panel();
    void toggle_advertisement();
    void change_type(int type, const QString& caption);
    void toggle_ltl();
    void back_to_home_city();
    void toggle_follow(const QString& button_name);
    void toggle_telephones(const QString& button_name);
    void change_font_size(int step);
    void toggle_panel(const char* panel);
    void city_clicked(const QString& city);
    void open_row_link(CMessageElementUI* row, int link);
    // main_frame_search.cpp
    void declare_search_controls();
    void declare_search_menu_items();
    static bool is_search_menu(const QString& button);
    std::unique_ptr<QMenu> make_search_menu(const QString& button);
    std::uint32_t tick_now() const;
    void quick_search();
    void search_started();
    void run_followed_search();
    void run_saved_search(int id);
    void run_history_entry(int id);
    void restore_search_panel();
    void start_live_alerts();
    void live_match(const std::string& message);
    // main_frame_settings.cpp
    void open_settings();
    void read_search_alert();
    // main_frame_web.cpp: the left web advertisement, or the full-size one first.
    void show_web_advertisement();
    void on_timer(int id);
    // main_frame_tabs.cpp
    void build_tabs();
    void open_fixed_app(const QString& title);
    void open_page_tab(const QUrl& url);
    void show_in_browser_frame(const QUrl& url);
    // Whether the strip holds as many tabs as it may; says so to the user when it does.
    bool tabs_full();
    void tab_selection_changed(int position);
    void open_tab_history_entry(int id);
    // main_frame_tools.cpp
    void start_desktop_program(const std::vector<std::string>& command, const QString& what,
                               const char* setting);
    void open_configured_page(const std::string& address);
    // main_frame_events.cpp
    void route_events();
    void take_messages();
    // Publishing (main_frame_send.cpp): the buttons, menu items and codes that open the
    // publishing windows.
    void declare_send_controls();
    void declare_send_menu_items();
    void route_send_events();
    void apply_display_settings();
    void read_highlight_keywords();
    void update_live_counter();
    void update_city_label();
    void relogin_result(int code);
    void open_relogin_window();
    void forced_offline(const QString& text);
    // main_frame_skin.cpp: the background, and the skin kept from the last run.
    void start_skins();
    void apply_skin_look(const SkinConfig& config);
    void place_skin_tip();
    void skin_timer(int id);
    void set_label(const QString& name, const QString& markup, bool fixed_width = true);
    void fill_provinces();
    void fill_cities(const QString& province);

    WindowContext& context_;
    const MainFrameProfile profile_;
    const std::string reference_city_;
    MainFrameMessages messages_;
    QWidget* root_ = nullptr;
    CMessageListUI* master_ = nullptr;
    CMessageListUI* search_ = nullptr;  // null where "Master" shows searches
    ListFeed* live_feed_ = nullptr;
    ListFeed* search_feed_ = nullptr;  // the live feed where "Master" shows searches
    CityTree* tree_ = nullptr;
    std::unique_ptr<SideContent> side_;
    std::unique_ptr<WindowTimers> timers_;
    AppEventDispatcher* dispatcher_ = nullptr;
    ControlRoutes controls_;
    ControlRoutes menu_items_;
    CCityList cities_;
    CountScaling scaling_;
    int live_count_ = 0;
    int search_count_ = 0;
    int sound_switch_ = 0;
    bool search_mode_ = false;      // "Master" shows search results
    bool advertisement_on_ = true;  // "leftAdBtn": the left web advertisement is wanted
    bool was_maximised_ = false;
    QPointer<LoginDialog> relogin_;
    ArrivalSound arrival_sound_;
    std::function<std::uint32_t()> tick_;
    std::uint32_t last_quick_search_ = 0;
    LiveAlerts* alerts_ = nullptr;
    AppTabs* tabs_ = nullptr;        // null without "TabCtrl" and "switch"
    CExternal* external_ = nullptr;  // the script object of "WebAd"
    SkinFollower* skin_follower_ = nullptr;
    int skin_number_ = -1;
    int skin_fade_ = 255;
    QString background_image_ = QStringLiteral("bg0.png");
    QString next_background_;
};

}  // namespace kemo
