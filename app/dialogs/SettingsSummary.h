// The rules of the settings dialog that need no widget: the link options, languages and option
// flags it offers, the settings summary and its editor, the keys it writes, the lines of the port
// and USB-HID survey, and the check of the maker's USB adapter that going online passes first.
#pragma once

#include "app/program/Configuration.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class IniFile;
class TSerialPortSurvey;

// The link options in the order of the dialog's list; the index is what other parts compare with.
inline constexpr int kLinkOptionTcpIp = 6;
inline constexpr int kLinkOptionUsbHid = 7;
inline constexpr int kLinkOptionUsbAdapter = 4;
inline constexpr int kLinkOption9600 = 1;
// All eight; the older library build has no USB-HID and offers the first seven.
const QStringList& DllOptionNames();
QStringList OfferedDllOptions(bool newLibraryAllowed);

// The language codes of the dialog, in the order of its flag pictures.
const QStringList& LanguageCodes();

// The option flags of the summary's check list, in order.
inline constexpr int kOptionFlagCount = 12;
const QStringList& OptionFlagNames();
std::array<bool, kOptionFlagCount> OptionFlags(const TConfiguration& config);
// `RemoteState` becomes 1 or 0.
void SetOptionFlags(TConfiguration& config, const std::array<bool, kOptionFlagCount>& flags);

// The summary's four number lines: sample time, command delay, character delay, HID cycle.
inline constexpr int kSummaryNumberLines = 4;
QStringList SummaryNumberLines(const TConfiguration& config);

// A number line taken apart for the editor: the name is the line with ten characters cut from its
// "=" on, the value the text behind "= ".
struct TSummaryLine {
    QString Name;
    QString Value;
};
TSummaryLine SplitSummaryLine(const QString& line);

// What an edited summary value did.
enum class SummaryEdit {
    Unchanged, // an empty text
    Refused,   // not a number, or negative: the user is told with message 39 and the name
    Stored,
};
// Stores `text` into the setting of number line `index` (0..3).
SummaryEdit ApplySummaryValue(TConfiguration& config, int index, const QString& text);

// Every key of the summary, in the order the dialog writes them.
void WriteSummarySettings(IniFile& ini, const TConfiguration& config);
// [Program] Language and ComPort, [Libraries] Option.
void WriteLinkSettings(IniFile& ini, const TConfiguration& config);
void WriteComPort(IniFile& ini, const TConfiguration& config);
void WriteLinkOption(IniFile& ini, const TConfiguration& config);
void WriteLoadLastFile(IniFile& ini, const TConfiguration& config);
// Opens the program's configuration file, lets `write` change it and writes it back; a file that
// cannot be written is reported to the user.
bool UpdateSettingsFile(const std::function<void(IniFile&)>& write);

// A language the message table has no texts for is saved as German.
struct TLanguageChoice {
    QString Code;
    bool NotAvailable = false; // message 62
};
TLanguageChoice LanguageToSave(const QString& code);
// A language picked in the list switches the table at once to German when it has no texts.
bool LanguageFallsBackAtOnce(const QString& code);

// The USB-HID product ids the survey asks the library for, and the adapter family's vendor id.
inline constexpr int32_t kHidFirstProductId = 0xA360;
inline constexpr int32_t kHidLastProductId = 0xA367;
inline constexpr int32_t kHidVendorId = 0x0403;
// The survey line of a found HID device. The part of its path from "vid" on, 17 characters; a
// device path without the ids (hidraw) gets them written in the same form.
QString HidSurveyLine(const QString& devicePath, int32_t productId, int32_t vendorId);
inline constexpr const char* kNoHidDeviceLine = "No HID-Device found ! ";
// The survey line of a serial port: port, three blanks, "= ", friendly name, and
// " (not available !)" when it cannot be opened.
QString PortSurveyLine(const QString& port, const QString& friendlyName, bool available);
// The port of a survey line whose "=" stands at the eighth character or later; empty otherwise.
QString PortOfSurveyLine(const QString& line);
// "0x" and the four characters behind "pid_" in upper case, for a line that holds "vid_0403";
// empty otherwise.
QString HidAddressOfSurveyLine(const QString& line);
// The product id of an address within 0xA360..0xA367; nothing for any other text.
std::optional<int32_t> HidAddressInRange(const QString& address);

// Takes the adapter's port: `PortName` := port, `LinkOption` := "ZQ USB-Adapter", both written.
void TakeAdapterPort(TConfiguration& config, const QString& port);

// The question asked when the chosen port is not the one found (messages 182, 30, 31, 183).
QString PortMismatchQuestion(const QString& currentPort, const QString& foundPort);

// The gate that going online passes first (true: go on). Applies only to the maker's USB adapter
// on systems after Windows ME: the adapter must be plugged in and its port must be the configured
// one, or the user agrees to take its port (`selectComPort`).
bool CheckUsbAdapterPort(const TConfiguration& config, int32_t osClass,
                         const TSerialPortSurvey& survey,
                         const std::function<void(const QString&)>& selectComPort);
