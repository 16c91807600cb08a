#pragma once
// Which side of the market a notice stands on, by its TypeID.
//
//   TypeID 1 (货源, cargo looking for a truck)          cargo
//   TypeID 5 (零担, less-than-truckload cargo)          cargo: it is goods waiting for
//                                                       room on a truck, like TypeID 1
//   TypeID 2 (车源, a truck looking for cargo)          trucks
//   0 (no type) and any other value                     neither; such notices still
//                                                       count in the totals ("all")
//
// The ratio (货/车比) is cargo over trucks.

#include <cstdint>

#include "clientcomm/sotp_vocabulary.h"

namespace kemo {

enum class NoticeSide { neither, cargo, trucks };

constexpr NoticeSide notice_side(std::int32_t type_id) {
    switch (type_id) {
        case notice_type::kCargo:
        case notice_type::kLessThanTruckload:
            return NoticeSide::cargo;
        case notice_type::kTrucks:
            return NoticeSide::trucks;
        default:
            return NoticeSide::neither;
    }
}

// Where a counted notice came from: pushed live (the followed stream, a followed
// search), or a line of the server's history (list and search pages, a merge of
// history pages). An hour whose figures have no live notice is marked "from history".
enum class NoticeOrigin : std::int32_t { live = 0, history = 1 };

}  // namespace kemo
