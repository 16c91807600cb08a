/*
 * Keeps the rows in one array, oldest first, and shows them newest at the top: display position i
 * is array index n - 1 - i. Rows arrive by line number in place_at_line or live in append.
 * Painting does the layout: it measures rows from first_visible_ down, records their rectangles in
 * painted_, fills empty slots with placeholders, posts requests for their pages and then fits the
 * scroll bar. Mouse handling and single-row repaints use those rectangles, so code that shifts
 * array indexes must also adjust painted_ and the stored indexes. Selection, clicks and page
 * requests leave through notify.
 */
#include "ui/list/message_list.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

#include "ui/framework/qt_window_timers.h"
#include "ui/list/row_paint.h"

namespace kemo {

// pacer_ installs its tick handler on *frame_timers_ while it is constructed, so the timers must
// be initialised first. Both callbacks fit the bar's range before the paint; the first posts an
// update, the second paints at once when the frame timer fires.
CMessageListUI::CMessageListUI(QWidget* parent)
    : QWidget(parent),
      frame_timers_(std::make_unique<QtWindowTimers>()),
      pacer_(
          *frame_timers_, &FramePacer::steady_now_us,
          [this] {
              sync_bar_range();
              update();
          },
          [this] {
              sync_bar_range();
              repaint();
          }) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Qt leaves the old pixels of an opaque widget in place, so paintEvent has to fill the area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CMessageListUI::~CMessageListUI() {
    for (CMessageElementUI* row : items_) {
        if (row == nullptr) continue;
        // Another view may still hold the row; detached, it keeps no pointer to the list being
        // destroyed.
        row->detach();
        CMessageElementUI::release(row);
    }
    items_.clear();
}

// The two names can yield different addresses, so the caller must cast the void pointer back to
// exactly IMessageOwnerUI for the first and CMessageListUI for the second. Any other name gives
// null.
void* CMessageListUI::get_interface(const QString& name) {
    if (name == QLatin1String("IMessageListUI")) return static_cast<IMessageOwnerUI*>(this);
    if (name == QLatin1String("MessageListUI")) return this;
    return nullptr;
}

// Null stands both for an index out of range and for a slot not loaded yet, so callers can pass -1
// and need a single test.
CMessageElementUI* CMessageListUI::row_at(int index) const {
    return index >= 0 && index < int(items_.size()) ? items_[std::size_t(index)] : nullptr;
}

bool CMessageListUI::scroll_bar_visible() const {
    // isHidden rather than isVisible: a bar in a window that is itself hidden is not visible, yet
    // still takes its part of the layout.
    return scroll_bar_ != nullptr && !scroll_bar_->isHidden();
}

// ---- filling and clearing -------------------------------------------------------------

void CMessageListUI::discard_rows() {
    // Rows leave the list now; a row that another view still holds outlives the queue.
    for (CMessageElementUI* row : items_) {
        // Owner pointers are cleared here, on the calling thread, before the rows can reach the
        // reclaim thread.
        if (row != nullptr) row->detach();
    }
    selected_ = -1;
    focused_ = -1;
    hover_index_ = -1;
    painted_.clear();
    on_screen_.clear();  // the rows go with the others, not at the next paint
    std::vector<CMessageElementUI*> rows;
    rows.swap(items_);
    if (rows.empty()) return;
    if (delayed_destroy_) {
        reclaimer_.discard(std::move(rows));
        return;
    }
    for (CMessageElementUI* row : rows) CMessageElementUI::release(row);
}

void CMessageListUI::reset(int total) {
    if (scroll_bar_visible()) set_scroll_pos(0);
    follow_ = true;
    discard_rows();
    total_ = std::clamp(total, 0, kMaxLines);
    dropped_ = 0;
    items_.assign(std::size_t(total_), nullptr);
    update();
}

bool CMessageListUI::place_at_line(RowPtr row, int line_num) {
    if (!row) return false;
    const long long index = static_cast<long long>(total_) - line_num - dropped_ - 1;
    if (index < 0 || index >= static_cast<long long>(items_.size())) return false;
    const auto j = static_cast<std::size_t>(index);
    if (CMessageElementUI* old = items_[j]) {
        old->detach();
        CMessageElementUI::release(old);
    }
    CMessageElementUI* raw = row.release();
    raw->attach(this, int(index));
    if (selected_ == int(index)) raw->set_selected(true);  // the slot stays the selection
    items_[j] = raw;
    // A loaded row is usually taller or shorter than its placeholder, so every row below
    // it moves: repaint the whole list, not just the slot, or the picture and the click
    // positions part ways.
    update();
    return true;
}

bool CMessageListUI::append(RowPtr row) {
    if (!row) return false;
    CMessageElementUI* raw = row.release();
    // The new row gets the highest index, so the indexes in selected_, focused_, hover_index_ and
    // painted_ stay right.
    raw->attach(this, int(items_.size()));
    items_.push_back(raw);
    if (!follow_ && scroll_bar_visible()) {
        // Keep the rows on screen where they are: the new row is above them.
        ++scroll_range_;
        ++first_visible_;
        // Range before value: the bar clamps a value to its current maximum, so a view at the very
        // end would slip by one row.
        set_bar_range(scroll_range_);
        set_bar_value(first_visible_);
    }
    if (items_.size() > std::size_t(kMaxLiveRows)) drop_oldest(int(items_.size()) - kMaxLiveRows);
    pacer_.request();
    return true;
}

void CMessageListUI::drop_oldest(int count) {
    count = std::min(count, int(items_.size()));
    if (count <= 0) return;
    // Released here rather than on the reclaim thread: that thread pauses between rows
    // and would fall behind a steady stream of appends. One row costs next to nothing.
    for (int j = 0; j < count; ++j) {
        if (CMessageElementUI* row = items_[std::size_t(j)]) {
            row->detach();
            CMessageElementUI::release(row);
        }
    }
    items_.erase(items_.begin(), items_.begin() + count);
    // A row passes its own index to the owner when it selects itself, so that index has to follow
    // the move in the array.
    for (std::size_t j = 0; j < items_.size(); ++j) {
        if (CMessageElementUI* row = items_[j]) row->attach(this, int(j));
    }
    dropped_ += count;
    // With 2 rows dropped, index 5 becomes 3 and index 1 becomes -1, no row. A selection lost this
    // way sends no itemselect.
    const auto shift = [count](int& index) { index = index >= count ? index - count : -1; };
    shift(selected_);
    shift(focused_);
    shift(hover_index_);
    std::erase_if(painted_,
                  [count](const std::pair<int, QRect>& row) { return row.first < count; });
    for (auto& row : painted_) row.first -= count;
    // The rows above keep their display positions; only the range below them shrinks.
    if (scroll_bar_visible()) {
        const int complete = visible_count_ - (last_partial_ && visible_count_ > 0 ? 1 : 0);
        scroll_range_ = std::max(int(items_.size()) - complete, 0);
        first_visible_ = std::min(first_visible_, scroll_range_);
        set_bar_range(scroll_range_);
        set_bar_value(first_visible_);
    }
}

void CMessageListUI::remove_all() {
    discard_rows();
    dropped_ = 0;
    hide_scroll_bar();
    first_visible_ = 0;
    scroll_range_ = 0;
    update();
}

CMessageElementUI* CMessageListUI::get_selected_row() const {
    return selected_ < 0 ? nullptr : row_at(selected_);
}

// ---- display values -----------------------------------------------------------------

void CMessageListUI::set_follow(bool follow) {
    // Following means standing at the top, where append leaves first_visible_ alone and new rows
    // come into view; without it, append moves the position along with the rows.
    if (follow && scroll_bar_visible()) set_scroll_pos(0);
    if (follow_ != follow) {
        follow_ = follow;
        update();
    }
}

// This setter and those below only store a value and ask for a paint. Heights are measured again
// in each paint of the rows, so a new font or text option needs no separate layout step.
void CMessageListUI::set_show_tel(bool shown) {
    tel_shown_ = shown;
    update();
}
void CMessageListUI::set_show_front(bool shown) {
    front_shown_ = shown;
    update();
}
void CMessageListUI::set_phone_mode(int mode) {
    phone_mode_ = mode;
    update();
}
void CMessageListUI::set_keywords(std::vector<std::string> keywords) {
    keywords_ = std::move(keywords);
    update();
}
void CMessageListUI::set_font(const std::string& face, const std::string& style, int size) {
    font_face_ = face;
    font_style_ = style;
    font_size_ = size;
    update();
}
void CMessageListUI::set_back_color(std::uint32_t argb) {
    back_color_ = argb;
    update();
}
void CMessageListUI::set_text_color(std::uint32_t rgb) {
    text_color_ = rgb;
    update();
}
void CMessageListUI::set_keyword_color(std::uint32_t rgb) {
    keyword_color_ = rgb;
    update();
}
void CMessageListUI::set_tel_color(std::uint32_t rgb) {
    tel_color_ = rgb;
    update();
}
void CMessageListUI::set_front_color(std::uint32_t rgb) {
    front_color_ = rgb;
    update();
}
void CMessageListUI::set_tail_color(std::uint32_t rgb) {
    tail_color_ = rgb;
    update();
}
void CMessageListUI::set_line_color(std::uint32_t rgb) {
    line_color_ = rgb;
    update();
}
void CMessageListUI::set_selected_image(const std::string& description) {
    selected_image_ = description;
    update();
}
void CMessageListUI::set_reference_city(std::string city) {
    reference_city_ = std::move(city);
    update();
}
void CMessageListUI::set_block_check(std::function<bool(std::int32_t)> is_blocked) {
    is_blocked_ = std::move(is_blocked);
    update();
}

// ---- selection ----------------------------------------------------------------------

bool CMessageListUI::select(int index, bool take_focus) {
    if (index == selected_) return true;
    const int previous = selected_;
    if (selected_ >= 0) {
        if (CMessageElementUI* old = row_at(selected_)) {
            old->set_selected(false);
            repaint_row(selected_);
        }
        selected_ = -1;
    }
    if (index < 0) return false;
    CMessageElementUI* row = row_at(index);
    if (row == nullptr) return false;
    selected_ = index;
    if (!row->is_selected()) {
        row->set_selected(true);
        repaint_row(index);
    }
    if (take_focus) {
        focused_ = index;
        setFocus();
    }
    emit notify(QStringLiteral("itemselect"), index, previous, nullptr);
    return true;
}

// ---- scrolling ----------------------------------------------------------------------

void CMessageListUI::set_scroll_pos(int pos) {
    pos = std::clamp(pos, 0, std::max(scroll_range_, 0));
    if (pos == first_visible_) {
        set_bar_value(pos);
        return;
    }
    first_visible_ = pos;
    set_bar_value(pos);
    update();
}

void CMessageListUI::line_up() { set_scroll_pos(first_visible_ - 1); }
void CMessageListUI::line_down() { set_scroll_pos(first_visible_ + 1); }
void CMessageListUI::page_up() { set_scroll_pos(first_visible_ - visible_count_); }
void CMessageListUI::page_down() { set_scroll_pos(first_visible_ + visible_count_); }
void CMessageListUI::home() { set_scroll_pos(0); }
void CMessageListUI::end() { set_scroll_pos(scroll_range_); }

void CMessageListUI::set_bar_value(int value) {
    if (scroll_bar_ == nullptr) return;
    // Unblocked, setValue would emit valueChanged and come back into set_scroll_pos.
    const QSignalBlocker block(scroll_bar_);
    scroll_bar_->setValue(value);
}

void CMessageListUI::set_bar_range(int range) {
    if (scroll_bar_ == nullptr) return;
    // A shorter range can make the bar change its value by itself; that must not reach
    // set_scroll_pos, as the callers settle first_visible_ themselves.
    const QSignalBlocker block(scroll_bar_);
    scroll_bar_->setRange(0, range);
    scroll_bar_->setPageStep(std::max(visible_count_, 1));
}

void CMessageListUI::place_scroll_bar() {
    if (scroll_bar_ == nullptr) return;
    const QRect area = contentsRect();
    const int width = scroll_bar_->sizeHint().width();
    // QRect::right() is the last column inside, hence the + 1: in an area of columns 0 to 199, a
    // bar 16 wide starts at 184.
    scroll_bar_->setGeometry(area.right() + 1 - width, area.top(), width, area.height());
}

void CMessageListUI::show_scroll_bar(int range) {
    if (scroll_bar_ == nullptr) {
        scroll_bar_ = new QScrollBar(Qt::Vertical, this);
        scroll_bar_->hide();
        scroll_bar_->setFocusPolicy(Qt::NoFocus);
        // Opaque, filled with the list's own background colour (what showed through it):
        // a change of the bar then repaints the bar alone, not the column of rows under it.
        scroll_bar_->setBackgroundRole(QPalette::Base);
        scroll_bar_->setAutoFillBackground(true);
        connect(scroll_bar_, &QScrollBar::valueChanged, this,
                [this](int value) { set_scroll_pos(value); });
    }
    in_bar_layout_ = true;
    scroll_range_ = range;
    first_visible_ = 0;
    set_bar_range(range);
    set_bar_value(0);
    place_scroll_bar();
    scroll_bar_->show();
    in_bar_layout_ = false;
    pacer_.request();  // the row area got narrower: the rows again, at the next frame
}

void CMessageListUI::hide_scroll_bar() {
    scroll_range_ = 0;
    first_visible_ = 0;
    if (scroll_bar_ == nullptr) return;
    set_bar_range(0);
    set_bar_value(0);
    if (!scroll_bar_->isHidden()) {
        scroll_bar_->hide();
        update();
    }
}

void CMessageListUI::update_scroll_bar() {
    // The range counts the rows that do not fit completely. With 50 rows and 8 painted, the last
    // one cut off, 7 are complete and the range is 43: at position 43 the last 7 rows fill the
    // view.
    int complete = visible_count_;
    if (last_partial_ && complete > 0) --complete;
    const int slot_total = int(items_.size());
    const int d = slot_total - complete;
    if (!scroll_bar_visible()) {
        if (complete < slot_total) show_scroll_bar(d);
        return;
    }
    if (d <= 0) {
        if (!in_bar_layout_) hide_scroll_bar();
        return;
    }
    place_scroll_bar();
    scroll_bar_->setPageStep(std::max(visible_count_, 1));
    if (scroll_bar_->maximum() != d) {
        scroll_range_ = std::abs(d);
        set_bar_range(scroll_range_);
        if (first_visible_ > scroll_range_) first_visible_ = scroll_range_;
        set_bar_value(first_visible_);
        if (scroll_range_ == 0) hide_scroll_bar();
    }
}

void CMessageListUI::sync_bar_range() {
    // The scroll bar is not opaque: changed during a paint, it would have the list under it
    // painted once more in the next pass, and with rows streaming in every such paint
    // changes it again. Set before the paint, its change joins the list's own paint.
    if (!scroll_bar_visible()) return;
    const int complete = visible_count_ - (last_partial_ && visible_count_ > 0 ? 1 : 0);
    const int range = int(items_.size()) - complete;
    // Showing and hiding stay with update_scroll_bar, which runs once the rows are measured; here
    // the row count of the last paint serves as an estimate.
    if (range <= 0 || scroll_bar_->maximum() == range) return;
    scroll_range_ = range;
    set_bar_range(scroll_range_);
    if (first_visible_ > scroll_range_) first_visible_ = scroll_range_;
    set_bar_value(first_visible_);
}

// ---- painting -----------------------------------------------------------------------

QRect CMessageListUI::row_area() const {
    QRect area = contentsRect();
    if (scroll_bar_visible()) area.setRight(area.right() - scroll_bar_->width());
    return area;
}

void CMessageListUI::paintEvent(QPaintEvent* event) {
    if (!event->rect().intersects(rect())) return;
    const QScreen* shown_on = screen();
    pacer_.set_refresh_rate(shown_on != nullptr ? shown_on->refreshRate() : 0.0);
    // A paint of all the rows shows every change (the opaque scroll bar paints itself).
    pacer_.painted((QRegion(row_area()) - event->region()).isEmpty());
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Base));

    int first_page = 0, second_page = 0;
    const QRect area = row_area();
    const bool lays_out_rows = !items_.empty() && area.intersects(event->rect());
    if (lays_out_rows) {
        painter.setClipRect(area);
        const RowContext context{reference_city_, is_blocked_ ? &is_blocked_ : nullptr};
        const int n = int(items_.size());
        const int bottom = area.top() + area.height();
        int y = area.top();
        visible_count_ = 0;
        last_partial_ = false;
        painted_.clear();
        // Every row from the top of the view is laid out even for a small update, because each
        // position depends on the heights above it; Qt clips the drawing itself to the updated
        // region.
        for (int i = first_visible_; i < n; ++i) {
            const int j = n - 1 - i;
            // A reference into the array: a placeholder made below stays in the slot, so the next
            // paint does not ask for its page again.
            CMessageElementUI*& slot = items_[std::size_t(j)];
            if (slot == nullptr) {
                // A line not loaded yet: a placeholder, and its page is asked for.
                slot = make_row().release();
                slot->attach(this, j);
                const long long line = total_ - j - dropped_ - 1;
                if (line >= kPageLines) {
                    const int page = int(line / kPageLines + 1);
                    if (first_page == 0 || page == first_page)
                        first_page = page;
                    else
                        second_page = page;
                }
            }
            const int height =
                slot->paint(&painter, QRect(area.left(), y, area.width(), bottom - y), context);
            painted_.emplace_back(j, QRect(area.left(), y, area.width(), height));
            y += height;
            ++visible_count_;
            if (y >= bottom) {
                last_partial_ = true;
                break;
            }
        }
        painter.setClipping(false);
    }
    // A paint of the scroll bar's strip alone (the bar repaints the list under it) measured
    // no rows: the bar keeps its range until the next paint of the rows.
    if (lays_out_rows || items_.empty()) update_scroll_bar();
    if (lays_out_rows) let_go_of_texts_off_screen();
    tell_screen_readers_if_rows_changed();
    // Posted rather than emitted: a receiver that places rows or resets the list would otherwise
    // change it inside this paint.
    if (first_page != 0) post_notify(QStringLiteral("getpagemsg"), first_page, 0, nullptr);
    if (second_page != 0) post_notify(QStringLiteral("getpagemsg"), second_page, 0, nullptr);
}

