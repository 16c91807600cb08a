#pragma once
// A row of an information list: one record and the state of its row. Rows are not widgets;
// the list paints them and routes mouse and key events to them. A row may be destroyed on
// the list's reclaim thread, so nothing here touches a window when it goes.
//
// Rows are reference counted: the list holds one reference per slot, and a view that shows
// a row (the detail view) takes another with RowHold, so clearing the list never destroys
// a row that is still on screen elsewhere.

#include <QRect>

class QPainter;
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "info/information_record.h"
#include "info/record_extras.h"

namespace kemo {

class IMessageOwnerUI;
struct RowContext;

class CMessageElementUI {
  public:
    static constexpr int kMaxLinks = 8;
    // Every service icon of a row can be a link.
    static_assert(kMaxServiceIcons <= std::size_t(kMaxLinks));

    CMessageElementUI();
    CMessageElementUI(const CMessageElementUI&) = delete;
    CMessageElementUI& operator=(const CMessageElementUI&) = delete;

    // Filled by whoever creates the row; the row's paint reads it.
    InformationRecord record;

    // The record's "Ext" and "Ico", read once: at the row's first paint, or here. A row
    // paints from these, so whoever gives `record` a new Ext or Ico after the row was
    // painted calls refresh_extras().
    void refresh_extras();
    const RecordExtras& extras() {
        if (!extras_read_) refresh_extras();
        return extras_ != nullptr ? *extras_ : kNoExtras;
    }

    int index() const { return index_; }
    IMessageOwnerUI* owner() const { return owner_; }
    // Puts the row into a list: owner and array index.
    void attach(IMessageOwnerUI* owner, int index) {
        owner_ = owner;
        index_ = index;
    }
    // Takes the row out of its list; it keeps its record.
    void detach() {
        owner_ = nullptr;
        selected_ = false;
        hovered_link_ = -1;
    }

    bool is_selected() const { return selected_; }
    // Marks the row; with `tell_owner` the owner's selection follows (select_item).
    void set_selected(bool selected, bool tell_owner = false);

    // Link areas (widget coordinates) and targets found at the last paint.
    int link_count() const { return int(links_.size()); }
    const QRect& link_area(int i) const { return links_[std::size_t(i)].area; }
    const std::string& link_target(int i) const { return links_[std::size_t(i)].target; }
    int link_at(QPoint point) const;  // index of the link area under `point`, -1 none
    int hovered_link() const { return hovered_link_; }
    void set_hovered_link(int link) { hovered_link_ = link; }

    // The composed mark-up of the last paint, kept while the row is on screen (where
    // screen readers read it); a list lets go of it once the row has left the screen, so
    // that a day of rows does not keep a second copy of every notice.
    const std::string& row_text() const { return row_text_; }
    void forget_row_text() { std::string().swap(row_text_); }

    // Composes, measures and paints the row with its top at rect.top(); returns its height.
    // A null painter only measures.
    int paint(QPainter* painter, const QRect& rect, const RowContext& context);

    // Reference counting. A new row has one reference, its creator's.
    void add_ref() { refs_.fetch_add(1, std::memory_order_relaxed); }
    static void release(CMessageElementUI* row);

    // Rows alive in the process (for leak checks in tests and benchmarks).
    static long live_count() { return live_.load(); }

  private:
    ~CMessageElementUI();
    friend int measure_and_paint(CMessageElementUI& row, const IMessageOwnerUI& owner,
                                 const RowContext& context, QPainter* painter, const QRect& rect);

    // What a row without "Ext" and "Ico" reads: it keeps no copy of its own.
    static const RecordExtras kNoExtras;

    struct Link {
        QRect area;
        int id = 0;  // the link's index in the row text
        std::string target;
    };

    // Thousands of rows stay in a list all day: what most rows do not have (links, extras)
    // takes no room in them.
    int index_ = 0;
    bool selected_ = false;
    bool extras_read_ = false;
    int hovered_link_ = -1;
    IMessageOwnerUI* owner_ = nullptr;
    std::vector<Link> links_;
    std::string row_text_;
    std::unique_ptr<RecordExtras> extras_;
    std::atomic<int> refs_{1};
    static std::atomic<long> live_;
};

// Deleter for std::unique_ptr: gives up the creator's reference.
struct RowRelease {
    void operator()(CMessageElementUI* row) const { CMessageElementUI::release(row); }
};
using RowPtr = std::unique_ptr<CMessageElementUI, RowRelease>;

inline RowPtr make_row() { return RowPtr(new CMessageElementUI); }

// A counted hold on a row, for views that show a row owned by a list.
class RowHold {
  public:
    RowHold() = default;
    explicit RowHold(CMessageElementUI* row) : row_(row) {
        if (row_) row_->add_ref();
    }
    RowHold(const RowHold& other) : RowHold(other.row_) {}
    RowHold(RowHold&& other) noexcept : row_(std::exchange(other.row_, nullptr)) {}
    RowHold& operator=(RowHold other) noexcept {
        std::swap(row_, other.row_);
        return *this;
    }
    ~RowHold() { CMessageElementUI::release(row_); }

    CMessageElementUI* get() const { return row_; }
    CMessageElementUI* operator->() const { return row_; }
    explicit operator bool() const { return row_ != nullptr; }

  private:
    CMessageElementUI* row_ = nullptr;
};

}  // namespace kemo
