// The device type file reader: turns one ".ZQ" file into the parameter model (`PrmList`,
// `ErrorTextList`, `InfoTextList`) and the module settings of the loaded device type, and tells
// every fault of the file to the user. Pages, rows, menus and the operations of the graph, value
// display, joystick, firmware and cam views are reached through `TypeFileSink` only, so that the
// reader runs without widgets.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class TDeviceList;
class TErrorTextList;
class TInfoTextList;
class TPrmComboList;
class TPrmItem;
class TPrmList;
class TPrmTabList;
class TypeFileIni;

// `FirmwareLoadState`: flags of the firmware data named by the type file, or the mark that a
// firmware image is held in memory (then a load leaves the firmware data alone).
inline constexpr std::uint8_t kFirmFileGiven = 1;
inline constexpr std::uint8_t kStartAddressGiven = 4;
inline constexpr std::uint8_t kCheckSumGiven = 8;
inline constexpr std::uint8_t kFirmwareImageHeld = 0xA5;

// Further files with one device name are not offered.
inline constexpr int kMaxTypeFileCandidates = 100;
// A `Select` of 1 lists Min..Max; a longer range than this gets no list.
inline constexpr int kMaxSelectEntries = 999;
// STRING parameters hold at most this many characters (and the terminating zero).
inline constexpr int kMaxStringLength = 255;

// What a load sets besides the model lists.
struct TTypeFileSettings {
    QString TypeFileName;     // full path of the file read
    QString TypeFileBaseName; // its bare name, set once the file proved valid
    QString DataBaseName;     // program tool started after a firmware download
    QString DataBaseOption;   // its command line
    QString DeviceManualFile; // in <ProgramDir>OpManuals/, empty when none
    QString PinAssignmentFile;
    std::uint8_t FirmwareLoadState = 0;
    QString FirmFileName;
    QString FirmFilePath;
    std::uint32_t FirmwareStartAddress = 0;
    std::uint32_t FirmwareCheckSum = 0;
    bool SecurityCopyOn = true;
    bool DeviceResetEnabled = false;
    bool SetDefaultValuesEnabled = false;
    bool ReadDiagMemoryEnabled = false;
    bool ReadZQICEnabled = false;
    bool ReadBuildNumberEnabled = false;
    // Reset by every load; the rows count their help buttons up.
    std::int32_t HelpButtonCount = 0;
};

// The program's settings of the loaded device type.
extern TTypeFileSettings TypeFileSettings;

// What the reader needs to know of the program.
struct TTypeFileContext {
    QString LanguageCode = QStringLiteral("ENG"); // selects PrmText<L>, HelpText<L>, ...
    QString TypeFileFolder;                       // where the listed type files are read
    QString ProgramDir;                           // manuals are looked for in its OpManuals/
    QString BmpPath;                              // device pictures
    bool Locked = false;                          // a hash device whose programming is not allowed
    bool ZQICReadingEnable = false;               // the configuration allows reading the ZQIC
    bool ShowAllParameters = false;               // start switch "visa": every parameter visible
};

// The lists a load fills and empties (all must exist); usually the program's singletons.
struct TTypeFileModel {
    TPrmList* Parameters = nullptr;
    TPrmComboList* Rows = nullptr;
    TPrmTabList* Pages = nullptr;
    TErrorTextList* ErrorTexts = nullptr;
    TInfoTextList* InfoTexts = nullptr;

    static TTypeFileModel Program();
};

struct TTypeFileCandidate {
    QString FileName;
    QString BitmapName;
};

// The device list entries whose device name equals `deviceName` exactly (case-sensitive), in list
// order, at most kMaxTypeFileCandidates.
QList<TTypeFileCandidate> CollectTypeFileCandidates(const TDeviceList& devices,
                                                    const QString& deviceName);

// The type file a load of one device name reads, chosen as the load chooses it, and whether it
// loads.
struct TTypeFileChoice {
    int Index = 0;                // among the device list's files of that name
    TTypeFileCandidate Candidate; // the chosen file and its picture
    QString Path;                 // the file in the type-file folder; empty when the name has none
    // The file as read, when it loads: it opens and is a type file ([FileInfo] with an issue
    // date). Null when it does not.
    std::shared_ptr<const TypeFileIni> Contents;

    bool Loads() const { return Contents != nullptr; }
};

// The visible side of a load and the operations of the window's views, in the order the reader
// calls them. Every hook does nothing by default; the program's implementation writes `Trace` to
// the trace list.
class TypeFileSink {
public:
    virtual ~TypeFileSink() = default;

