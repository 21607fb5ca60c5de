// The rules of the parameter options dialog, without widgets: what the dialog shows of the selected
// parameter, how its check boxes and buttons change the parameter, and what closing it leaves on
// the rows. The choices live in the `TPrmItem` objects until the type file is loaded again; the
// online mode registers the parameters with the library from there (a positive cycle time reads
// a parameter cyclically).
#pragma once

#include <QList>
#include <QString>
#include <cstdint>

class TPrmCombo;
class TPrmComboList;
class TPrmItem;
class TPrmList;

// The cycle time the dialog gives a parameter it makes cyclic, or whose graph mark it removes.
inline constexpr std::int32_t kOptionsCycleTime = 50;
// The cycle time the graph recording puts back when it forgets its graphs.
inline constexpr std::int32_t kClearedGraphCycleTime = 150;

// The first item whose name equals `name`; none when no item has it.
TPrmItem* FindOptionsItem(const TPrmList* list, const QString& name);
// The parameter of line `line` (counted from 0) of a list filled with every name in list order:
// the item at that place when it carries the line's name, so that of two parameters with one name
// each line reaches its own; otherwise the first item of that name.
TPrmItem* FindOptionsItem(const TPrmList* list, int line, const QString& name);

// "Parameter - Nr : " and the number as four upper-case hexadecimal digits.
QString ParameterNumberText(std::uint16_t prmNo);
// Message 54, the type code in decimal and its name in brackets; a parameter without a select
// list adds "," and its display format.
QString TypeLabelText(const TPrmItem& item);
// Messages 55 and 56 with the bounds; a DWORD counts them unsigned.
QString MinLabelText(const TPrmItem& item);
QString MaxLabelText(const TPrmItem& item);
// The PC value as the dialog shows it: "Math" for a computed parameter, message 60 with the text
// or the number, or message 59 with the select text of the value (message 129 when no entry has
// it).
QString ActualValueText(const TPrmItem& item);

// The check boxes as they follow the selected parameter (their own effects do not run).
struct TOptionBoxes {
    bool VisibleChecked = false;
    bool GraficChecked = false; // marked for graph recording
    bool GraficEnabled = false; // only a cyclic parameter can be marked
    bool CyclicChecked = false;
    bool CyclicEnabled = false; // only a parameter that is not cyclic can be made so
    bool ReadOnlyChecked = false;
    bool ReadOnlyEnabled = false;
};
TOptionBoxes OptionBoxesFor(const TPrmItem& item);

// The graph mark of a cyclic parameter: 99999 when marked, 50 when not. False (nothing changed)
// for a parameter that is not cyclic.
bool MarkForGraphic(TPrmItem& item, bool marked);
// A cyclic parameter becomes read-only and is no longer read cyclically. False (nothing changed)
// for a parameter that is not cyclic.
bool MakeReadOnly(TPrmItem& item);
// A parameter without a cycle time is read cyclically every 50 ms, as "cr". False (nothing
// changed) for a parameter that has one.
bool MakeCyclic(TPrmItem& item);
// Every parameter whose access type holds a "c" ("cr", "cx", "mathc") becomes read-only and is no
// longer read cyclically.
void MakeAllReadOnly(TPrmList& list);
// Every parameter becomes visible.
void MakeAllVisible(TPrmList& list);
// Every parameter marked for graph recording gets the cycle time 150 back.
void UnmarkGraphicParameters(TPrmList& list);
// Whether any parameter is marked for graph recording.
bool AnyGraphicParameter(const TPrmList& list);

// What applying the options left on one row.
struct TRowOptions {
    TPrmCombo* Row = nullptr;
    bool Cyclic = false;   // the name label offers the single-value display
    bool ReadOnly = false; // the value box is disabled
};
struct TAppliedOptions {
    QList<TRowOptions> Rows;
    bool AnyCyclic = false; // at least one parameter has a positive cycle time
};
// For every item in list order with its first row of the same number: the row's item takes the
// item's access type and cycle time, and the item is cyclic exactly when its cycle time is
// positive. Items without a row still count for `AnyCyclic`.
TAppliedOptions ApplyOptionsToItems(TPrmList& list, const TPrmComboList* rows);

// The graph recording that the dialog hands its marks to. Every default does nothing; the graph
// recording installs its own with SetOptionsGraphics.
class TOptionsGraphics {
public:
    virtual ~TOptionsGraphics() = default;
    virtual void AddGraphic(const QString& name, std::uint16_t prmNo) {
        (void)name;
        (void)prmNo;
    }
    // Forgets every graphic; every marked parameter gets the cycle time 150 back.
    virtual void ClearGraphics() {}
    virtual void DropUnmarkedGraphics() {}
    virtual bool HasGraphics() const { return false; }
};

// The graph recording in use (not owned); none: the options form's own, which forgets the marks
// and tells the window's views.
TOptionsGraphics* InstalledOptionsGraphics();
void SetOptionsGraphics(TOptionsGraphics* graphics);