// Compares the rows of this paint with those of the last and drops the mark-up of the ones that
// went. The holds in on_screen_ keep a row alive even if append has dropped it meanwhile, so each
// pointer compared here is still valid.
void CMessageListUI::let_go_of_texts_off_screen() {
    std::vector<RowHold> shown;
    shown.reserve(painted_.size());
    for (const auto& [j, rect] : painted_) {
        if (CMessageElementUI* row = row_at(j)) shown.emplace_back(row);
    }
    for (const RowHold& was : on_screen_) {
        const bool still = std::any_of(shown.begin(), shown.end(),
                                       [&](const RowHold& row) { return row.get() == was.get(); });
        if (!still) was->forget_row_text();
    }
    on_screen_ = std::move(shown);
}

void CMessageListUI::tell_screen_readers_if_rows_changed() {
    // Screen readers see the rows on screen as the list's children: when another set of
    // rows is shown, they must read the children again.
    std::vector<const CMessageElementUI*> shown;
    shown.reserve(painted_.size());
    for (const auto& [j, rect] : painted_) shown.push_back(row_at(j));
    if (shown == announced_rows_) return;
    announced_rows_ = std::move(shown);
    emit shown_rows_changed();
    if (!QAccessible::isActive()) return;
    QAccessibleEvent event(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

void CMessageListUI::repaint_row(int index) {
    for (const auto& [j, rect] : painted_) {
        if (j == index) {
            update(rect);
            return;
        }
    }
}

void CMessageListUI::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (scroll_bar_visible()) update_scroll_bar();
}

void CMessageListUI::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (scroll_bar_visible()) update_scroll_bar();
}

