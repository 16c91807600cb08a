#pragma once
// The paint of one row of an information list: compose the row text, measure it, fill the
// background of even rows, draw the selection picture, the text and the separator line,
// and remember where the links are. The text is composed anew at every paint, from the
// record and the "Ext" and "Ico" the row read once (CMessageElementUI::extras).

#include <QRect>
#include <cstdint>
#include <functional>
#include <string_view>

class QPainter;

namespace kemo {

class CMessageElementUI;
class IMessageOwnerUI;

// What a row needs besides its owner: the account's reference city (the local notice
// logo) and whether a publisher is blocked (null: nobody is).
struct RowContext {
    std::string_view reference_city;
    const std::function<bool(std::int32_t)>* is_blocked = nullptr;
};

// Paints `row` with its top at rect.top() within rect's width and returns the row's height
// (text height + 10). A null painter only measures. Link areas and targets are stored in
// the row.
int measure_and_paint(CMessageElementUI& row, const IMessageOwnerUI& owner,
                      const RowContext& context, QPainter* painter, const QRect& rect);

}  // namespace kemo
