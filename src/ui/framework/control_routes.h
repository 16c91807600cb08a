#pragma once
// What a window does for each of its controls, declared as a table: the control's name
// (its object name in the window's layout) and the action. The window wires its buttons
// from the table, and a test checks every declared name against the layout, and every push
// button of the layout against the table, so a control renamed in a layout, or a button
// nothing answers, fails a test instead of silently doing nothing.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QObject;
class QWidget;

namespace kemo {

class ControlRoutes {
  public:
    using Action = std::function<void()>;

    // Declares what a click on `control` does; a later declaration of the same name
    // replaces the earlier one.
    void on(const QString& control, Action action);
    // Declares a control whose window or service is not there yet: it is shown disabled,
    // with `reason` as its tooltip, never as a button that silently does nothing.
    void unavailable(const QString& control, const QString& reason);
    // Declares a button of the layout that the table leaves alone on purpose: one meant to
    // do nothing of its own, or one answered elsewhere; `reason` says which, and where.
    void inert(const QString& control, const QString& reason);

    // Runs the action of `control`; false when the table has none.
    bool run(const QString& control) const;
    bool has(const QString& control) const;
    // The names with an action, in order of declaration.
    QStringList controls() const;
    // The names declared unavailable, and why.
    QStringList unavailable_controls() const;
    QString unavailable_reason(const QString& control) const;
    // The names declared inert, and why.
    QStringList inert_controls() const;
    QString inert_reason(const QString& control) const;

    // Connects the click of every push button below `root` that has a declared action, and
    // disables (with its tooltip) every one declared unavailable; inert ones are left as
    // they are. The connections live as long as `receiver`.
    void connect_buttons(QWidget* root, QObject* receiver) const;

  private:
    std::vector<std::pair<QString, Action>> routes_;
    std::vector<std::pair<QString, QString>> unavailable_;
    std::vector<std::pair<QString, QString>> inert_;
};

}  // namespace kemo
