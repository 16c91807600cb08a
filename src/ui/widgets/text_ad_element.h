#pragma once
// One text advertisement in a strip of the main window ("textadTop", "textadLayout"): its
// text in one line, vertically centred. An advertisement with a link underlines itself in
// the hot colour under the pointer, shows the hand cursor and opens the link with the
// desktop's handler when clicked (web addresses only, as every link from the network).

#include <QColor>
#include <QString>

#include "ui/widgets/rich_label.h"

namespace kemo {

class CTextAdElement : public CRichLabel {
    Q_OBJECT
  public:
    explicit CTextAdElement(QWidget* parent = nullptr);

    void set_ad_text(const QString& text);
    const QString& ad_text() const { return text_; }
    void set_link(const QString& link);
    const QString& link() const { return link_; }
    // The text's colour (ARGB); the hot colour is the one under the pointer.
    void set_ad_color(const QColor& color);
    void set_hot_color(const QColor& color);
    void set_font_size(int size);

    // Whether the pointer is over it and it has a link: the underlined, hot form.
    bool is_hot() const { return hot_; }
    // Opens the link as a click does; false when there is none or it could not open.
    bool open_link() const;

  signals:
    // The link was opened by a click (or by activate()).
    void link_opened(const QString& link);

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void set_hot(bool hot);
    void refresh();

    QString text_;
    QString link_;
    QColor color_{0xFF, 0xFF, 0xFF};
    QColor hot_color_{0xFF, 0xD7, 0x00};
    int font_size_ = 12;
    bool hot_ = false;
};

}  // namespace kemo
