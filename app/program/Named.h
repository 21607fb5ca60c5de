// Gives a control the object name the program and its tests find it by, and hands it back, so a
// form can name its controls where it creates them.
#pragma once

#include <QLatin1String>

template <class T> T* Named(T* object, const char* name) {
    object->setObjectName(QLatin1String(name));
    return object;
}
