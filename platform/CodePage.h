// Windows-1252, the file formats' code page: every text file the program reads or writes (type
// files, parameter files, configuration, logs) holds its texts in it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

QString DecodeCp1252(QByteArrayView bytes);

// Characters without a Windows-1252 form become "?".
QByteArray EncodeCp1252(const QString& text);
