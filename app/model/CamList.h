// The cam page's operations on the cam table: building the table and its lists from the cam
// parameters, finding a cam, the range check of the changed-parameters dialog, the points of the
// cam chart, and which controls of the cam page show. The rules that need no widget take plain
// values; the page operations find their controls by name on the first cam page.
#pragma once

#include "app/model/CamTable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class QWidget;

// The lines of the cam page's two lists for the cams the table was built with.
struct TCamListLines {
    QStringList ListBox;    // "Bahn 1, Nocken  2": track name, track, cam name, two blanks, cam
    QStringList NumberList; // "1,2": track and cam, both 1-based
};

// Clears every used flag; start, end and the device values stay.
void ClearCamTable();
// Fills the table track by track, cam by cam, with the first 200 cams of `trackCount` x
// `camCount`: used, start and end 0, changed (the device ends stay). Sets `CamCount` and
// `TrackCount`. The rows beyond stay unused. Returns the list lines of the cams created.
TCamListLines FillCamTable(const QString& camName, std::int32_t camCount, const QString& trackName,
                           std::int32_t trackCount);

// The used rows: up to the first unused one.
int UsedCamRows();
// The used rows in table order, each as cam number * 256 + track number.
QList<std::uint16_t> UsedCamIndexes();
// The first used row of this cam and track (the search stops at the first free row), or none.
std::optional<int> FindCamRow(int cam, int track);
// The row the cam page's update button stores into: track * `CamCount` + cam, when that row
// exists in the table, is used and holds this very cam and track; none otherwise.
std::optional<int> CamUpdateRow(int cam, int track);

// The device start (kind 1), the device end (2) or both (3) of table row `row` lie within Min and
// Max of the cam start parameter 0x6001 and the cam end parameter 0x6002 (signed 32-bit). Any
// other kind is true. A bound whose parameter the type file lacks does not refuse; a row outside
// the table is refused.
bool CheckCamRange(int kind, int row);

// The cam chart's pairs (start, end), filled by CollectTrackCams.
struct TCamGraphPoint {
    std::int32_t Start = 0;
    std::int32_t End = 0;
};
extern TCamGraphPoint CamGraphPoints[kCamTableRows];
// Puts (start, end) of every used row of `track` whose start or end is not 0 into
// `CamGraphPoints`, in table order; returns how many.
int CollectTrackCams(std::int32_t track);

// A point of the cam chart's line.
struct TCamChartPoint {
    double X = 0;
    double Y = 0;
};
// The cam chart of one track: the bottom axis from `From` to `To` and the line: low at 1 from the
// axis start to `lo`, every cam of the track a step up to 2 from its start to its end, low again to
// `hi`.
struct TCamChart {
    double From = 0;
    double To = 0;
    QList<TCamChartPoint> Points;
};
TCamChart CamChartOfTrack(std::int32_t track, double lo, double hi);

// ---- Cam page ---------------------------------------------------------------------------------

// After a type file load: the table rebuilt from the rows of 0x6003 and 0x6004 (names and select
// counts), and on the first cam page that has its "GroupBox" the list box "ListBox" (double-click:
// the main window's handler) and the entries of "NockenNumberList", the first selected. Without
// both rows or without a page the table stays empty.
void BuildCamList();

// The names the rows of the cam page give their controls (see the TPrmCombo constructor): the
// position row's value box and name label, the cam number's and the track's boxes. Shown while
// editing, and the choice boxes enabled while editing.
inline constexpr const char* kCamPositionBoxName = "ComboBoxName";
inline constexpr const char* kCamPositionLabelName = "ComboBoxLabel";
inline constexpr const char* kCamNumberBoxName = "ComboBoxNumber";
inline constexpr const char* kCamTrackBoxName = "ComboBoxBahn";
inline constexpr const char* kCamEditingRowControls[] = {kCamPositionBoxName,
                                                         kCamPositionLabelName};
inline constexpr const char* kCamChoiceRowBoxes[] = {kCamTrackBoxName, kCamNumberBoxName};

// Shows the editing controls of the cam page (online with a parameter list) or its list, update
// and graph controls (otherwise); the chart is hidden.
void ShowCamControls(bool editing);

// The first page of kind 1, or none.
QWidget* CamPage();
// The controls of that page, or none.
struct TCamPageControls* CamPageControls();
