#include "app/model/PrmCombo.h"

TPrmCombo::~TPrmCombo() {
    delete NameLabel.data();
    delete ValueBox.data();
    delete UnitLabel.data();
}
