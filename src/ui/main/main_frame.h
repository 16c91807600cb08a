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
class CityTree;
class CMessageElementUI;
class CMessageListUI;
class ListFeed;
class SideContent;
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
    bool is_alternate() const { return profile_.alternate; }
    const QString& layout_name() const { return profile_.layout; }
    QWidget* control(const QString& name) const;
    CMessageListUI* master() const { return master_; }
    CMessageListUI* search() const { return search_; }
    QTreeWidget* tree() const;
    int live_count() const { return live_count_; }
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
    // message), the header refreshed, and made the newest history entry (a history
    // entry by `history_id`).
    void run_stored_search(const SearchValues& search, std::optional<int> history_id);

  protected:
    struct Alternate {};
    MainFrame(WindowContext& context, QWidget* parent, Alternate);

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    MainFrame(WindowContext& context, QWidget* parent, MainFrameProfile profile);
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
    void toggle_live_alerts();
    void live_match(const std::string& message);
    // main_frame_web.cpp: the left web advertisement, or the full-size one first.
    void show_web_advertisement();
    void on_timer(int id);
    // main_frame_tools.cpp
    void start_desktop_program(const std::vector<std::string>& command, const QString& what,
                               const char* setting);
    void open_configured_page(const std::string& address);
    // main_frame_events.cpp
    void route_events();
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
    // Initialisation step 1: the skin picture behind the whole window.
    void apply_background(const QString& picture);
    void set_label(const QString& name, const QString& markup, bool fixed_width = true);
    void fill_provinces();
    void fill_cities(const QString& province);

    WindowContext& context_;
    const MainFrameProfile profile_;
    const std::string reference_city_;
    MainFrameMessages messages_;
    QWidget* root_ = nullptr;
    CMessageListUI* master_ = nullptr;
    CMessageListUI* search_ = nullptr;  // null in the alternate layout
    ListFeed* live_feed_ = nullptr;
    ListFeed* search_feed_ = nullptr;  // feeds "Master" in the alternate layout's search mode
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
    bool search_mode_ = false;      // alternate layout: "Master" shows search results
    bool advertisement_on_ = true;  // "leftAdBtn": the left web advertisement is wanted
    bool was_maximised_ = false;
    QPointer<LoginDialog> relogin_;
    ArrivalSound arrival_sound_;
    std::function<std::uint32_t()> tick_;
    std::uint32_t last_quick_search_ = 0;
    LiveAlerts* alerts_ = nullptr;
};

}  // namespace kemo