// ---- input --------------------------------------------------------------------------

int CMessageListUI::index_at_point(QPoint point) const {
    for (const auto& [j, rect] : painted_) {
        if (rect.contains(point)) return row_at(j) != nullptr ? j : -1;
    }
    return -1;
}

void CMessageListUI::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focused_ >= 0) {
        if (CMessageElementUI* row = row_at(focused_)) {
            emit notify(QStringLiteral("itemactivate"), 0, 0, row);
            return;
        }
    }
    if (scroll_bar_visible()) {
        switch (event->key()) {
            case Qt::Key_Up:
                line_up();
                return;
            case Qt::Key_Down:
                line_down();
                return;
            case Qt::Key_PageUp:
                page_up();
                return;
            case Qt::Key_PageDown:
                page_down();
                return;
            case Qt::Key_Home:
                home();
                return;
            case Qt::Key_End:
                end();
                return;
            default:
                break;
        }
    }
    QWidget::keyPressEvent(event);
}

void CMessageListUI::wheelEvent(QWheelEvent* event) {
    if (!scroll_bar_visible()) {
        QWidget::wheelEvent(event);
        return;
    }
    // A notch is 120 units, but fine wheels and touchpads send less at a time, so the rest is
    // carried over. Three turns of 50 make 150: one line up, and 30 is kept.
    wheel_rest_ += event->angleDelta().y();
    while (wheel_rest_ >= 120) {
        line_up();
        wheel_rest_ -= 120;
    }
    while (wheel_rest_ <= -120) {
        line_down();
        wheel_rest_ += 120;
    }
    event->accept();
}

