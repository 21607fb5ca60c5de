// The parameter print's table: one record per printed line, with the two group fields the report
// breaks on (the page caption, and the cam track within the cam list), and the title block's
// texts. Both are plain data, built from what the main window shows; the report lays them out.
#pragma once

#include "app/model/CamTable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

class QTabWidget;
class TPrmComboList;

struct TPrintRecord {
    QString PRMNAME;
    QString PRMTEXT;
    QString PRMUNIT;
    QString HEADER;     // group 1: the page caption, or "CamList" for the cams
    QString NOCKENBAHN; // group 2: the cam track, empty for parameters
    bool operator==(const TPrintRecord&) const = default;
};

class TPrintTable {
public:
    QList<TPrintRecord> Records;

    // Record `index` opens a HEADER group: the first record, or HEADER differs from the one
    // before.
    bool HeaderBreak(qsizetype index) const;
    // Record `index` opens a NOCKENBAHN group: a HEADER break, or NOCKENBAHN differs from the one
    // before (an inner group starts again with every outer one).
    bool TrackBreak(qsizetype index) const;
};

// One parameter row as the print reads it.
struct TPrintRow {
    QString Name;
    std::uint16_t PrmNo = 0;
    QString ValueText; // the value box's text
    QString UnitText;  // the unit label's text
};

// One group page: its caption, the texts of its visible labels with text in control order, and
// the rows standing on it.
struct TPrintPage {
    QString Caption;
    QStringList Labels;
    QList<TPrintRow> Rows;
};

// The names of the cam rows (0x6003 cam, 0x6004 track).
struct TCamNames {
    QString Cam;
    QString Track;
};

// The cam records (when both cam rows exist), then per page and label the rows of that page with
// the label's name, each row at most once per page; the cam rows 0x6003 and 0x6004 are never
// printed as parameters.
TPrintTable BuildPrintTable(const QList<TPrintPage>& pages, const std::optional<TCamNames>& cams,
                            std::span<const TCamRow> camTable);

// The group pages of `pageControl` (all but the first), read from the page control and the rows.
QList<TPrintPage> CollectPrintPages(const QTabWidget& pageControl, const TPrmComboList& rows);
// The names of the rows 0x6003 and 0x6004; none when either row is missing.
std::optional<TCamNames> FindCamNames(const TPrmComboList& rows);

// ---- Title block --------------------------------------------------------------------------

// The user and machine of the log-in form of a hash device.
struct TPrintLogIn {
    QString User;
    QString MaschNo;
};

// What the title block is made of, as the main window shows it.
struct TPrintTitleSource {
    QString DeviceComboText;
    QString TypeFileDate; // DevFileDate
    QString Project;
    QString Owner;
    bool ArtShown = false;
    QString ArtText;
    bool SerShown = false;
    QString SerText;
    QStringList Memo;
    QString Device = QStringLiteral("---");
    QString Firmware = QStringLiteral("---");
    QString FirmwareDate = QStringLiteral("---");
    QString ZQICText = QStringLiteral("---");
    bool HashDevice = false;
    TPrintLogIn LogIn;
};

inline constexpr int kPrintCommentLines = 6;

struct TPrintTitle {
    QString HeadLine;
    QString DateCaption, DateText;
    QString ProjectCaption, ProjectText;
    QString OwnerCaption, OwnerText;
    QString ArtNo, SerNo;
    QString CommentCaption;
    std::array<QString, kPrintCommentLines> CommentLines;
    QString DeviceCaption, DeviceText;
    QString FirmwareCaption, FirmwareText;
    QString FirmwareDateCaption, FirmwareDateText;
    bool BarcodeShown = false;
    QString BarcodeLabel;
    bool LogInShown = false;
    QString UserCaption, LoggedInUser;
    QString MaschNoCaption, MaschNo;
};

TPrintTitle BuildPrintTitle(const TPrintTitleSource& source);

// ---- The saved report's name ------------------------------------------------------------

// Every "." replaced by "_".
QString ReplaceDots(const QString& name);
// article + "_" + serial + "_" + date + "_" + time, made a valid file name, dots replaced, with
// ".qrp".
QString SavedReportName(const QString& article, const QString& serial, const QString& date,
                        const QString& time);
