/*
 * Maps the sign of a closed message to the history or live origin, fills a record from the message
 * and passes both to the recorder; open messages and other signs are dropped before a record is
 * built.
 */
#include "market/market_feed.h"

#include "clientcomm/response.h"
#include "clientcomm/sotp_vocabulary.h"
#include "info/information_record.h"
#include "market/market_recorder.h"

namespace kemo {

void MarketFeed::on_message(const IResponse& message) {
    if (message.is_open()) return;
    NoticeOrigin origin;
    switch (message.get_sign()) {
        case sign::kHistoryRow:
        case sign::kSearchRow:
            origin = NoticeOrigin::history;
            break;
        case sign::kLiveNotice:
        case sign::kSearchLive:
            origin = NoticeOrigin::live;
            break;
        default:
            return;
    }
    InformationRecord record;
    record.fill_from_response(message);
    recorder_.count(record, origin);
}

}  // namespace kemo
