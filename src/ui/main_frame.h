#pragma once
// The main window: the live stream of one city in "Master", search results in "Search",
// the city tree, the counters; it receives everything the server sends after login.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "clientcomm/cgc_client_handler.h"
#include "info/city_list.h"
#include "ui/arrival_sound.h"
#include "ui/count_scaling.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace kemo {

class AppEvent;
class AppEventDispatcher;
class CMessageElementUI;
class CMessageListUI;
class CppSQLite3DB;
class IClient;
class LoginDialog;

class MainFrame : public QWidget, public CgcClientHandler {
    Q_OBJECT
  public:
    static constexpr int kCityRole = Qt::UserRole + 1;  // tree item: the city it follows
    static constexpr int kLinkRole = Qt::UserRole + 2;  // tree item: an application's link

    MainFrame(IClient& client, CppSQLite3DB& db, QWidget* parent = nullptr);
    ~MainFrame() override;

    // The layout file for an account of `reference_city`.
    static QString layout_for(const std::string& reference_city);

    bool is_alternate() const { return alternate_; }
    QWidget* control(const QString& name) const;
    CMessageListUI* master() const { return master_; }
    CMessageListUI* search() const { return search_; }
    QTreeWidget* tree() const { return tree_; }
    const QString& layout_name() const { return layout_name_; }
    int live_count() const { return live_count_; }
    int search_count() const { return search_count_; }
    // The service's last notice (title, content), kept for the popup.
    std::pair<std::string, std::string> service_notice();
    CountScaling count_scaling() const { return scaling_; }
    // The re-login window while it is open.
    LoginDialog* relogin_window() const;

    // The named control's "click" and a click on a tree element.
    void click(const QString& name);
    void tree_item_clicked(QTreeWidgetItem* item);

    void on_message(const IResponse& message) override;

  protected:
    struct Alternate {};
    MainFrame(IClient& client, CppSQLite3DB& db, QWidget* parent, Alternate);

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void build(QWidget* parent);
    void initialise();
    void wire_events();
    void build_tree();
    void apply_display_settings();
    void read_highlight_keywords();
    void change_type(int type, const QString& caption);
    void update_live_counter();
    void update_city_label();
    void set_label(const QString& name, const QString& markup, bool fixed_width = true);
    void relogin_result(int code);
    void open_relogin_window();
    void forced_offline(const QString& text);
    // Stops receiving server messages (the window is being replaced or destroyed).
    void retire();
    // Initialisation step 1: the skin picture behind the whole window.
    void apply_background(const QString& picture);
    void toggle_follow(const QString& button_name);
    void toggle_telephones(const QString& button_name);
    void open_row_link(CMessageElementUI* row, int link);

    IClient& client_;
    CppSQLite3DB& db_;
    const bool alternate_;
    const std::string reference_city_;
    QString layout_name_;
    QWidget* root_ = nullptr;
    CMessageListUI* master_ = nullptr;
    CMessageListUI* search_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    AppEventDispatcher* dispatcher_ = nullptr;
    CCityList cities_;
    CountScaling scaling_;
    int live_count_ = 0;
    int search_count_ = 0;
    int sound_switch_ = 0;
    bool search_mode_ = false;  // alternate layout: "Master" shows search results
    bool was_maximised_ = false;
    QPointer<LoginDialog> relogin_;
    ArrivalSound arrival_sound_;

    std::atomic<bool> search_panel_visible_{false};  // read by the handler
    std::atomic<bool> registered_{false};
    std::mutex mutex_;  // guards the texts the handler keeps
    std::string server_message_;
    std::string popup_title_, popup_content_;  // the service's notice (Sign 16)
};

}  // namespace kemo
