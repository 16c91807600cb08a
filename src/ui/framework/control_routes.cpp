/*
 * Keeps three tables of control names: those with an action, those unavailable and those left
 * alone. A window fills them first and then calls connect_buttons(), which matches them against
 * the object names of its buttons; a click comes back through run(), which looks the action up by
 * name.
 */
#include "ui/framework/control_routes.h"

#include <QAbstractButton>
#include <QWidget>
#include <algorithm>

namespace kemo {

void ControlRoutes::on(const QString& control, Action action) {
    auto it = std::find_if(routes_.begin(), routes_.end(),
                           [&](const auto& route) { return route.first == control; });
    if (it != routes_.end()) {
        // The replaced action keeps its place, so controls() still lists the name where it was
        // first declared.
        it->second = std::move(action);
    } else {
        routes_.emplace_back(control, std::move(action));
    }
}

void ControlRoutes::unavailable(const QString& control, const QString& reason) {
    // Nothing is replaced here: for a name declared twice, the lookup returns the first reason.
    unavailable_.emplace_back(control, reason);
}

void ControlRoutes::inert(const QString& control, const QString& reason) {
    inert_.emplace_back(control, reason);
}

QStringList ControlRoutes::inert_controls() const {
    QStringList names;
    for (const auto& entry : inert_) names << entry.first;
    return names;
}

QString ControlRoutes::inert_reason(const QString& control) const {
    for (const auto& [name, reason] : inert_) {
        if (name == control) return reason;
    }
    return QString();
}

QStringList ControlRoutes::unavailable_controls() const {
    QStringList names;
    for (const auto& entry : unavailable_) names << entry.first;
    return names;
}

QString ControlRoutes::unavailable_reason(const QString& control) const {
    for (const auto& [name, reason] : unavailable_) {
        if (name == control) return reason;
    }
    return QString();
}

bool ControlRoutes::run(const QString& control) const {
    for (const auto& [name, action] : routes_) {
        if (name == control) {
            // The action is called in place inside routes_, so it must not add routes while it
            // runs.
            action();
            return true;
        }
    }
    return false;
}

bool ControlRoutes::has(const QString& control) const {
    return std::any_of(routes_.begin(), routes_.end(),
                       [&](const auto& route) { return route.first == control; });
}

QStringList ControlRoutes::controls() const {
    QStringList names;
    for (const auto& route : routes_) names << route.first;
    return names;
}

void ControlRoutes::connect_buttons(QWidget* root, QObject* receiver) const {
    if (root == nullptr) return;
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        const QString name = button->objectName();
        // An action takes precedence over an unavailable entry of the same name.
        if (has(name)) {
            // The connection holds this table and the name, not the action: the table must outlive
            // the connection and stay at its address, and an action replaced later takes effect at
            // the next click.
            QObject::connect(button, &QAbstractButton::clicked, receiver,
                             [this, name] { run(name); });
        } else if (const QString reason = unavailable_reason(name); !reason.isEmpty()) {
            button->setEnabled(false);
            button->setToolTip(reason);
        }
    }
}

}  // namespace kemo
