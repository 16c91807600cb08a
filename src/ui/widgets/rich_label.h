#pragma once
// A label that shows rich-text mark-up: the formatted labels of every window (counters,
// captions, notices, detail texts). Links are clickable; the label reports them with
// their index and target. Some windows use a label as a button or a check box that shows
// its state in its mark-up; such a window says so (set_kind, set_checked), so that screen
// readers present the label as the control it is.

#include <QColor>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "info/markup.h"
#include "ui/widgets/rich_text.h"

namespace kemo {

class CRichLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(bool wordBreak READ word_break WRITE set_word_break)
    Q_PROPERTY(QColor textColor READ text_color WRITE set_text_color)
    Q_PROPERTY(QColor linkColor READ link_color WRITE set_link_color)
    Q_PROPERTY(QColor linkHoverColor READ link_hover_color WRITE set_link_hover_color)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE set_alignment)

  public:
    enum class Kind { Label, Button, CheckBox };

    explicit CRichLabel(QWidget* parent = nullptr);
    ~CRichLabel() override;

    // The mark-up text (UTF-8 or QString).
    void set_text(std::string_view markup);
    void setText(const QString& markup);
    QString text() const { return QString::fromStdString(markup_); }
    const std::string& markup() const { return markup_; }
    // What a person reads: the text without its mark-up (markup_to_plain_text).
    const QString& plain_text() const { return plain_text_; }

    Kind kind() const { return kind_; }
    void set_kind(Kind kind) { kind_ = kind; }
    // The state a check-box label shows.
    bool is_checked() const { return checked_; }
    void set_checked(bool checked);
    // Presses a button label or toggles a check-box label on behalf of the user (screen
    // readers, desktop automation): emits activated() when the label is enabled.
    void activate();

    bool word_break() const { return options_.word_break; }
    void set_word_break(bool on);
    QColor text_color() const { return options_.text_color; }
    void set_text_color(const QColor& color);
    QColor link_color() const { return options_.link_color; }
    void set_link_color(const QColor& color);
    QColor link_hover_color() const { return options_.link_hover_color; }
    void set_link_hover_color(const QColor& color);
    // Where the text sits across the label: left (the default), centred or right. A
    // wrapping label moves its text as one block, as wide as its widest line. A text wider
    // than the label starts at its left edge.
    Qt::Alignment alignment() const { return alignment_; }
    void set_alignment(Qt::Alignment alignment);
    // Fonts chosen by {f n}.
    void set_font_table(std::vector<QFont> fonts);

    // Link areas (widget coordinates) and their targets, as laid out now.
    std::vector<RichTextLink> links() const;
    int hovered_link() const { return hovered_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return options_.word_break; }
    int heightForWidth(int width) const override;

  signals:
    void link_clicked(int index, const QString& target);
    void activated();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void relayout();
    const RichTextLayout& layout() const;
    int link_at(QPoint point) const;
    // Where the laid-out text's top-left corner goes in the widget: painted there, and its
    // link areas are there.
    QPoint text_origin() const;

    std::string markup_;
    QString plain_text_;
    Kind kind_ = Kind::Label;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    bool checked_ = false;
    MarkupDocument document_;
    RichTextOptions options_;
    mutable std::unique_ptr<RichTextLayout> layout_;
    int hovered_ = -1;  // document link index under the pointer
};

}  // namespace kemo
