#pragma once
// How screen readers and desktop automation see a QPushButton of the skins. Some buttons
// carry mark-up captions ("{i allmsg_ico.png 4 1}{/i} 零坦"), so the name is the caption's
// plain text, read anew whenever it is asked for because windows change captions.

#include <QAccessibleWidget>

class QPushButton;

namespace kemo {

class PushButtonAccessible : public QAccessibleWidget {
  public:
    explicit PushButtonAccessible(QPushButton* button);

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;

    QStringList actionNames() const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString& action) const override;

  private:
    QPushButton* button() const;
    QString own_action() const;  // toggle for a checkable button, otherwise press
};

}  // namespace kemo