void CMessageListUI::mousePressEvent(QMouseEvent* event) {
    const int index = index_at_point(event->position().toPoint());
    if (index >= 0 && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)) {
        select_item(index, false);
        // The pressed row has the keyboard from now on: Enter activates it.
        focused_ = index;
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CMessageListUI::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const int index = index_at_point(point);
    if (index >= 0 && event->button() == Qt::LeftButton) {
        CMessageElementUI* row = row_at(index);
        const int link = row->link_at(point);
        if (link >= 0) emit notify(QStringLiteral("link"), link, 0, row);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void CMessageListUI::mouseDoubleClickEvent(QMouseEvent* event) {
    const int index = index_at_point(event->position().toPoint());
    if (index >= 0 && event->button() == Qt::LeftButton) {
        activate_row(index);
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

bool CMessageListUI::activate_row(int index) {
    CMessageElementUI* row = row_at(index);
    if (row == nullptr) return false;
    select_item(index, false);  // the second press of a double-click
    emit notify(QStringLiteral("itemactivate"), 0, 0, row);
    // Looked up again, because a receiver of itemactivate may have cleared or replaced the row.
    post_notify(QStringLiteral("itemdblclick"), 0, 0, row_at(index));
    return true;
}

void CMessageListUI::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const int index = index_at_point(point);
    CMessageElementUI* row = row_at(index);
    const int link = row != nullptr ? row->link_at(point) : -1;
    // hover_index_ names a row only while the pointer is on one of its links; plain text counts as
    // no hover.
    const int new_hover = link >= 0 ? index : -1;
    // The second test catches a move from one link to another in the same row.
    if (hover_index_ != new_hover || (row != nullptr && row->hovered_link() != link)) {
        // The old mark goes first: when both links are in one row, clearing after setting would
        // wipe the new one.
        if (CMessageElementUI* old = row_at(hover_index_)) {
            old->set_hovered_link(-1);
            repaint_row(hover_index_);
        }
        hover_index_ = new_hover;
        if (row != nullptr && link >= 0) {
            row->set_hovered_link(link);
            repaint_row(index);
        }
    }
    setCursor(link >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void CMessageListUI::leaveEvent(QEvent* event) {
    // No move event follows once the pointer has left, so the highlight would stay without this.
    if (CMessageElementUI* old = row_at(hover_index_)) {
        old->set_hovered_link(-1);
        repaint_row(hover_index_);
    }
    hover_index_ = -1;
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

// With the list as context, Qt drops the pending call if the list is destroyed first.
void CMessageListUI::post_notify(const QString& type, int first, int second,
                                 CMessageElementUI* row) {
    // Delivered after the current event; the row is held so a reset in between cannot
    // destroy it under the receiver.
    QMetaObject::invokeMethod(
        this,
        [this, type, first, second, hold = RowHold(row)] {
            emit notify(type, first, second, hold.get());
        },
        Qt::QueuedConnection);
}

}  // namespace kemo
