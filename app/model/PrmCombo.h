// One parameter row on its page, and the list of rows.
#pragma once

#include "app/model/BarDisplay.h"
#include "app/model/LinkedList.h"
#include "app/model/ValueArea.h"

#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <cstdint>
#include <memory>
#include <optional>

class QObject;
class TPrmItem;
class TPrmComboList;

// Parameter numbers with places and meanings of their own.
inline constexpr std::uint16_t kCamPositionPrm = 0x6000; // live position, the big yellow box
inline constexpr std::uint16_t kCamStartPrm = 0x6001;
inline constexpr std::uint16_t kCamEndPrm = 0x6002;
inline constexpr std::uint16_t kCamNumberPrm = 0x6003;
inline constexpr std::uint16_t kCamTrackPrm = 0x6004;
inline constexpr std::uint16_t kBeepPrm = 0x5500; // sounds a tone; its row is never seen
// The unit words that make a row show a button instead of its unit.
inline constexpr char kSendButtonUnit[] = "SendeButton";
inline constexpr char kInvertButtonUnit[] = "Invertieren";

// A page kind of its own for the rows of the joystick characteristic page: no name label, no unit
// label (the cam and plain page kinds are in PrmTabList.h).
inline constexpr std::uint8_t kJoystickRowKind = 4;

// What the rows need of the main window, the online state and the cam table. The main window
// installs its implementation; until then every hook answers as an offline program without a
// window would.
class TPrmComboHost {
public:
    virtual ~TPrmComboHost() = default;

    // The status bar's parameter state (3: parameters changed).
    virtual void ShowParameterState(std::uint8_t state) { (void)state; }
    // The link is open (`OnlineActive`); the online button is down.
    virtual bool OnlineActive() const { return false; }
    virtual bool OnlineButtonDown() const { return false; }
    // The write-all button: enabled state and its click handler (writes the edited rows).
    virtual bool WriteAllButtonEnabled() const { return false; }
    virtual void WriteAllButtonClick() {}
    // `TMain::ToggleInvertRow`: advances the first "Invertieren" row.
    virtual void ToggleInvertRow() {}
    // `TMain::ShowJoystickCurveImage` on `sheet` for curve `n`.
    virtual void ShowJoystickCurveImage(QWidget* sheet, int n) {
        (void)sheet;
        (void)n;
    }
    // The active page of the page control; none lets a row use its own page.
    virtual QWidget* CurrentPage() const { return nullptr; }
    // The conversion bubble needs the start switch "hex" and the check mark of the menu item
    // `Umrechnungaktiv1`.
    virtual bool HexSwitchSet() const { return false; }
    virtual bool ConversionMenuChecked() const { return false; }
    // The permanent-help button `InfoButton` is down.
    virtual bool InfoButtonDown() const { return false; }
    // The main window's colour, the background of the bar pictures.
    virtual QColor WindowColour() const;

    // The cam table: start and end of the used cam with this number and track (the search stops
    // at the first free row), their change, its changed mark. By default the program's
    // `CamTable`.
    struct TCamEnds {
        std::int32_t Start = 0;
        std::int32_t End = 0;
    };
    virtual std::optional<TCamEnds> FindCam(int cam, int track) const;
    // False when the cam has no table row.
    virtual bool StoreCamStart(int cam, int track, std::int32_t start);
    virtual bool StoreCamEnd(int cam, int track, std::int32_t end);
    virtual bool MarkCamChanged(int cam, int track);
    // The online state's cam write request (`CamWriteRequest` := 8) and `ConfirmDifferences`.
    virtual void RaiseCamWriteRequest() {}
    virtual void SetConfirmDifferences(bool confirm) { (void)confirm; }
};

// The host in use (not owned); none restores the default one.
TPrmComboHost& PrmComboHost();
void SetPrmComboHost(TPrmComboHost* host);

// The row's controls belong to the page's tab sheet. The row also frees its name label, value box
// and unit label itself; it watches every control through QPointer, so rows and pages may be
// cleared in either order without a control being freed twice or a row keeping a freed one.
// The row's event connections end with the row, so controls that outlive it call nothing.
class TPrmCombo {
public:
    // A row without controls (the owner fills them in).
    TPrmCombo();
    // Builds the row of `item` on `page`; `kind` is the page kind (kCamPage or kPlainPage), `x`
    // and `y` the row's place (numbers with places of their own ignore them). Ends with
    // RefreshRow (clear changed, no special rows).
    TPrmCombo(int x, QWidget* page, TPrmItem* item, std::uint8_t kind, int y);
    TPrmCombo(const TPrmCombo&) = delete;
    TPrmCombo& operator=(const TPrmCombo&) = delete;
    ~TPrmCombo();

