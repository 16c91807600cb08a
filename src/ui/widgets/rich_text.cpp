/*
 * Turns parsed mark-up into positioned fragments and paints them, with the font and skin-picture
 * caches that this needs. The RichTextLayout constructor walks the items once, moving a pen along
 * the current line and appending text and picture fragments; finish() then computes line heights
 * and tops, which can't be known until a line has all its fragments. After that the layout is only
 * read: paint() and link_areas() derive their rectangles from the same fragments and lines.
 * Fragments refer to lines and fonts by index, so both vectors may grow during layout.
 * draw_rich_text() runs the whole path for a single call.
 */
#include "ui/widgets/rich_text.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QStringView>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <mutex>

namespace kemo {

namespace {

// Characters between which a line may not break: anything below the CJK blocks that is
// not a blank. Chinese text breaks between any two characters.
bool is_word_char(QChar c) { return c.unicode() < 0x2E80 && !c.isSpace(); }

// True when a line may end before s[k]. In "ab cd" that holds for k = 2 and k = 3, on either side
// of the blank, but not for k = 1. One CJK neighbour is enough, so a line may also break between a
// Latin word and an ideograph. Both ends of the string give false.
bool is_break_before(QStringView s, qsizetype k) {
    return k > 0 && k < s.size() && (!is_word_char(s[k - 1]) || !is_word_char(s[k]));
}

QString fallback_family() {
    // The font database is queried on the first call only; the answer then holds for the life of
    // the process.
    static const QString family = [] {
        const QStringList cjk = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        for (const char* preferred :
             {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC", "Source Han Sans SC"}) {
            if (cjk.contains(QString::fromLatin1(preferred))) return QString::fromLatin1(preferred);
        }
        if (!cjk.isEmpty()) return cjk.front();
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

}  // namespace

QString resolve_font_family(const QString& face) {
    // The lock covers the lookup and the insertion together. Fallback answers are cached as well,
    // so a face that was not installed when first asked for keeps its substitute.
    static std::mutex mutex;
    static QHash<QString, QString> cache;
    std::lock_guard lock(mutex);
    const auto it = cache.constFind(face);
    if (it != cache.constEnd()) return *it;
    const QString family =
        !face.isEmpty() && QFontDatabase::hasFamily(face) ? face : fallback_family();
    cache.insert(face, family);
    return family;
}

QFont make_font(const QString& face, int size, bool bold, bool underline, bool italic) {
    QFont font(resolve_font_family(face));
    // Qt does not accept a pixel size of zero or less, so such sizes become 12.
    font.setPixelSize(size > 0 ? size : 12);
    font.setBold(bold);
    font.setUnderline(underline);
    font.setItalic(italic);
    return font;
}

namespace {

// Pictures by name: from the resources when first asked for, or registered at run time
// (the pictures of skin packages). UI thread only.
QHash<QString, QPixmap>& picture_cache() {
    static QHash<QString, QPixmap> cache;
    return cache;
}

// Slices cut by skin_picture_part(), keyed "file|parts|part". They are copies taken from
// picture_cache() entries, so replacing a picture has to drop its slices too.
QHash<QString, QPixmap>& part_cache() {
    static QHash<QString, QPixmap> cache;
    return cache;
}

}  // namespace

QPixmap resource_picture(const QString& file, qreal device_pixel_ratio) {
    // Screens above 100% take the picture drawn at twice the size, where the build drew one.
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    if (device_pixel_ratio > 1.0 && dot > 0) {
        QPixmap sharp(QStringLiteral(":/skin/") + file.left(dot) + QStringLiteral("@2x") +
                      file.mid(dot));
        if (!sharp.isNull()) {
            sharp.setDevicePixelRatio(2.0);
            return sharp;
        }
    }
    return QPixmap(QStringLiteral(":/skin/") + file);
}

QPixmap skin_picture(const QString& file) {
    QHash<QString, QPixmap>& cache = picture_cache();
    const auto it = cache.constFind(file);
    if (it != cache.constEnd()) return *it;
    // The pixel ratio counts only at the first request for a name, as the result is cached. A null
    // pixmap is cached too, so a missing file is not looked for again; register_skin_picture() can
    // still replace it.
    QPixmap pixmap = resource_picture(file, qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1);
    cache.insert(file, pixmap);
    return pixmap;
}

void register_skin_picture(const QString& file, const QPixmap& pixmap) {
    picture_cache().insert(file, pixmap);
    // Parts cut from an earlier picture of that name are stale now.
    const QString prefix = file + QLatin1Char('|');
    QHash<QString, QPixmap>& parts = part_cache();
    for (auto it = parts.begin(); it != parts.end();) {
        it = it.key().startsWith(prefix) ? parts.erase(it) : std::next(it);
    }
}

QPixmap skin_picture_part(const QString& file, int parts, int part) {
    QHash<QString, QPixmap>& cache = part_cache();
    if (parts < 1) parts = 1;
    // Both numbers are corrected before the key is built, so each out-of-range part shares the
    // cache entry of part 0.
    if (part < 0 || part >= parts) part = 0;
    const QString key =
        file + QLatin1Char('|') + QString::number(parts) + QLatin1Char('|') + QString::number(part);
    const auto it = cache.constFind(key);
    if (it != cache.constEnd()) return *it;
    const QPixmap whole = skin_picture(file);
    QPixmap piece;
    if (!whole.isNull()) {
        // Integer division: a picture 100 pixels wide in 3 parts gives slices of 33, and the last
        // column belongs to none. A picture with fewer pixels across than parts gives w = 0 and is
        // used whole.
        const int w = whole.width() / parts;
        // Cut in device pixels; the piece keeps the picture's pixel ratio.
        piece = w > 0 ? whole.copy(part * w, 0, w, whole.height()) : whole;
        piece.setDevicePixelRatio(whole.devicePixelRatio());
    }
    cache.insert(key, piece);
    return piece;
}

RichTextLayout::RichTextLayout(const MarkupDocument& document, const RichTextOptions& options,
                               int width) {
    link_color_ = options.link_color;
    link_hover_color_ = options.link_hover_color;
    selected_background_ = options.selected_background;
    // There is an open line from the start, so lines_.back() is valid for every item. Registering
    // the plain style at once makes last_font_ a valid index even when breaks come before any
    // text.
    lines_.push_back(Line{});
    last_font_ = font_for(MarkupStyle{}, options);
    for (const MarkupItem& item : document.items) {
        switch (item.kind) {
            case MarkupItemKind::Text:
                add_text(item, options, width);
                break;
            case MarkupItemKind::Picture:
                add_picture(item, options, width);
                break;
            case MarkupItemKind::PenMove:
                // The amount may be negative, which moves the pen back over what is already
                // placed; it stops at the left edge.
                x_ += item.amount;
                if (x_ < 0) x_ = 0;
                break;
            case MarkupItemKind::LineHeight:
                // Applies to the whole current line, including what was placed before this item,
                // and through new_line() to the lines after it.
                min_line_height_ = std::max(0, item.amount);
                lines_.back().min_height = min_line_height_;
                break;
            case MarkupItemKind::LineBreak:
                // Must come before new_line(), while lines_.back() is still the line being ended.
                // If that line stays blank, finish() gives it the height of this font.
                lines_.back().empty_font = last_font_;
                new_line();
                break;
            case MarkupItemKind::Paragraph:
                // A paragraph starts and ends on a line of its own.
                if (!line_empty()) new_line();
                break;
        }
    }
    finish();
}

bool RichTextLayout::line_empty() const {
    // Both tests are needed: a pen move can leave x_ above 0 on a line without fragments, or bring
    // it back to 0 on a line that has some. Fragments are appended in line order, so the last one
    // tells whether the current line has any.
    return x_ == 0 && (fragments_.empty() || fragments_.back().line != int(lines_.size()) - 1);
}

void RichTextLayout::new_line() {
    Line line;
    line.min_height = min_line_height_;
    lines_.push_back(line);
    x_ = 0;
}

// Returns the index of a matching entry, or adds one. A link counts as underlined, so the same
// face inside and outside a link takes two entries. Entries are not removed, so indices stay good,
// but adding one may move the vector and end references into it.
int RichTextLayout::font_for(const MarkupStyle& style, const RichTextOptions& options) {
    const bool bold = style.bold || (style.font && style.font->bold);
    const bool underline =
        style.underline || style.link >= 0 || (style.font && style.font->underline);
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        const FontEntry& e = fonts_[i];
        if (e.bold == bold && e.underline == underline && e.key == style.font) return int(i);
    }
    FontEntry entry;
    entry.key = style.font;
    entry.bold = bold;
    entry.underline = underline;
    if (!style.font) {
        entry.font = options.default_font;
    } else if (style.font->table_index >= 0) {
        const auto n = static_cast<std::size_t>(style.font->table_index);
        // A table number beyond the supplied fonts falls back to the default font.
        entry.font = n < options.font_table.size() ? options.font_table[n] : options.default_font;
    } else {
        entry.font = make_font(QString::fromStdString(style.font->face), style.font->size,
                               style.font->bold, style.font->underline, style.font->italic);
    }
    // Bold and underline are only switched on here, so a default or table font that already has
    // them keeps them. The metrics are taken afterwards because bold changes the widths.
    if (bold) entry.font.setBold(true);
    if (underline) entry.font.setUnderline(true);
    entry.metrics = QFontMetricsF(entry.font);
    fonts_.push_back(std::move(entry));
    return int(fonts_.size()) - 1;
}

void RichTextLayout::add_text(const MarkupItem& item, const RichTextOptions& options, int width) {
    const QString text = QString::fromUtf8(item.text.data(), qsizetype(item.text.size()));
    if (text.isEmpty()) return;
    const int font = font_for(item.style, options);
    last_font_ = font;
    // This reference into fonts_ holds to the end of the method because nothing below adds a font.
    const QFontMetricsF& fm = fonts_[font].metrics;
    Fragment base;
    base.font = font;
    base.link = item.style.link;
    base.selected = item.style.selected;
    if (item.style.color)
        base.color = QColor::fromRgb(QRgb(*item.style.color));
    else
        base.color = options.text_color;

    auto place = [&](QStringView piece, qreal w) {
        Fragment f = base;
        f.text = piece.toString();
        f.x = x_;
        f.width = w;
        f.line = int(lines_.size()) - 1;
        fragments_.push_back(std::move(f));
        x_ += w;
    };

    QStringView rest(text);
    while (!rest.isEmpty()) {
        const qreal w = fm.horizontalAdvance(rest.toString());
        // Without word breaking the text is placed in one piece, however far it runs past the
        // width.
        if (!options.word_break || x_ + w <= width) {
            place(rest, w);
            return;
        }
        // The longest prefix that fits in what is left of the line.
        const qreal available = width - x_;
        qsizetype lo = 0, hi = rest.size();
        // Binary search in which the prefix of length lo is known to fit (0 at the start).
        // Rounding mid up makes lo = mid advance, so the loop ends. With 10 characters of which 6
        // fit, mid goes 5, 8, 6, 7 and lo ends at 6. If the pen is already past the width, nothing
        // fits and lo stays 0.
        while (lo < hi) {
            const qsizetype mid = (lo + hi + 1) / 2;
            if (fm.horizontalAdvance(rest.left(mid).toString()) <= available)
                lo = mid;
            else
                hi = mid - 1;
        }
        qsizetype n = lo;
        // Keeps a surrogate pair together: the cut moves in front of its first half.
        if (n > 0 && n < rest.size() && rest[n].isLowSurrogate()) --n;
        // For "hello world" with n = 8 the search goes back to k = 6, so "hello " stays and
        // "world" moves on. A word without any break goes whole to the next line if this one holds
        // something; on an empty line it is cut at n, since a new line would offer no more room.
        if (n > 0 && n < rest.size() && !is_break_before(rest, n)) {
            // Inside a word: break at the last opportunity before it, or move the word.
            qsizetype k = n - 1;
            while (k > 0 && !is_break_before(rest, k)) --k;
            if (k > 0)
                n = k;
            else if (!line_empty())
                n = 0;
        }
        // A used line is closed and the same text tried again at full width. On an empty line at
        // least one character is taken, even if it sticks out; otherwise the loop would never end.
        if (n == 0) {
            if (!line_empty()) {
                new_line();
                continue;
            }
            n = (rest.size() > 1 && rest[0].isHighSurrogate()) ? 2 : 1;  // nothing fits
        }
        const QStringView piece = rest.left(n);
        place(piece, fm.horizontalAdvance(piece.toString()));
        new_line();
        // Blanks at the break are dropped so that the next line does not start indented.
        rest = rest.mid(n);
        while (!rest.isEmpty() && rest.front() == QLatin1Char(' ')) rest = rest.mid(1);
    }
}

void RichTextLayout::add_picture(const MarkupItem& item, const RichTextOptions& options,
                                 int width) {
    const QPixmap picture =
        skin_picture_part(QString::fromStdString(item.text), item.parts, item.part);
    if (picture.isNull()) return;
    const qreal w = picture.width() / picture.devicePixelRatio();
    // A picture wider than the layout stays on an empty line and sticks out, as a further line
    // would not help.
    if (options.word_break && x_ + w > width && !line_empty()) new_line();
    Fragment f;
    f.picture = picture;
    f.link = item.style.link;
    f.selected = item.style.selected;
    f.x = x_;
    f.width = w;
    f.line = int(lines_.size()) - 1;
    // The fragment's font stays -1, which is how finish() and paint() tell pictures from text.
    fragments_.push_back(std::move(f));
    x_ += w;
}

void RichTextLayout::finish() {
    // A trailing empty line (after a break or at the end of a paragraph) takes no room.
    if (lines_.size() > 1 && line_empty()) lines_.pop_back();
    // Kept apart from ascent and descent because pictures are centred in the line and do not sit
    // on the baseline.
    std::vector<qreal> picture_height(lines_.size(), 0);
    for (const Fragment& f : fragments_) {
        Line& line = lines_[std::size_t(f.line)];
        if (f.font >= 0) {
            line.ascent = std::max(line.ascent, fonts_[std::size_t(f.font)].metrics.ascent());
            line.descent = std::max(line.descent, fonts_[std::size_t(f.font)].metrics.descent());
        } else {
            picture_height[std::size_t(f.line)] =
                std::max(picture_height[std::size_t(f.line)],
                         f.picture.height() / f.picture.devicePixelRatio());
        }
        natural_width_ = std::max(natural_width_, int(std::ceil(f.x + f.width)));
    }
    const bool empty_document = fragments_.empty() && lines_.size() == 1;
    qreal top = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        Line& line = lines_[i];
        // Lines with neither text nor picture take the height of a font, so blank lines stay
        // visible. A document without fragments and with just one line is left out and gets only
        // its minimum height, normally 0.
        if (line.ascent == 0 && line.descent == 0 && picture_height[i] == 0 && !empty_document) {
            const int font = line.empty_font >= 0 ? line.empty_font : last_font_;
            line.ascent = fonts_[std::size_t(font)].metrics.ascent();
            line.descent = fonts_[std::size_t(font)].metrics.descent();
        }
        // The tallest claim wins: ascent 11 and descent 3, a picture of 20 and a minimum of 16
        // give 20.
        line.height =
            std::max({line.ascent + line.descent, picture_height[i], qreal(line.min_height)});
        line.top = top;
        // Rounding up starts each line on a whole pixel, so link_areas() loses nothing when it
        // converts line.top to int.
        top += std::ceil(line.height);
    }
    height_ = int(std::ceil(top));
}

void RichTextLayout::paint(QPainter& painter, QPoint origin, const QRect& clip,
                           int hovered_link) const {
    // Clip, font and pen change below; the matching restore() gives the caller's painter its state
    // back. The clip is intersected, so a narrower one set by the caller still holds.
    painter.save();
    painter.setClipRect(clip, Qt::IntersectClip);
    int current_font = -1;
    for (const Fragment& f : fragments_) {
        const Line& line = lines_[std::size_t(f.line)];
        const qreal top = origin.y() + line.top;
        // Skips lines wholly above or below the clip. The 1 is added because QRect::bottom() is
        // the last row inside the rectangle.
        if (top > clip.bottom() + 1 || top + line.height < clip.top()) continue;
        const QRectF box(origin.x() + f.x, top, f.width, line.height);
        if (f.selected) painter.fillRect(box, selected_background_);
        if (f.font < 0) {
            const qreal ph = f.picture.height() / f.picture.devicePixelRatio();
            painter.drawPixmap(QPointF(box.left(), top + (line.height - ph) / 2), f.picture);
            continue;
        }
        if (f.font != current_font) {
            painter.setFont(fonts_[std::size_t(f.font)].font);
            current_font = f.font;
        }
        QColor color = f.color;
        // Inside a link the link colours replace any colour from the mark-up.
        if (f.link >= 0) color = f.link == hovered_link ? link_hover_color_ : link_color_;
        painter.setPen(color);
        // Centres the text in a line made taller by a picture or a minimum: at height 20, ascent
        // 11 and descent 3 the baseline lies 3 + 11 = 14 below the top.
        const qreal baseline = top + (line.height - (line.ascent + line.descent)) / 2 + line.ascent;
        painter.drawText(QPointF(box.left(), baseline), f.text);
    }
    painter.restore();
}

std::vector<RichTextLinkArea> RichTextLayout::link_areas(QPoint origin, int max_areas) const {
    std::vector<RichTextLinkArea> out;
    for (const Fragment& f : fragments_) {
        if (f.link < 0) continue;
        const Line& line = lines_[std::size_t(f.line)];
        // Rounded outwards to whole pixels, with 1 taken off because this QRect constructor takes
        // the last pixel inside. A fragment at 10.4 with width 20.2 covers 10 to 30.
        const QRect rect(QPoint(origin.x() + int(std::floor(f.x)), origin.y() + int(line.top)),
                         QPoint(origin.x() + int(std::ceil(f.x + f.width)) - 1,
                                origin.y() + int(std::ceil(line.top + line.height)) - 1));
        // Neighbouring pieces of the same link on one line form one area.
        if (!out.empty() && out.back().link == f.link && out.back().rect.top() == rect.top() &&
            std::abs(out.back().rect.right() + 1 - rect.left()) <= 1) {
            out.back().rect = out.back().rect.united(rect);
            continue;
        }
        // Checked after merging, so further pieces still extend the last permitted area.
        if (int(out.size()) >= max_areas) break;
        out.push_back({rect, f.link});
    }
    return out;
}

int draw_rich_text(QPainter* painter, std::string_view markup, const QRect& rect,
                   const RichTextOptions& options, int hovered_link,
                   std::vector<RichTextLink>* links, int max_links) {
    const MarkupDocument document = parse_markup(markup);
    const RichTextLayout layout(document, options, rect.width());
    // Painting is clipped to rect, but the returned height is that of the full layout. A caller
    // can therefore pass a null painter to measure first.
    if (painter != nullptr) layout.paint(*painter, rect.topLeft(), rect, hovered_link);
    if (links != nullptr) {
        links->clear();
        for (const RichTextLinkArea& area : layout.link_areas(rect.topLeft(), max_links)) {
            // The layout knows links only as indices; their targets come from the parsed document.
            links->push_back({area.rect, document.links[std::size_t(area.link)]});
        }
    }
    return layout.height();
}

}  // namespace kemo
