// A control of the main window found by its name, as the views over the pages save, disable and
// restore them: a menu item, a menu (its item in the menu bar) or a widget; and the text of a
// label found by its name.
#pragma once

#include <QAction>
#include <QLabel>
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

// The text of the label `name` on `window`; `missing` when there is no such label.
inline QString LabelText(const QWidget& window, const char* name, const QString& missing = {}) {
    const auto* label = window.findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : missing;
}
