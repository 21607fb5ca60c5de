// The one offscreen application of the benchmark program, made by whichever benchmark needs a
// window first.
#pragma once

#include <QApplication>
#include <QByteArray>

inline void EnsureOffscreenApplication() {
    if (QApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "quantrel_bench";
    static char* argv[] = {name, nullptr};
    // Lives to the end of the process, past every window of every benchmark.
    new QApplication(argc, argv);
}
