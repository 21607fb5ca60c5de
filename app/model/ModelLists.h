// The six model lists of the program, one instance each. The main window creates them in its
// constructor (and writes the trace line) and frees them in its destructor.
#pragma once

#include "app/model/DeviceList.h"
#include "app/model/PrmCombo.h"
#include "app/model/PrmList.h"
#include "app/model/PrmTabList.h"
#include "app/model/TextLists.h"

class QObject;

extern TPrmList* PrmList;
extern TPrmTabList* PrmTabList;
extern TPrmComboList* PrmComboList;
extern TDeviceList* DeviceList;
extern TErrorTextList* ErrorTextList;
extern TInfoTextList* InfoTextList;

// Creates the lists that do not exist yet, in the order PrmList, PrmTabList, PrmComboList,
// DeviceList, ErrorTextList, InfoTextList. `owner` goes to the page list's constructor.
void CreateModelLists(QObject* owner = nullptr);

// Empties the lists of the loaded device type (rows before the pages that hold their controls and
// the items they show); the device list stays.
void ClearDeviceModel();

// Frees every list with its elements (rows before the pages that hold their controls) and sets
// the pointers to none.
void FreeModelLists();
