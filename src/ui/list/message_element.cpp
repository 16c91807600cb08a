/*
 * Holds a row's reference count, its extras and its link hit-testing, and leaves painting to
 * measure_and_paint, which also needs the owner. The count starts at one; whichever thread gives
 * up the last reference deletes the row.
 */
#include "ui/list/message_element.h"

#include "info/message_owner.h"
#include "ui/list/row_paint.h"

namespace kemo {

std::atomic<long> CMessageElementUI::live_{0};
const RecordExtras CMessageElementUI::kNoExtras{};

void CMessageElementUI::refresh_extras() {
    RecordExtras read = read_record_extras(record);
    extras_read_ = true;
    // Neither read as JSON: the same as no extras.
    if (!read.ext.parsed && !read.icons.is_array) {
        extras_.reset();
    } else {
        extras_ = std::make_unique<RecordExtras>(std::move(read));
    }
}

CMessageElementUI::CMessageElementUI() { live_.fetch_add(1); }

CMessageElementUI::~CMessageElementUI() { live_.fetch_sub(1); }

void CMessageElementUI::release(CMessageElementUI* row) {
    // acq_rel lets the deleting thread see what other holders wrote before they let go.
    if (row != nullptr && row->refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete row;
}

void CMessageElementUI::set_selected(bool selected, bool tell_owner) {
    if (tell_owner && owner_ != nullptr) {
        // Index -1 asks the owner for no selection.
        owner_->select_item(selected ? index_ : -1, false);
        return;
    }
    selected_ = selected;
}

int CMessageElementUI::link_at(QPoint point) const {
    for (std::size_t i = 0; i < links_.size(); ++i) {
        if (links_[i].area.contains(point)) return int(i);
    }
    return -1;
}

int CMessageElementUI::paint(QPainter* painter, const QRect& rect, const RowContext& context) {
    // A detached row has no owner to paint with and measures 0.
    if (owner_ == nullptr) return 0;
    return measure_and_paint(*this, *owner_, context, painter, rect);
}

}  // namespace kemo
