#pragma once
// A push button whose caption may be rich-text mark-up ("{i allmsg_ico.png 4 1}{/i} 零坦"):
// the skin's buttons carry pictures and colours in their captions. A caption without
// mark-up is drawn by the style like any other button.

#include <QPushButton>
#include <memory>
#include <string>

#include "info/markup.h"
#include "ui/widgets/rich_text.h"

namespace kemo {

class CRichButton : public QPushButton {
    Q_OBJECT

  public:
    explicit CRichButton(QWidget* parent = nullptr);
    ~CRichButton() override;

    // The caption is set with setText as on any button (text() gives it back as written);
    // this is the caption without its mark-up, as people read it.
    QString plain_text() const;
    bool is_rich() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // Parses the caption again when it changed since the last look (setText is not
    // virtual, so the change is noticed here rather than announced).
    void sync() const;
    const RichTextLayout& layout() const;

    mutable QString parsed_text_;
    mutable bool rich_ = false;
    mutable MarkupDocument document_;
    mutable std::unique_ptr<RichTextLayout> layout_;
};

// Whether `text` holds mark-up tags rather than plain words.
bool looks_like_markup(const QString& text);

}  // namespace kemo
