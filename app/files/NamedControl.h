// A control of the main window found by its name, as the views over the pages save, disable and
// restore them: a menu item, a menu (its item in the menu bar) or a widget.
#pragma once

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>

struct NamedControl {
    QPointer<QAction> Action;
    QPointer<QWidget> Widget;
    bool Exists() const { return Action || Widget; }
    bool Enabled() const { return Action ? Action->isEnabled() : Widget && Widget->isEnabled(); }
    void SetEnabled(bool enabled) const {
        if (Action)
            Action->setEnabled(enabled);
        else if (Widget)
            Widget->setEnabled(enabled);
    }
};

inline NamedControl FindControl(QWidget& window, const char* name) {
    const QString objectName = QLatin1String(name);
    if (auto* action = window.findChild<QAction*>(objectName))
        return {action, nullptr};
    if (auto* menu = window.findChild<QMenu*>(objectName))
        return {menu->menuAction(), nullptr};
    if (auto* widget = window.findChild<QWidget*>(objectName))
        return {nullptr, widget};
    return {};
}
