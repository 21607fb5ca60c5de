// A control of the main window found by its name, as the views over the pages save, disable and
// restore them: a menu item, a menu (its item in the menu bar) or a widget. Only the window's own
// controls count: dialogs the window owns may use the same names.
#pragma once

#include <QAction>
#include <QHash>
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

namespace NamedControlDetail {

struct Candidates {
    QAction* Action = nullptr;
    QMenu* Menu = nullptr;
    QWidget* Widget = nullptr;
};

// A window of its own below the main window, such as a dialog it owns; a menu is not one, its items
// are the window's.
inline bool OwnWindow(const QObject& object) {
    const auto* widget = qobject_cast<const QWidget*>(&object);
    return widget && widget->isWindow() && !qobject_cast<const QMenu*>(widget);
}

// Notes the objects below `parent` whose names are asked for, in the order findChild searches: an
// object's children first, then below each of them in turn; the first of each kind counts. Other
// windows and what they hold are passed over.
inline void Collect(const QObject& parent, QHash<QString, Candidates>& found) {
    const QObjectList& children = parent.children();
    for (QObject* child : children) {
        if (OwnWindow(*child))
            continue;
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
        if (!OwnWindow(*child))
            Collect(*child, found);
}

} // namespace NamedControlDetail

// The controls of `names`, in their order, from one walk over the window's objects: for each name
// its menu item, else its menu, else its widget.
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

// The control `name` of the window.
inline NamedControl FindControl(QWidget& window, const char* name) {
    const char* const names[] = {name};
    return FindControls(window, names).front();
}
