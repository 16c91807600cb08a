#pragma once
// "详细信息": one notice in full, with everything a user can do with it — the publisher's
// telephone (fetched when the notice has none) and rating, calling, the profile, blocking
// the publisher, keeping the notice, the reservation page, and for the user's own notices
// marking them traded or deleting them.
//
// The view holds the row it shows (RowHold), so a list that is reset meanwhile does not
// destroy it; a changed record (traded, deleted) shows in the list at its next paint. It
// registers as a response handler while it exists and runs the rating fetch on a thread
// of its own, which it stops and joins before it goes.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "clientcomm/cgc_client_handler.h"
#include "info/detail_text.h"
#include "ui/framework/control_routes.h"
#include "ui/list/message_element.h"

class QMenu;
class QTimer;

namespace kemo {

class AppEvent;
class AppEventDispatcher;
class PhoneAssistant;
class WindowContext;

class DetailDialog : public QDialog, public CgcClientHandler {
    Q_OBJECT
  public:
    // Shows `row` (which may be null: an empty view until a row is handed over).
    DetailDialog(WindowContext& context, CMessageElementUI* row, QWidget* parent = nullptr);
    ~DetailDialog() override;

    // Shows `row` instead of the record shown so far: the view is filled anew, a rating
    // fetch for the previous record is abandoned.
    void show_record(CMessageElementUI* row);
    CMessageElementUI* row() const { return row_.get(); }

    // What the window does for each control, and the named control's click.
    // The window's own size, or more when its contents need it.
    QSize sizeHint() const override;
    const ControlRoutes& controls() const { return controls_; }
    void click(const QString& name);
    QWidget* control(const QString& name) const;

    // What the view shows and keeps.
    const std::string& phone_text() const { return phone_text_; }
    const std::string& rating_text() const { return rating_text_; }
    bool block_requested() const { return block_requested_; }
    std::int64_t mid() const { return mid_; }
    // The call menu of "CallTelbtn" as it would be shown for the phone text: one
    // "menu_tel_item" per number.
    std::unique_ptr<QMenu> make_call_menu();
    // The address "ReserveCarbtn" opens for the record shown.
    std::string reservation_address() const;
    // Whether the view waits for a telephone assistant it started.
    bool waiting_for_assistant() const;
    // Whether a rating fetch is running (tests wait for it).
    bool rating_running() const { return rating_busy_.load(); }

    void on_message(const IResponse& message) override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void declare_controls();
    void route_events();
    void fill();
    void fill_fields();
    void show_phone();
    void show_message_text();
    // The notice text and the block button after the block list changed.
    void show_block_state();
    void apply_own_notice_rules();
    void set_button(const char* name, bool enabled, const QString& caption = QString());
    void set_text(const char* name, const QString& text);
    void start_rating_fetch();
    void stop_rating_fetch();
    void ask_block();
    void keep_favourite();
    void reserve();
    void call();
    void dial(const QString& number);
    void download_assistant();

    WindowContext& context_;
    QWidget* root_ = nullptr;
    ControlRoutes controls_;
    AppEventDispatcher* dispatcher_ = nullptr;
    RowHold row_;
    DetailTextStyle style_;
    std::string phone_text_;
    std::string rating_text_;
    std::vector<std::string> phone_numbers_;
    std::int32_t global_id_ = 0;
    std::int32_t user_id_ = 0;
    std::int64_t mid_ = 0;
    // Read by the handler on the dispatch thread: a block waits for the profile.
    std::atomic<bool> block_requested_{false};
    std::uint64_t block_subscription_ = 0;
    std::unique_ptr<PhoneAssistant> assistant_;
    QTimer* assistant_wait_ = nullptr;  // the assistant was started; is it there yet?
    int assistant_tries_ = 0;
    bool assistant_started_ = false;  // started for the click being answered
    // The rating fetch: the thread, the record it is for (results of another are
    // discarded) and whether it still runs.
    std::jthread rating_;
    std::uint64_t rating_generation_ = 0;
    std::atomic<bool> rating_busy_{false};
};

}  // namespace kemo