    // A time-stamped line of the trace list.
    virtual void Trace(const QString& step) { (void)step; }
    // Before the candidates are looked up: info and firmware buttons hidden.
    virtual void HideInfoAndFirmwareButtons() {}
    // The device picture: the picture file's path, empty for no picture.
    virtual void ShowDevicePicture(const QString& picturePath) { (void)picturePath; }
    // While the model is emptied: graphs cleared, single-value display closed, joystick reset.
    virtual void ClearGraphics() {}
    virtual void CloseValueDisplay() {}
    virtual void ResetJoystickParameters() {}
    // Manual menus after the manuals were looked up (empty names hide them).
    virtual void ShowManualMenus(const TTypeFileSettings& settings) { (void)settings; }
    // The file's issue date beside the device name, empty to hide it.
    virtual void ShowFileDate(const QString& date) { (void)date; }
    // A new page for a group; `kind` is kCamPage or kPlainPage (the caption has lost its ",N").
    virtual void AddGroupPage(const QString& caption, std::uint8_t kind) {
        (void)caption;
        (void)kind;
    }
    // The row of a parameter just appended to `PrmList`, on the page added last; `rowIndex`
    // counts the rows of that page from 0.
    virtual void AddParameterRow(TPrmItem* item, int rowIndex) {
        (void)item;
        (void)rowIndex;
    }
    // Firmware window: file label reset, start address shown, and the image loaded when the file
    // names image, start address and checksum.
    virtual void ShowFirmwareFileNotLoaded() {}
    virtual void ShowFirmwareStartAddress(std::uint32_t address) { (void)address; }
    virtual void OfferFirmwareImage(const TTypeFileSettings& settings) { (void)settings; }
    // After the parameters: the parameter-file dialog, the info button (help buttons counted in
    // the settings) and the device-command menus.
    virtual void SetupParameterFileDialog() {}
    virtual void ShowHelpButtons(const TTypeFileSettings& settings) { (void)settings; }
    virtual void ShowDeviceCommands(const TTypeFileSettings& settings) { (void)settings; }
    // The file is read: parameter state shown, firmware button for the "tab" switch.
    virtual void ShowParameterStateLoaded() {}
    virtual void ShowFirmwareButtonForTables() {}
    // The file has a cyclic parameter (enable only while the library is bound), or has none.
    virtual void EnableOnlineFunctions() {}
    virtual void DisableOnlineFunctions() {}
    virtual void BuildCamList() {}
    virtual void DrawJoystickCurve() {}
    // Hint of the device-file label.
    virtual void ShowTypeFileHint(const QString& typeFileName) { (void)typeFileName; }
    // Start switch "visa": the rows' send and invert buttons shown (the items are already
    // visible).
    virtual void ShowSendButtons() {}
    virtual void HideEmptySheets() {}

    // Asked by the device combo box after a load: whether graphs are defined, and the refresh of
    // every row.
    virtual bool HasGraphics() const { return false; }
    virtual void RefreshRowsAfterLoad() {}
};

class TTypeFileReader {
public:
    // Picks one of two or more candidates; returns its index (anything out of range picks 0).
    using Chooser = std::function<int(const QList<TTypeFileCandidate>&)>;

    TTypeFileReader(const TTypeFileContext& context, TTypeFileSettings& settings,
                    const TTypeFileModel& model, TypeFileSink& sink);

    // The whole load of the named device: candidates from `devices`, the choice among several,
    // then ReadFile. False when nothing or an invalid file was loaded; a message was shown.
    bool LoadDevice(const TDeviceList& devices, const QString& deviceName,
                    const Chooser& choose = {});
    // Which file LoadDevice would read for `deviceName` (the choice among several asked through
    // `choose`, as LoadDevice asks it) and whether it loads. Touches neither the model, the
    // settings nor the view; a file that does not load is refused with the load's own message
    // (no file of that name, a file that cannot be opened, a file that is no type file).
    TTypeFileChoice ChooseFile(const TDeviceList& devices, const QString& deviceName,
                               const Chooser& choose = {}) const;
    // The load of a choice that ChooseFile found loading, from the contents it read (neither the
    // choice nor the file is asked again). False for a choice that does not load.
    bool LoadChosen(const TTypeFileChoice& choice);
    // Reads `fileName` (bare name in the type-file folder) with its device picture. A file that
    // proves invalid leaves the model empty; one that cannot be opened leaves it unchanged.
    bool ReadFile(const QString& fileName, const QString& bitmapName);
    // Reads a file already parsed (the fuzz target and the benchmark start here).
    bool ReadParsed(const TypeFileIni& ini, const QString& fileName, const QString& bitmapName);

    // The file read last has a cyclic parameter.
    bool HasCyclicParameter() const { return CyclicSeen; }

private:
    struct Refused {};
    class Pass;

    // The first steps of every load: trace, counters reset, info and firmware buttons hidden.
    void BeginLoad();
    void EmptyModel();

    const TTypeFileContext& Context;
    TTypeFileSettings& Settings;
    TTypeFileModel Model;
    TypeFileSink& Sink;
    bool CyclicSeen = false;
};
