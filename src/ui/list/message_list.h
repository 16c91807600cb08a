#pragma once
// The scrolling list of information records, newest at the top. It is a paged, virtual
// list: reset(total) sizes it with empty slots, records are placed by line number as pages
// arrive, live records are appended at the top, and a paint that meets empty slots puts
// placeholders there and asks the window for the missing pages ("getpagemsg"). The list
// scrolls by whole rows; rows measure and paint themselves.
//
// Array index 0 is shown at the bottom, the last index at the top: with n slots the row
// at index j is at display position n - 1 - j.

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/display_defaults.h"
#include "info/message_owner.h"
#include "ui/list/frame_pacer.h"
#include "ui/list/message_element.h"
#include "ui/list/row_reclaimer.h"

class QScrollBar;

namespace kemo {

class CMessageListUI : public QWidget, public IMessageOwnerUI {
    Q_OBJECT
    Q_PROPERTY(int sepheight READ sep_height WRITE set_sep_height)
    Q_PROPERTY(QString sepimm READ sep_imm WRITE set_sep_imm)

  public:
    static constexpr int kPageLines = 30;
    // The most lines a list is sized for, whatever total the server reports: the newest
    // 100,000 lines (3,334 pages) are more than anyone scrolls through, and a corrupt or
    // hostile count must not allocate gigabytes of slots. Lines beyond it are not shown.
    static constexpr int kMaxLines = 100'000;
    // The most slots a list keeps once live rows are appended: an append beyond it drops the
    // oldest slots (the bottom rows, or history lines not loaded yet), so that a server
    // pushing notices for hours, or faster than anyone reads them, cannot grow the
    // window's memory without end. 5,000 rows are about 7 MiB and far more than anyone
    // scrolls back through; older notices are still found by searching.
    static constexpr int kMaxLiveRows = 5'000;

    explicit CMessageListUI(QWidget* parent = nullptr);
    ~CMessageListUI() override;

    // The skin's names for this control: "IMessageListUI" gives the owner interface,
    // "MessageListUI" the list itself.
    void* get_interface(const QString& name);

    // Filling and clearing. `total` is bounded to kMaxLines.
    void reset(int total);
    bool place_at_line(RowPtr row, int line_num);
    // A live row on top; beyond kMaxLiveRows slots the oldest are dropped. Its repaint is
    // paced to the screen's frames: a stream of rows paints at most once a frame.
    bool append(RowPtr row);
    void remove_all();
    CMessageElementUI* get_selected_row() const;

    // Display values; each repaints.
    void set_follow(bool follow);
    void set_show_tel(bool shown);
    void set_show_front(bool shown);
    void set_phone_mode(int mode);
    void set_keywords(std::vector<std::string> keywords);
    void set_font(const std::string& face, const std::string& style, int size);
    void set_back_color(std::uint32_t argb);
    void set_text_color(std::uint32_t rgb);
    void set_keyword_color(std::uint32_t rgb);
    void set_tel_color(std::uint32_t rgb);
    void set_front_color(std::uint32_t rgb);
    void set_tail_color(std::uint32_t rgb);
    void set_line_color(std::uint32_t rgb);
    void set_selected_image(const std::string& description);

    // What rows need beyond the owner interface: the account's reference city (the local
    // notice logo) and the blocked publishers.
    void set_reference_city(std::string city);
    void set_block_check(std::function<bool(std::int32_t)> is_blocked);
    const std::string& reference_city() const { return reference_city_; }

    // IMessageOwnerUI.
    std::uint32_t get_back_color() const override { return back_color_; }
    std::uint32_t get_text_color() const override { return text_color_; }
    std::uint32_t get_keyword_color() const override { return keyword_color_; }
    std::uint32_t get_tel_color() const override { return tel_color_; }
    std::uint32_t get_front_color() const override { return front_color_; }
    std::uint32_t get_tail_color() const override { return tail_color_; }
    std::string get_font_face() const override { return font_face_; }
    std::string get_font_style() const override { return font_style_; }
    int get_font_size() const override { return font_size_; }
    std::string get_selected_image() const override { return selected_image_; }
    std::uint32_t get_line_color() const override { return line_color_; }
    void select_item(int index, bool take_focus) override { select(index, take_focus); }
    bool is_tel_shown() const override { return tel_shown_; }
    bool is_front_shown() const override { return front_shown_; }
    std::vector<std::string> get_keywords() const override { return keywords_; }
    int get_phone_mode() const override { return phone_mode_; }

    // Selection; returns whether `index` is now the selection.
    bool select(int index, bool take_focus);
    int selected_index() const { return selected_; }
    // What a double-click on the row at `index` does: selects it, sends "itemactivate" and
    // then, after the current event, "itemdblclick". False when there is no such row.
    bool activate_row(int index);

    // Scrolling by whole rows.
    void line_up();
    void line_down();
    void page_up();
    void page_down();
    void home();
    void end();
    void set_scroll_pos(int pos);

