// What a user does in a parameter row, and what the library sent for it, for the tests that run
// the real window against the simulator.
#pragma once

#include "app/model/PrmCombo.h"
#include "app/online/DeviceLinkApi.h"

#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>

// Write telegrams the library has sent on the current link, from its telegram log.
inline int WriteTelegramsSent() {
    int writes = 0;
    for (int index = 0;; ++index) {
        const char* line = DeviceLinkApi().DLLReadLogFileLine(index);
        if (!line || !*line)
            return writes;
        writes += QByteArray(line).contains(" PC-Cmd : FF0120") ? 1 : 0;
    }
}

// The user replaces the row's text by typing `text`, key by key, and presses Enter.
inline void TypeIntoRow(TPrmCombo& row, const QString& text) {
    QLineEdit* edit = row.ValueBox->lineEdit();
    edit->setFocus();
    edit->selectAll();
    const auto key = [edit](int code, const QString& typed) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, typed);
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, typed);
        QApplication::sendEvent(edit, &release);
    };
    key(Qt::Key_Delete, QString());
    for (const QChar typed : text)
        key(0, QString(typed));
    key(Qt::Key_Return, QStringLiteral("\r"));
}
