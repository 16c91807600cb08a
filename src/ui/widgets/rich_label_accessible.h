#pragma once
// How screen readers and desktop automation see a CRichLabel: a static text, a button or
// a check box (the label's kind) named by its plain text. A static text that shows
// something reads it; the name its layout gave it is then its description.

#include <QAccessibleWidget>

namespace kemo {

class CRichLabel;

class RichLabelAccessible : public QAccessibleWidget {
  public:
    explicit RichLabelAccessible(CRichLabel* label);

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;

    QStringList actionNames() const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString& action) const override;

  private:
    CRichLabel* label() const;
    // A static text with something to read.
    bool shows_data() const;
    QString own_action() const;  // press or toggle; empty for a static text
};

}  // namespace kemo
