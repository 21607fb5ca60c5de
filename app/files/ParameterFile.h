// Parameter files: the PC-side state of one device in ini form (which device type, the general
// page's texts, every parameter with its value and view attributes, graphic selection, cams). The
// same layout carries backups (*.BAK), graphic files (*.GRF) and diagnostic-memory files (*.DMF),
// whose value blocks other views append through `TParameterFileBlocks`.
//
// A load runs in two halves so that a faulty file never leaves the model half changed: the file is
// checked (every key the load reads as a number must be one), and only then applied.
#pragma once

#include "app/files/PrmIni.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class TPrmItem;
class TPrmList;

namespace PrmFile {
inline constexpr char kFileType[] = "Quantrel Data File";
inline constexpr char kWarning[] = "!!! Do not modify !!!";
// A file section another tool appends; never written by the program, and dropped by every save
// (a stale hash would make the saved file unloadable on hash devices).
inline constexpr char kHashSection[] = "Hash";
// The value blocks of graphic and diagnostic-memory files, appended by their writers.
inline constexpr char kGraphicValuesSection[] = "GraficValues";
inline constexpr char kDiagMemorySection[] = "DiagMemory";
// Graphic parameters' curve-2 options are numbered 1..kCurveRecords.
inline constexpr int kCurveRecords = 5;
} // namespace PrmFile

enum class TParameterFileKind { Parameters, Graphic, DiagMemory };

// The texts of the main window that a file carries besides the parameters.
struct TParameterFileTexts {
    QString FileName; // the file's own name without folder
    QString DeviceType;
    QString Port;
    QString Project;
    QString Owner;
    QString Device = QStringLiteral("---");
    QString Firmware = QStringLiteral("---");
    QString Datum = QStringLiteral("---");
    bool NumbersShown = false; // article and serial labels both visible
    QString ArtNo = QStringLiteral("---");
    QString SerNo = QStringLiteral("---");
    QString IdentCode = QStringLiteral("---");
    QStringList Memo;
};

// Curve 2 of a recorded graphic.
struct TCurveOption {
    bool Enabled = false;
    double Scaler = 1.0;
    std::int32_t CurveNo = 0;
    bool Additive = false;
    QString Name;
    bool operator==(const TCurveOption&) const = default;
};

// What a parameter file needs of the graph, diagnostic, report, options and hash parts of the
// program. Every hook does nothing by default; those parts install their own.
class TParameterFileBlocks {
public:
    virtual ~TParameterFileBlocks() = default;

    // Curve-2 options by record 1..5 (save) and by index 0..4 (load).
    virtual TCurveOption CurveOption(int record) const;
    virtual void SetCurveOption(int index, const TCurveOption& option);
    // Graphic n (1..5): its name and parameter number, as a graphic save writes them.
    virtual QString GraphicName(int n) const;
    virtual std::int32_t GraphicPrmNo(int n) const;
    // A graphic load: the names and numbers of the file's slots 1..5, in this order, then each
    // named graphic defined again.
    virtual void SetGraphicSelection(int n, const QString& name, std::int32_t prmNo);
    virtual void AddGraphic(const QString& name, std::uint16_t prmNo);
    // Value blocks appended after the sections, and their reader.
    virtual void WriteGraphicValues(const QString& fileName);
    virtual void ReadGraphicValues(const QString& fileName);
    virtual void WriteDiagMemory(const QString& fileName);
    virtual void ExportGraphAscii(const QString& fileName);
    // The diagnostic-memory window is the active form: a save writes a *.DMF.
    virtual bool DiagMemoryWindowActive() const;
    // The first line of the chart's title, for a graphic file's default name.
    virtual QString ChartTitle() const;
    // A prepared report picked in the open dialog; by default shown in the print preview.
    virtual void PreviewSavedReport(const QString& fileName);
    // The options of the parameter options dialog applied to the rows after a load.
    virtual void ApplyOptionsToRows();
    // The load gate of hash devices: true lets the load go on. Until the hash check is installed
    // a device that requires hashed files gets none (message 226).
    virtual bool CheckParameterFileHash(const QString& fileName, bool hashDevice);
};

// ---- Names -----------------------------------------------------------------------------------

// The section of a parameter: its number as four upper-case hexadecimal digits.
QString ParameterSectionName(std::uint16_t prmNo);
// The cam section of row `row`.
QString CamSectionName(int row);
// The last three characters of `fileName` equal `extension` without regard to case.
bool HasExtension(const QString& fileName, const QString& extension);
// The name without its extension plus ".BAK", in the same folder.
QString BackupFileName(const QString& fileName);
// Renames the file to its backup name; a failure (no file, or a backup of that name) is ignored.
void RenameToBackup(const QString& fileName);
// Today's date as default file names carry it: the short date with "." replaced by "_"
// (defined with the graphic selection's date, app/tools/BlockValues.cpp).
QString DateForFileName();

// ---- Writing ---------------------------------------------------------------------------------

struct TSaveResult {
    bool Written = false;
    QString Error; // why the file could not be written
    // Items whose data type code has no value text (their Value key is left out).
    QList<const TPrmItem*> IllegalTypes;
};

