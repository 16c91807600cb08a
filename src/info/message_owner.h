#pragma once
// What a row of an information list asks its list for at every paint. Rows never keep
// colours or fonts themselves, so a change of the list's settings shows at the next paint.

#include <cstdint>
#include <string>
#include <vector>

namespace kemo {

class IMessageOwnerUI {
  public:
    virtual ~IMessageOwnerUI() = default;

    // Background of even rows, with alpha byte (0xAARRGGBB).
    virtual std::uint32_t get_back_color() const = 0;
    // The following colours are 0xRRGGBB.
    virtual std::uint32_t get_text_color() const = 0;
    virtual std::uint32_t get_keyword_color() const = 0;
    virtual std::uint32_t get_tel_color() const = 0;
    virtual std::uint32_t get_front_color() const = 0;
    virtual std::uint32_t get_tail_color() const = 0;
    virtual std::string get_font_face() const = 0;
    // "bold" or empty.
    virtual std::string get_font_style() const = 0;
    virtual int get_font_size() const = 0;
    // Image description drawn under the selected row; empty for none.
    virtual std::string get_selected_image() const = 0;
    // Separator line under each row; 0 draws none.
    virtual std::uint32_t get_line_color() const = 0;
    virtual void select_item(int index, bool take_focus) = 0;
    virtual bool is_tel_shown() const = 0;
    // Rows show FromCity in front (and use the angle-bracket templates).
    virtual bool is_front_shown() const = 0;
    virtual std::vector<std::string> get_keywords() const = 0;
    // 1: the short-number telephone filter; 0: Phone unchanged.
    virtual int get_phone_mode() const = 0;
};

}  // namespace kemo
