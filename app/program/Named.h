// Gives a control the object name the program and its tests find it by, and hands it back, so a
// form can name its controls where it creates them; and enables or disables controls of either
// kind, widgets and menu items.
#pragma once

#include <QAction>
#include <QLatin1String>
#include <QWidget>

#include <initializer_list>

template <class T> T* Named(T* object, const char* name) {
    object->setObjectName(QLatin1String(name));
    return object;
}

// Enables or disables the controls, widgets or menu items, that exist.
inline void SetEnabled(std::initializer_list<QObject*> controls, bool enabled) {
    for (QObject* control : controls) {
        if (auto* action = qobject_cast<QAction*>(control))
            action->setEnabled(enabled);
        else if (auto* widget = qobject_cast<QWidget*>(control))
            widget->setEnabled(enabled);
    }
}
