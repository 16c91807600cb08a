#include "ui/framework/control_routes.h"

#include <QAbstractButton>
#include <QWidget>
#include <algorithm>

namespace kemo {

void ControlRoutes::on(const QString& control, Action action) {
    auto it = std::find_if(routes_.begin(), routes_.end(),
                           [&](const auto& route) { return route.first == control; });
    if (it != routes_.end()) {
        it->second = std::move(action);
    } else {
        routes_.emplace_back(control, std::move(action));
    }
}

bool ControlRoutes::run(const QString& control) const {
    for (const auto& [name, action] : routes_) {
        if (name == control) {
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
        if (!has(name)) continue;
        QObject::connect(button, &QAbstractButton::clicked, receiver, [this, name] { run(name); });
    }
}

}  // namespace kemo
