#pragma once
// The background of a window's "bg" control: the skin colour, and over it the skin
// picture stretched to the control at an opacity (the cross-fade of a skin change draws
// the pictures at 205 and 155). Dialogs lay a light veil over the picture so that their
// text reads as on a plain window. Painted ahead of the control's own painting, so the
// control keeps its style sheet and children.

#include <QObject>
#include <QPixmap>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QTimer>

class QWidget;

namespace kemo {

class SkinBackground : public QObject {
    Q_OBJECT
  public:
    // The background painter of `target`, made on first use.
    static SkinBackground* attach(QWidget* target);
    // The one of `target`, or null when it has none.
    static SkinBackground* of(const QWidget* target);

    // A picture by its skin name ("bg0.png", "bk3.png"); empty: the colour alone.
    void set_picture(const QString& name);
    const QString& picture() const { return picture_; }
    // 0-255.
    void set_opacity(int opacity);
    int opacity() const { return opacity_; }
    // Under the picture; its alpha byte is kept (0: nothing).
    void set_colour(QRgb colour);
    QRgb colour() const { return colour_; }
    // A white layer of this alpha over the picture (0: none).
    void set_veil(int alpha);
    int veil() const { return veil_; }

    // The size, in device pixels, the picture was last scaled to (empty before the first
    // paint with a picture). While the control's size changes (a window opening settles
    // its layout in several steps) the picture already scaled is stretched to the new size
    // as it is drawn, and scaled again only once the size has not changed for
    // kRescalePause: a smooth scaling of a window-sized picture takes tens of
    // milliseconds, too long to pay at every step.
    QSize scaled_size() const { return scaled_.size(); }
    static constexpr int kRescalePause = 150;  // milliseconds

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit SkinBackground(QWidget* target);
    void paint();
    void rescale();

    QWidget* target_;
    QString picture_;
    int opacity_ = 255;
    QRgb colour_ = 0;
    int veil_ = 0;
    // The picture scaled to the control, made again when either changes.
    QPixmap scaled_;
    qint64 scaled_key_ = 0;
    QTimer* rescale_timer_;  // runs only while the size settles
    QSize settling_size_;
};

}  // namespace kemo
