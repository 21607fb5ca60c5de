// A control of the main window found by its name, as the views over the pages save, disable and
// restore them: a menu item, a menu (its item in the menu bar) or a widget; and the text of a
// label found by its name.
#pragma once

#include <QAction>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <span>
#include <vector>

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

namespace NamedControlDetail {

struct Candidates {
    QAction* Action = nullptr;
    QMenu* Menu = nullptr;
    QWidget* Widget = nullptr;
};

// Notes the objects below `parent` whose names are asked for, in the order findChild searches: an
// object's children first, then below each of them in turn; the first of each kind counts.
inline void Collect(const QObject& parent, QHash<QString, Candidates>& found) {
    const QObjectList& children = parent.children();
    for (QObject* child : children) {
        const auto entry = found.find(child->objectName());
        if (entry == found.end())
            continue;
        if (!entry->Action)
            entry->Action = qobject_cast<QAction*>(child);
        if (!entry->Menu)
            entry->Menu = qobject_cast<QMenu*>(child);
        if (!entry->Widget)
            entry->Widget = qobject_cast<QWidget*>(child);
    }
    for (const QObject* child : children)
        Collect(*child, found);
}

} // namespace NamedControlDetail

// The controls of `names`, in their order, each as FindControl finds it, from one walk over the
// window's objects.
inline std::vector<NamedControl> FindControls(QWidget& window, std::span<const char* const> names) {
    QHash<QString, NamedControlDetail::Candidates> found;
    for (const char* name : names)
        found.insert(QLatin1String(name), {});
    NamedControlDetail::Collect(window, found);
    std::vector<NamedControl> controls;
    controls.reserve(names.size());
    for (const char* name : names) {
        const NamedControlDetail::Candidates& candidates = found[QLatin1String(name)];
        if (candidates.Action)
            controls.push_back({candidates.Action, nullptr});
        else if (candidates.Menu)
            controls.push_back({candidates.Menu->menuAction(), nullptr});
        else
            controls.push_back({nullptr, candidates.Widget});
    }
    return controls;
}

// The text of the label `name` on `window`; `missing` when there is no such label.
inline QString LabelText(const QWidget& window, const char* name, const QString& missing = {}) {
    const auto* label = window.findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : missing;
}
