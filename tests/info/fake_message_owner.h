/*
 * Stands in for the owner that list rows ask for colours, fonts and switches. Each getter returns
 * the present value of a public field, so a test sets a field and the next call sees it, with no
 * notice sent to anyone. Calls to select_item go the other way: they are recorded in selections
 * for the test to read afterwards.
 */
#pragma once
// A row owner with the list's default values, each one settable by a test.

#include <cstdint>
#include <string>
#include <vector>

#include "info/message_owner.h"

namespace kemo::test {

class FakeMessageOwner : public IMessageOwnerUI {
  public:
    std::uint32_t back_color = 0xFFFFFFFF;
    std::uint32_t text_color = 0x000000;
    std::uint32_t keyword_color = 0xFF0000;
    std::uint32_t tel_color = 0x800000;
    std::uint32_t front_color = 0x008080;
    std::uint32_t tail_color = 0x808080;
    std::string font_face = "微软雅黑";
    std::string font_style;
    int font_size = 26;
    std::string selected_image = "file='tree_select.bmp' corner='2,1,2,1'";
    std::uint32_t line_color = 0xC0C0C0;
    bool tel_shown = true;
    bool front_shown = true;
    std::vector<std::string> keywords;
    int phone_mode = 0;
    // The index and focus flag of each select_item call, in call order.
    std::vector<std::pair<int, bool>> selections;

    std::uint32_t get_back_color() const override { return back_color; }
    std::uint32_t get_text_color() const override { return text_color; }
    std::uint32_t get_keyword_color() const override { return keyword_color; }
    std::uint32_t get_tel_color() const override { return tel_color; }
    std::uint32_t get_front_color() const override { return front_color; }
    std::uint32_t get_tail_color() const override { return tail_color; }
    std::string get_font_face() const override { return font_face; }
    std::string get_font_style() const override { return font_style; }
    int get_font_size() const override { return font_size; }
    std::string get_selected_image() const override { return selected_image; }
    std::uint32_t get_line_color() const override { return line_color; }
    // Only records the call. The index is not checked, and repeated calls are kept as separate
    // entries, so a test can count them as well as compare their arguments.
    void select_item(int index, bool take_focus) override {
        selections.emplace_back(index, take_focus);
    }
    bool is_tel_shown() const override { return tel_shown; }
    bool is_front_shown() const override { return front_shown; }
    std::vector<std::string> get_keywords() const override { return keywords; }
    int get_phone_mode() const override { return phone_mode; }
};

}  // namespace kemo::test