// Writes every section of the layout into `ini`, as a save does: file information, device, port,
// comments, online information, numbers, ZQIC, memo, one section per item in list order, the
// graphic selection (graphic kind), the cam rows up to the first unused one. Erases the hash
// section and the value block the kind's writer appends again.
void WriteParameterSections(TPrmIni& ini, const TParameterFileTexts& texts, const TPrmList& items,
                            TParameterFileKind kind, const TParameterFileBlocks& blocks,
                            QList<const TPrmItem*>* illegalTypes = nullptr);

// The save of the sections to `fileName`. An existing file is kept as its backup unless a backup
// of that name exists already; then the existing file is rewritten key by key, and sections this
// save does not write stay in it. The new content is complete on disk before it replaces the old
// file, and a backup made for a save that then fails is taken back: a failed save leaves the
// folder as it was.
TSaveResult SaveParameterFile(const QString& fileName, const TParameterFileTexts& texts,
                              const TPrmList& items, TParameterFileKind kind,
                              const TParameterFileBlocks& blocks);

// ---- Reading ---------------------------------------------------------------------------------

// A key whose text is not what the load reads there.
struct TKeyFault {
    QString Section;
    QString Key;
};

// Reads the file; false when it exists but cannot be read (a missing file reads as empty).
bool ReadParameterIni(const QString& fileName, TPrmIni& ini);

// Every key that a load reads as a number is one, in every parameter and cam section and in the
// graphic selection; a `Value` is checked by the section's own `Typ` where that is valid. Runs
// before anything changes.
std::optional<TKeyFault> CheckParameterFile(const TPrmIni& ini);

// The comments and memo (always) and, with `interactive`, the online information, numbers and
// ZQIC. The memo is read up to its first missing key.
TParameterFileTexts ReadParameterTexts(const TPrmIni& ini, bool interactive);

// One parameter of the model as the file describes it. A key that the section lacks is empty here
// and the item keeps the type file's value of it, as an item without a section keeps everything.
struct TFileParameter {
    TPrmItem* Item = nullptr;
    bool HasSection = false;
    // The section is missing or lacks a key the load reads: the parameter is listed as missing.
    bool Incomplete = false;
    std::optional<QString> ValueText;
    std::optional<std::int32_t> Min;
    std::optional<std::int32_t> Max;
    std::optional<std::int32_t> SelectCount; // only a valid one
    std::optional<std::uint8_t> DataType;    // only 2..11
    std::optional<char> DisplayFormat;
    std::optional<std::uint16_t> Length; // only a valid one for the resulting type
    std::optional<std::int32_t> Visible;
    std::optional<QString> AccessType;
    std::optional<std::int32_t> CycleTime;
    std::optional<std::int64_t> Default; // never for a STRING item, whose default becomes 0
    TCurveOption Curve;                  // for a graphic parameter (cycle time 99999)
};

// The file's description of every item of `items`, in list order; a fault when a `Value` does not
// fit the type the item will have. Changes nothing.
std::optional<TKeyFault> ReadFileParameters(const TPrmIni& ini, TPrmList& items,
                                            QList<TFileParameter>& parameters);

struct TApplyResult {
    bool Differs = false;         // a "rw" value of the file differs from the PC value
    bool Missing = false;         // a parameter has no complete section
    QString MissingParameterList; // name + " (Prm-No = " + section + ")\n" per missing one
    // The writable STRING items whose file text became the PC value, in list order: their texts
    // still have to pass the check a typed text passes.
    QList<TPrmItem*> TakenTexts;
    // The numbers the value check refused (FileNumberRefusal), in list order: neither stored nor
    // compared, so the item keeps its values. An editable one (a writable row, not cyclic
    // read-only, computed or a special row) was checked as a typed number, against its limits
    // and a FLOAT for being finite, and is kept in its row for correction; the others only
    // against their type.
    struct TRefusedNumber {
        TPrmItem* Item = nullptr;
        QString Text;
        bool Editable = false;
    };
    QList<TRefusedNumber> RefusedNumbers;
};

// Puts the file's description into the items: attributes, the file's values into the device
// values, changed marks for differing "rw" values, and (when anything differs) the file's values
// into the PC values. A number passes the value check first, with the limits the file leaves in
// force; a refused one is listed and taken nowhere. Items without a section keep everything, items
// whose section lacks keys keep the values of those keys; both are listed. Graphic parameters are
// defined again through `blocks`.
TApplyResult ApplyFileParameters(const QList<TFileParameter>& parameters,
                                 TParameterFileBlocks& blocks);

// Start and end of the cam rows in use, from their sections (missing keys give 0).
void ReadCamRows(const TPrmIni& ini);

// A graphic load's selection: names and numbers into `blocks`, each named graphic added.
void ReadGraphicSelection(const TPrmIni& ini, TParameterFileBlocks& blocks);

// ---- The program's configuration ---------------------------------------------------------------

// The `OptionFile` entry of `deviceName` in the configuration file `configFile`.
QString ReadOptionFileName(const QString& configFile, const QString& deviceName);
bool WriteOptionFileName(const QString& configFile, const QString& deviceName,
                         const QString& fileName);