    // State, for the window and for tests.
    int total() const { return total_; }
    int slot_count() const { return int(items_.size()); }
    CMessageElementUI* row_at(int index) const;
    int first_visible() const { return first_visible_; }
    int scroll_range() const { return scroll_range_; }
    int visible_count() const { return visible_count_; }
    bool last_row_partial() const { return last_partial_; }
    bool follow() const { return follow_; }
    // The rows laid out at the last paint, top to bottom: array index and rectangle.
    const std::vector<std::pair<int, QRect>>& painted_rows() const { return painted_; }
    bool scroll_bar_visible() const;
    QScrollBar* scroll_bar() const { return scroll_bar_; }
    // Where the rows are drawn: the contents without the scroll bar when it shows (the bar
    // is opaque and paints itself). A paint covering it shows every change of the rows.
    QRect row_area() const;
    // With delayed destroy (the default) discarded rows go to the reclaim thread; without
    // it they are released at once.
    void set_delayed_destroy(bool on) { delayed_destroy_ = on; }
    bool delayed_destroy() const { return delayed_destroy_; }
    // Arrays waiting for the reclaim thread.
    std::size_t discard_pending() const { return reclaimer_.pending(); }

    int sep_height() const { return sep_height_; }
    void set_sep_height(int height) { sep_height_ = height; }
    QString sep_imm() const { return sep_imm_ ? QStringLiteral("true") : QStringLiteral("false"); }
    void set_sep_imm(const QString& value) { sep_imm_ = value == QLatin1String("true"); }

  signals:
    // The framework notifications of the list and its rows: "getpagemsg" (page, 0),
    // "itemselect" (new index, previous index), "itemactivate" (0, 0), "itemdblclick" (0, 0)
    // and "link" (link index, 0). `row` is the row that sent it, or null for the list.
    void notify(const QString& type, int first, int second, kemo::CMessageElementUI* row);
    // A paint showed another set of rows than the one before (screen readers are told).
    void shown_rows_changed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void discard_rows();
    // Drops the `count` oldest slots (the bottom ones); the rows above move down.
    void drop_oldest(int count);
    void update_scroll_bar();
    // Brings the shown scroll bar's range up to the slots before a repaint.
    void sync_bar_range();
    void place_scroll_bar();
    void show_scroll_bar(int range);
    void hide_scroll_bar();
    void set_bar_value(int value);
    void set_bar_range(int range);
    // The visible row under `point` (hit-tested from the first visible row down).
    int index_at_point(QPoint point) const;
    void repaint_row(int index);
    void tell_screen_readers_if_rows_changed();
    void let_go_of_texts_off_screen();
    void post_notify(const QString& type, int first, int second, CMessageElementUI* row);

    std::vector<CMessageElementUI*> items_;
    int total_ = 0;
    // Oldest slots dropped since the last reset: line = total - index - dropped - 1.
    long long dropped_ = 0;
    int first_visible_ = 0;
    int scroll_range_ = 0;
    int visible_count_ = 0;
    bool last_partial_ = false;
    int selected_ = -1;
    int focused_ = -1;  // row with the keyboard (Enter activates it)
    bool follow_ = true;
    bool tel_shown_ = true;
    bool front_shown_ = true;
    int phone_mode_ = 0;
    // Until the window applies its settings: the built-in display values. The background
    // is that of the even rows, drawn opaque.
    std::uint32_t back_color_ = display_defaults::kOpaque | display_defaults::kListEvenRowColor;
    std::uint32_t text_color_ = display_defaults::kListTextColor;
    std::uint32_t keyword_color_ = display_defaults::kListKeywordColor;
    std::uint32_t tel_color_ = display_defaults::kListTelColor;
    std::uint32_t front_color_ = display_defaults::kListFrontColor;
    std::uint32_t tail_color_ = display_defaults::kListTailColor;
    int font_size_ = display_defaults::kListFontSizeStored;
    std::uint32_t line_color_ = display_defaults::kListLineColor;
    std::string font_face_{display_defaults::kListFontFace};
    std::string font_style_;
    std::string selected_image_{display_defaults::kListSelectedImage};
    std::vector<std::string> keywords_;
    std::string reference_city_;
    std::function<bool(std::int32_t)> is_blocked_;
    int sep_height_ = 0;
    bool sep_imm_ = false;

    QScrollBar* scroll_bar_ = nullptr;
    bool in_bar_layout_ = false;
    bool delayed_destroy_ = true;
    int wheel_rest_ = 0;
    // Rows drawn at the last paint with their rectangles, top to bottom.
    std::vector<std::pair<int, QRect>> painted_;            // array index and rectangle
    int hover_index_ = -1;                                  // row whose link is under the pointer
    std::vector<const CMessageElementUI*> announced_rows_;  // rows screen readers were told of
    std::vector<RowHold> on_screen_;  // the rows of the last paint, held until the next

    RowReclaimer reclaimer_;
    std::unique_ptr<WindowTimers> frame_timers_;  // before the pacer that uses them
    FramePacer pacer_;
};

}  // namespace kemo

Q_DECLARE_METATYPE(kemo::CMessageElementUI*)
