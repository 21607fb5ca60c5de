// The single-value display: one cyclic value in large type (or seven-segment digits) with its
// name and unit, over the page control in place of the active page, and with the start switch
// "hex" the choice of display style and the value options with the difference-failure monitor.
// The rules are TValueMonitor's; this class owns the controls and the state the main window's
// handlers work on.
#pragma once

#include "app/files/ValueMonitor.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLCDNumber;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class QWidget;

class TValueDisplay : public QObject {
public:
    explicit TValueDisplay(QObject* parent);
    ~TValueDisplay() override;

    // What the opening needs of the displayed parameter.
    struct BuildInfo {
        uint8_t DataType = 0;
        int32_t SelectCount = 0;
        bool HexSwitch = false;
        int Dpi = 96;
    };
    // Creates the controls on `parent` showing `value`; `closeClick` and `failureListClick` are
    // the close button's and the failure button's handlers.
    void Build(QWidget* parent, const QString& value, const BuildInfo& info,
               std::function<void()> closeClick, std::function<void()> failureListClick);
    // Takes over the user's choices before a new value (start switch "hex" only): "Absolut", the
    // style (the last checked of "Decimal", "Hexa", "Time", "Grad", "Binaer" wins) with its
    // display format, and the value option.
    void TakeChoices(bool stringParameter);
    // A new value; `elapsedMs` is the time since the cyclic mode began.
    void Update(const QString& value, const QString& unit, int64_t elapsedMs);
    // The controls are hidden and released.
    void Release();
    // The controls are shown in place of the display's own page, hidden over the others.
    void ShowOverPage(bool shown);
    bool Built() const { return ValueLabel != nullptr; }

    // A failure (or the reset of all) with the button's hint.
    void AddDiffFailure(bool reset, int64_t value, int64_t difference, int64_t elapsedMs);
    // The list view of the failures with the given bounds on `parent`; a previous one is released.
    QTreeWidget* ShowFailureList(QWidget* parent, const QRect& bounds);
    // Column click of the list: toggles the order, marks the column, sorts.
    void FailureColumnClick(int column);
    void ReleaseFailureList();

    // The seven-segment box's click: the LED or the plain label.
    void SevenSegmentClick();

    // State that outlives the controls.
    bool Active = false;
    QString Name;
    // The displayed parameter's number (0 none): rows of other parameters may bear its name.
    int32_t PrmNo = 0;
    int32_t Page = 0;
    bool LedDisplayOn = false;
    int32_t Number = 0; // the limit as read from the limit edit
    bool Absolute = false;
    // The display format chosen for the parameter (0: the type file's).
    char ChosenFormat = 0;
    TValueMonitor Monitor;
    int32_t SortColumn = 0;
    bool SortDescending = false;

    QPointer<QWidget> Panel; // the controls' parent on the page control
    QPointer<QLabel> ValueLabel;
    QPointer<QLCDNumber> LedLabel;
    QPointer<QLabel> NameLabel;
    QPointer<QLabel> UnitLabel;
    QPointer<QToolButton> CloseButton;
    QPointer<QCheckBox> SevenSegmentBox;
    QPointer<QGroupBox> DisplayOptionBox;
    QPointer<QRadioButton> HexaButton;
    QPointer<QRadioButton> DecimalButton;
    QPointer<QRadioButton> BinaerButton;
    QPointer<QRadioButton> TimeButton;
    QPointer<QRadioButton> GradButton;
    QPointer<QGroupBox> ValueOptionBox;
    QPointer<QRadioButton> MinimumButton;
    QPointer<QRadioButton> MaximumButton;
    QPointer<QRadioButton> DifferenzButton;
    QPointer<QLineEdit> OptionEdit;
    QPointer<QLineEdit> LimitEdit;
    QPointer<QToolButton> DiffFailureButton;
    QPointer<QCheckBox> AbsolutBox;
    QPointer<QTreeWidget> FailureList;

private:
    void FillFailureList();
};
