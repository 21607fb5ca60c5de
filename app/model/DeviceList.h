// The known device types, one entry per device type file.
#pragma once

#include "app/model/LinkedList.h"

#include <QString>

class TDeviceFile {
public:
    TDeviceFile() = default;
    TDeviceFile(const TDeviceFile&) = delete;
    TDeviceFile& operator=(const TDeviceFile&) = delete;

    QString FileName;   // the type file's name without directory
    QString DeviceName; // key Name of the file's section Encoder
    QString BitmapName; // key Bitmap of the same section
    TDeviceFile* Next = nullptr;
};

class TDeviceList : public TLinkedList<TDeviceFile> {};
