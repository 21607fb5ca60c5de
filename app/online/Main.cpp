#include "app/online/Main.h"

TMain* Main = nullptr;

TMain::TMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName("Main");
    resize(800, 600);
}

TMain::~TMain() = default;
