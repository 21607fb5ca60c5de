// One parameter row on its page, and the list of rows.
#pragma once

#include "app/model/LinkedList.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>

class TPrmItem;

// The row's controls belong to the page's tab sheet. The row also frees its name label, value box
// and unit label itself; it watches them through QPointer, so rows and pages may be cleared in
// either order without a control being freed twice or a row keeping a freed one.
class TPrmCombo {
public:
    TPrmCombo() = default;
    TPrmCombo(const TPrmCombo&) = delete;
    TPrmCombo& operator=(const TPrmCombo&) = delete;
    ~TPrmCombo();

    QPointer<QLabel> NameLabel;
    QPointer<QComboBox> ValueBox;
    QPointer<QLabel> UnitLabel;
    TPrmItem* Item = nullptr; // the parameter shown; belongs to PrmList
    TPrmCombo* Next = nullptr;
};

// The rows in creation order.
class TPrmComboList : public TLinkedList<TPrmCombo> {};
