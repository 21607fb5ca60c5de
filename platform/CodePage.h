// Windows-1252, the code page of every text file the program shares with the original tool.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

QString DecodeCp1252(QByteArrayView bytes);

// Characters without a Windows-1252 form become "?".
QByteArray EncodeCp1252(const QString& text);
