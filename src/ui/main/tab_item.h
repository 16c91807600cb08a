#pragma once
// A tab item of the main window's tab strip: the option "mainopt" showing the title in
// the skin's mark-up, and for tabs that can be closed a small close button. At most 115
// pixels wide and exactly 33 high; the strip's current item shows the "tab_select.png"
// picture behind it.

#include <QAbstractButton>
#include <QString>
#include <QWidget>

namespace kemo {

class CRichButton;

class COptionUIA : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kMaxWidth = 115;
    static constexpr int kHeight = 33;

    // The close button: three frames of "tab_close.png" (normal, hot, pushed), 9 x 9.
    class CCloseBtn : public QAbstractButton {
      public:
        explicit CCloseBtn(QWidget* parent = nullptr);
        QSize sizeHint() const override { return {9, 9}; }

      protected:
        void paintEvent(QPaintEvent* event) override;
        void enterEvent(QEnterEvent* event) override;
        void leaveEvent(QEvent* event) override;

      private:
        bool hot_ = false;
    };

    COptionUIA(const QString& title, bool closable, QWidget* parent = nullptr);

    // The title: the option's text without "{f 宋体 15 bold}" and "{/f}".
    QString title() const;
    // Shows another title (a page that named itself).
    void set_title(const QString& title);
    // The option's mark-up text.
    QString option_text() const;
    bool closable() const { return close_ != nullptr; }
    CCloseBtn* close_button() const { return close_; }
    CRichButton* option() const { return option_; }

    void set_selected(bool selected);
    bool selected() const { return selected_; }

    // The option's mark-up for a title.
    static QString option_markup(const QString& title);

  signals:
    // The option was clicked: the item wants to be shown.
    void option_clicked(COptionUIA* item);
    // "closeOption": the close button was clicked.
    void close_option(COptionUIA* item);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    CRichButton* option_ = nullptr;
    CCloseBtn* close_ = nullptr;
    bool selected_ = false;
};

}  // namespace kemo