    QPointer<QFrame> Frame; // red while the row is edited
    QPointer<QLabel> NameLabel;
    QPointer<QComboBox> ValueBox;
    QPointer<QLabel> UnitLabel;
    QPointer<QToolButton> HelpButton;
    TPrmItem* Item = nullptr;     // the parameter shown; belongs to PrmList
    QPointer<TBarImage> BarImage; // format "A"; holds the bar's 250 x 30 bitmap
    QPointer<QPushButton> SendButton;
    TPrmCombo* Next = nullptr;
    QPointer<TGauge> Gauge; // format "L"
    QPointer<QLabel> Bubble;
    std::int64_t DefaultValue = 0; // `Default` when built; DWORD without its upper half

    // A number a parameter file gave the row's item that the value check refused: the file's
    // text, the text the row shows for it, and the PC value it was refused over (the file's
    // value was not taken). The row shows it, edited, until the user edits the row or the PC
    // value changes, so that sending and saving refuse it until it is corrected.
    struct TRefusedFileNumber {
        QString FileText;
        QString Shown;
        TValueArea PcValue{};
    };
    std::optional<TRefusedFileNumber> RefusedFileNumber;
    // Keeps `fileText` as the row's refused file number, shows it and marks the row edited.
    void KeepRefusedFileNumber(const QString& fileText);

    // Event handlers.
    void ComboChange();
    void ValueBoxClick();
    void ValueBoxDblClick();
    void SendButtonClick();
    void InvertButtonClick();
    void BubbleClick();

    // The edited state: `Changed` and the frame colour.
    void MarkEdited();
    void ClearEdited();
    // The frame shows the row as edited (what the write-all command and the file save look for).
    bool FrameIsRed() const;

private:
    void Connect();

    // Receives the controls' events; its end disconnects them.
    std::unique_ptr<QObject> Events;
};

// The rows in creation order.
// The rows in page order. Computed rows look their sources up by parameter number on every
// online tick, so the list keeps an index of the first row of each number.
class TPrmComboList : public TLinkedList<TPrmCombo> {
public:
    void Add(TPrmCombo* row);
    void Clear();
    // The first row whose item has `prmNo`, or none.
    TPrmCombo* FindByPrmNo(int prmNo) const;

private:
    mutable QHash<int, TPrmCombo*> ByPrmNo;
    mutable int Unindexed = 0; // rows added before they had an item
};

// Shows the item's PC value in the row and sets the visibility of the row's controls. A cyclic row
// being edited keeps its text; the special rows (0x6000 and above) only lose their edited state
// unless `includeSpecial`. An edited row whose PC text the value check refuses stays edited, and
// so does a row that keeps a refused file number (it shows that number).
void RefreshRow(TPrmCombo& row, bool clearChanged = true, bool includeSpecial = false);

// The item's factory default (`DefaultArea`) as its row shows a value read from the device: the
// text of the select entry that holds it, or the value in the row's display format (scaled,
// hexadecimal, bits, IP address ...). Where that form drops part of the value (a FLOAT cut to its
// decimals), the type's plain form, so that the value check stores exactly the default.
QString DefaultValueText(const TPrmItem& item);
// Puts the item's factory default into the row's value box as DefaultValueText gives it (a select
// list: the entry holding it, the first when none does); runs no change handler.
void ShowDefaultValue(TPrmCombo& row);

// A value box that cannot be written is disabled, and styles draw disabled text light grey on
// grey. Read-only and cyclic values are what a technician watches: this gives `widget` and its
// children disabled text in a dark colour on a light background that still tells such a box from
// a white editable one.
void UseLegibleDisabledColours(QWidget* widget);

// Every page of `PrmTabList` shows its tab exactly when a control placed directly on it is
// visible.
void HideEmptySheets();

// The caption of the conversion bubble for the item's PC value: decimal when the box shows
// hexadecimal (`boxText` contains "0x"), hexadecimal otherwise. Nothing for types without a
// bubble (FLOAT, STRING).
std::optional<QString> ConversionBubbleText(const TPrmItem& item, const QString& boxText);

// Cam-page handlers; `rows` is the row list (`PrmComboList`), may be none.
void CamStartClick(TPrmComboList* rows);
void CamEndClick(TPrmComboList* rows);
void CamReadClick(TPrmComboList* rows);
void CamWriteClick(TPrmComboList* rows);
void CamNumberChange(TPrmComboList* rows);
// Puts the five handlers above into `CamPageHandlers`.
void InstallCamRowHandlers();
