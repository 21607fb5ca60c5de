#include "app/model/ModelLists.h"

TPrmList* PrmList = nullptr;
TPrmTabList* PrmTabList = nullptr;
TPrmComboList* PrmComboList = nullptr;
TDeviceList* DeviceList = nullptr;
TErrorTextList* ErrorTextList = nullptr;
TInfoTextList* InfoTextList = nullptr;

namespace {

template <class List, class... Args> void Create(List*& list, Args... args) {
    if (!list)
        list = new List(args...);
}

template <class List> void Free(List*& list) {
    delete list;
    list = nullptr;
}

} // namespace

void CreateModelLists(QObject* owner) {
    Create(PrmList);
    Create(PrmTabList, owner);
    Create(PrmComboList);
    Create(DeviceList);
    Create(ErrorTextList);
    Create(InfoTextList);
}

void ClearDeviceModel() {
    if (PrmComboList)
        PrmComboList->Clear();
    if (PrmTabList)
        PrmTabList->Clear();
    if (PrmList)
        PrmList->Clear();
    if (ErrorTextList)
        ErrorTextList->Clear();
    if (InfoTextList)
        InfoTextList->Clear();
}

void FreeModelLists() {
    Free(PrmComboList);
    Free(PrmTabList);
    Free(PrmList);
    Free(ErrorTextList);
    Free(InfoTextList);
    Free(DeviceList);
}
