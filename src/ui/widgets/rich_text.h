#pragma once
// Lays out and paints the rich-text mark-up of formatted labels and list rows. A layout is
// computed once for a width and can then report its height and link areas and paint itself
// any number of times.

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "info/markup.h"

class QPainter;

namespace kemo {

struct RichTextOptions {
    QFont default_font;                         // for text outside any {f}
    QColor text_color{Qt::black};               // for text without {c}
    QColor link_color{0x00, 0x66, 0xcc};        // links
    QColor link_hover_color{0xd3, 0x21, 0x5f};  // the link under the pointer
    QColor selected_background{0xba, 0xd6, 0xfb};
    bool word_break = true;         // wrap at the width; otherwise lines only end at {n}/{p}
    std::vector<QFont> font_table;  // fonts chosen by {f n}
};

// One link area: a link's text on one line (a link broken over lines has one area per line).
struct RichTextLinkArea {
    QRect rect;
    int link = -1;  // index into the document's links
};

class RichTextLayout {
  public:
    RichTextLayout(const MarkupDocument& document, const RichTextOptions& options, int width);

    int height() const { return height_; }
    // Width of the widest line.
    int natural_width() const { return natural_width_; }

    // Paints with the layout's top-left corner at `origin`, clipped to `clip`. The link
    // whose index is `hovered_link` takes the hover colour.
    void paint(QPainter& painter, QPoint origin, const QRect& clip, int hovered_link = -1) const;

    // Link areas relative to `origin`, in order of appearance, at most `max_areas`.
    std::vector<RichTextLinkArea> link_areas(QPoint origin, int max_areas) const;

  private:
    struct Fragment {
        QString text;  // empty for pictures
        QPixmap picture;
        int font = -1;  // index into fonts_
        QColor color;
        int link = -1;
        bool underline = false, selected = false;
        qreal x = 0, width = 0;
        int line = 0;
    };
    struct Line {
        qreal top = 0, height = 0, ascent = 0, descent = 0;
        int min_height = 0;
        int empty_font = -1;  // font that gives an empty line its height
    };
    struct FontEntry {
        std::optional<MarkupFont> key;
        bool bold = false, underline = false;
        QFont font;
        QFontMetricsF metrics{QFont()};
    };

    int font_for(const MarkupStyle& style, const RichTextOptions& options);
    void add_text(const MarkupItem& item, const RichTextOptions& options, int width);
    void add_picture(const MarkupItem& item, const RichTextOptions& options, int width);
    void new_line();
    bool line_empty() const;
    void finish();

    QColor link_color_, link_hover_color_, selected_background_;
    std::vector<FontEntry> fonts_;
    std::vector<Fragment> fragments_;
    std::vector<Line> lines_;
    qreal x_ = 0;
    int min_line_height_ = 0;
    int last_font_ = -1;  // font of the latest text; gives empty lines their height
    int height_ = 0, natural_width_ = 0;
};

// Convenience: parses `markup`, lays it out in `rect`'s width and paints it there (when
// `painter` is not null). Returns the layout's height; fills `links` (areas and targets)
// up to `max_links` entries when given.
struct RichTextLink {
    QRect rect;
    std::string target;
};
int draw_rich_text(QPainter* painter, std::string_view markup, const QRect& rect,
                   const RichTextOptions& options, int hovered_link = -1,
                   std::vector<RichTextLink>* links = nullptr, int max_links = 0);

// The installed family used for `face`: the face itself when installed, otherwise an
// installed face for Simplified Chinese (so Chinese text never shows as boxes).
QString resolve_font_family(const QString& face);
// A font of `face` (resolved as above) and pixel height `size`.
QFont make_font(const QString& face, int size, bool bold = false, bool underline = false,
                bool italic = false);

// A skin picture from the resources (":/skin/<file>"), cached; a null pixmap when missing.
// On screens above 100% the build's "<name>@2x.<ext>" is taken where there is one, with a
// pixel ratio of 2 (resource_picture).
QPixmap skin_picture(const QString& file);
QPixmap resource_picture(const QString& file, qreal device_pixel_ratio);
// Makes `pixmap` the picture named `file` (replacing an earlier one of that name), so that
// pictures loaded at run time are found as the built-in ones are.
void register_skin_picture(const QString& file, const QPixmap& pixmap);
// Part `part` of the picture cut into `parts` equal vertical slices; an out-of-range part
// shows part 0.
QPixmap skin_picture_part(const QString& file, int parts, int part);

}  // namespace kemo
