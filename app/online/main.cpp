// Program entry.
#include "app/online/Main.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TMain window;
    Main = &window;
    window.show();
    const int result = app.exec();
    Main = nullptr;
    return result;
}
