/*
 * Turns server responses into application events for the window. on_message() chooses by the
 * response's sign, copies what the window needs out of the response, and deliver() puts the event
 * in the mailbox and wakes the window, which fetches it with take(). A login answer also acts on
 * the session here, before the window hears of it. Texts that the window reads later are kept
 * under mutex_ and stored before their event is delivered.
 */
#include "ui/main/main_frame_messages.h"

#include <algorithm>

#include "clientcomm/i_client.h"
#include "clientcomm/response.h"
#include "clientcomm/sotp_vocabulary.h"
#include "info/information_record.h"
#include "ui/framework/app_event.h"
#include "ui/list/message_element.h"
#include "ui/main/main_frame_codes.h"

namespace kemo {

MainFrameMessages::MainFrameMessages(IClient& client, QObject& window, bool resumes_after_reconnect)
    : client_(client), window_(window), resumes_after_reconnect_(resumes_after_reconnect) {}

MainFrameMessages::~MainFrameMessages() { detach(); }

// The kMailbox event carries no data: it only tells the window to empty the mailbox, and is posted
// only when put() returns true. `row` marks the events that carry a list row.
void MainFrameMessages::deliver(std::unique_ptr<AppEvent> event, bool row) {
    if (mailbox_.put(std::move(event), row)) post_app_event(&window_, main_code::kMailbox);
}

void MainFrameMessages::deliver(int code, std::intptr_t value) {
    deliver(std::make_unique<AppEvent>(code, value));
}

void MainFrameMessages::attach() {
    // exchange() returns the previous state, so a second attach() in a row does not register the
    // handler again.
    if (!attached_.exchange(true)) client_.add_handler(this);
}

void MainFrameMessages::detach() {
    // Removing waits for a dispatch in progress (the handler-list lock), so no call runs
    // into the window once this returns.
    if (attached_.exchange(false)) client_.remove_handler(this);
}

std::string MainFrameMessages::server_message() const {
    std::lock_guard lock(mutex_);
    return server_message_;
}

std::pair<std::string, std::string> MainFrameMessages::service_notice() const {
    std::lock_guard lock(mutex_);
    return {notice_title_, notice_content_};
}

// The result is delivered last on every path: when the window handles kReloginResult, a refused
// session has been told to stop and the text that server_message() returns for kServerError is
// already stored.
void MainFrameMessages::login_answer(const IResponse& message) {
    const int code = message.get_result();
    if (code == result::kServerError) {
        std::lock_guard lock(mutex_);
        server_message_ = message.get_string("Message");
    }
    if (code != result::kOk) {
        client_.stop();
    } else if (resumes_after_reconnect_ && client_.has_credentials()) {
        // Resume what the window showed: the same city (the session follows nothing after
        // a reconnection) and the last search when the search panel shows.
        const std::string city = client_.current_city();
        // The city was copied above, so CityChange() still gets the one from before this reset.
        client_.reset_current_city();
        client_.CityChange(city, client_.current_city_type());
        if (search_panel_visible_) {
            client_.SearchMsg(client_.last_search_city(), client_.last_search_key1(),
                              client_.last_search_key2(), client_.last_search_type());
        }
    } else {
        // The remembered city must not make this a no-op after a reconnection.
        client_.reset_current_city();
        client_.CityChange(client_.get_default_city(), notice_type::kAll);
    }
    deliver(main_code::kReloginResult, code);
}

void MainFrameMessages::on_message(const IResponse& message) {
    if (message.is_open()) return;
    // The record is filled here, during the dispatch, so the event owns its row and the window
    // needs nothing from the response. Only rows of the two live signs go through
    // keep_time_of_day().
    auto post_row = [&](int code, bool live) {
        RowPtr row = make_row();
        row->record.fill_from_response(message);
        if (live) keep_time_of_day(row->record);
        deliver(std::make_unique<AppEvent>(code, std::move(row)), true);
    };
    // A negative MsgCount becomes 0, so -1 announces an empty list while 35 stays 35.
    auto count = [&] { return std::max(0, message.get_int("MsgCount")); };
    switch (message.get_sign()) {
        case sign::kLogin:
            login_answer(message);
            break;
        case sign::kHistoryRow:
            post_row(main_code::kPlaceLive, false);
            break;
        case sign::kLiveNotice:
            post_row(main_code::kAppendLive, true);
            break;
        case sign::kSearchRow:
            post_row(main_code::kPlaceSearch, false);
            break;
        case sign::kSearchLive:
            // While the session's query is for the user's own messages, new search matches are not
            // added to that list.
            if (!client_.is_my_messages_query()) post_row(main_code::kAppendSearch, true);
            break;
        case sign::kCityChange:
            deliver(main_code::kLiveCount, count());
            break;
        case sign::kSearch:
        case sign::kMyMessages:
            deliver(main_code::kSearchCount, count());
            break;
        case sign::kLoggedInElsewhere:
            deliver(main_code::kLoggedInElsewhere);
            break;
        case sign::kServerLogout:
            deliver(std::make_unique<AppEvent>(
                main_code::kServerLogout,
                std::make_unique<std::string>(message.get_string("Reason"))));
            break;
        // One lock covers both texts, so service_notice() cannot pair a new title with an old
        // content. If two notices arrive before the window reacts, both events show the later one.
        case sign::kServiceNotice: {
            std::lock_guard lock(mutex_);
            notice_title_ = message.get_string("Title");
            notice_content_ = message.get_string("Content");
            deliver(main_code::kServiceNotice);
            break;
        }
        default:
            break;
    }
}

}  // namespace kemo
