// Closes every modal window a test does not expect while it lives, and counts them, so that no
// dialog waits for an answer that never comes.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

class TModalCloser {
public:
    explicit TModalCloser(int intervalMs = 200) {
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++Closed;
                modal->close();
            }
        });
        Timer.start(intervalMs);
    }
    TModalCloser(const TModalCloser&) = delete;
    TModalCloser& operator=(const TModalCloser&) = delete;

    // The modal windows closed so far.
    int Count() const { return Closed; }

private:
    QTimer Timer;
    int Closed = 0;
};
