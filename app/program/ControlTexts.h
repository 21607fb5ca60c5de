// The message-table texts of the main window's controls, by control name: the language texts find
// each control by its name, in the window or on the general page.
#pragma once

#include <cstddef>
#include <vector>

// A text from the message table for the control `Name`.
struct ControlText {
    const char* Name;
    int Message;
};

// The hints of the window's own buttons and the ZQIC value.
inline constexpr ControlText kControlHints[] = {
    {"CloseButton", 88},   {"OpenFileButton", 69}, {"SaveFileButton", 70}, {"PrintButton", 71},
    {"ReadAllButton", 72}, {"WriteAllButton", 73}, {"HelpButton", 90},     {"InfoButton", 150},
    {"ZQICButton", 211},   {"ZQICValue", 211},
};

// The texts of menu items and menus, else the caption of the window's own control. The general
// page's captions follow from their own table below.
inline constexpr ControlText kControlCaptions[] = {
    {"TabSheet1", 65},
    {"Beenden1", 74},
    {"Datei1", 79},
    {"Drucken1", 80},
    {"Empfangen1", 81},
    {"Geraet1", 82},
    {"Hilfe1", 83},
    {"Betriebsanleitung1", 160},
    {"Steckerbelegung1", 161},
    {"DeviceReset1", 165},
    {"FehlerSpeicher1", 207},
    {"Werkseinstellung1", 203},
    {"Hilfedatei1", 84},
    {"Oeffnen1", 85},
    {"Senden1", 86},
    {"Speichern1", 87},
    {"OnlineHilfe1", 89},
    {"Optionen1", 148},
    {"RecentFiles", 174},
    {"ClearList", 175},
    {"LogFile1", 179},
    {"LogFile2", 178},
    {"DeviceListAct1", 184},
    {"Aktualisieren1", 185},
    {"Deviceimportieren1", 186},
    {"Umrechnungaktiv1", 196},
};

namespace GeneralPage {

constexpr int kMsgDevice = 66;
constexpr int kMsgFirmwareVersion = 67;
constexpr int kMsgFirmwareDate = 68;
constexpr int kMsgDeviceFile = 75;
constexpr int kMsgProject = 76;
constexpr int kMsgOwner = 77;
constexpr int kMsgComment = 78;
constexpr int kMsgFileDateFrom = 127;
constexpr int kMsgDeviceInfo = 172;

} // namespace GeneralPage

// The general page's captions, found on the page itself: dialogs the window owns use the same
// names.
inline constexpr ControlText kGeneralPageCaptions[] = {
    {"Bez1", GeneralPage::kMsgDeviceFile},      {"Label5", GeneralPage::kMsgFileDateFrom},
    {"GroupBox1", GeneralPage::kMsgDeviceInfo}, {"Bez5", GeneralPage::kMsgDevice},
    {"Bez6", GeneralPage::kMsgFirmwareVersion}, {"Bez7", GeneralPage::kMsgFirmwareDate},
    {"Bez2", GeneralPage::kMsgProject},         {"Bez3", GeneralPage::kMsgOwner},
    {"Bez4", GeneralPage::kMsgComment},
};

// The general page's captions that form one column: those of the device file and the project
// form, outside the device's group, and those of the device's texts inside it.
inline constexpr const char* kCaptionsOutsideGroup[] = {"Bez1", "Label5", "Bez2", "Bez3", "Bez4"};
inline constexpr const char* kCaptionsInsideGroup[] = {"Bez5",   "Bez6",  "Bez7", "BaudRateCaption",
                                                       "Label6", "Label7"};

// The control names of a table, in its order.
template <std::size_t N> std::vector<const char*> ControlNames(const ControlText (&table)[N]) {
    std::vector<const char*> names;
    names.reserve(N);
    for (const ControlText& text : table)
        names.push_back(text.Name);
    return names;
}
