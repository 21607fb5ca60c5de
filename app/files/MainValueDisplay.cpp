// The main window's single-value display and joystick view: opening and closing the display over
// the page control, the values of the online timer, the failure list, the page control's change
// with the cam page's buttons, and the joystick calls of the load, the read-all and the timer.
#include "app/dialogs/OptionsFrm.h"
#include "app/dialogs/ParameterOptions.h"
#include "app/files/JoystickView.h"
#include "app/files/ValueDisplay.h"
#include "app/model/CamList.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/model/PrmList.h"
#include "app/model/ValueCheck.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/program/Main.h"
#include "app/program/PageBuilder.h"
#include "app/program/StartSwitches.h"
#include "platform/Dialogs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

constexpr int kMsgStartCommunication = 18;
// The cam page reads only the live cam position while it is shown.
constexpr uint16_t kCamPagePrm = 0x0500;

// The parameter of `number` when it bears `name`, else the first one of that name.
const TPrmItem* FindItem(int32_t number, const QString& name) {
    if (PrmList && number != 0)
        for (const TPrmItem* item : *PrmList)
            if (item->PrmNo == number && item->Name == name)
                return item;
    return FindOptionsItem(PrmList, name);
}

bool OptimizedCycle() {
    return OptionsFrm && OptionsFrm->OptimizedCyle && OptionsFrm->OptimizedCyle->isChecked();
}

void SetOnlyOneCycleParameter(uint16_t number, uint8_t enable) {
    const TDeviceLinkApi& api = DeviceLinkApi();
    if (api.IsBound())
        api.DLLSetOnlyOneCycleParameter(static_cast<int16_t>(number), enable);
}

// The displayed row's text in the format chosen on the display, when one was chosen; the rows
// themselves keep the type file's format.
QString ChosenFormatText(const QString& rowText, const TPrmItem* item, char chosen) {
    if (!chosen || !item || item->PrmDataType == PrmType::String || item->DisplayFormat == chosen)
        return rowText;
    return FormatValueText(*item, item->PcValue, chosen);
}

} // namespace

// What a type-file load and the rows ask of the display and the joystick view.
class TValueDisplayViews : public QObject, public TPageViews {
public:
    explicit TValueDisplayViews(TMain& window) : QObject(&window), Window(window) {}

    void CloseValueDisplay() override { Window.EndValueDisplay(); }
    void ResetJoystickParameters() override { Window.ResetJoystickParameters(); }
    void SetJoystickSheet(QWidget* sheet) override {
        if (Window.Joystick)
            Window.Joystick->SetJoystickSheet(sheet);
    }
    void SetJoystickParameter(uint16_t prmNo, uint16_t value) override {
        Window.SetJoystickParameter(prmNo, value);
    }
    void OpenValueDisplay(TPrmCombo& row) override {
        Window.OpenValueDisplay(row.NameLabel, row.Item);
    }
    void DrawJoystickCurve() override { Window.DrawJoystickCurve(); }

private:
    TMain& Window;
};

void TMain::InstallValueDisplay() {
    if (!ValueDisplay)
        ValueDisplay = new TValueDisplay(this);
    if (!Joystick)
        Joystick = new TJoystickView(this);
    if (ValueDisplayViews)
        return;
    ValueDisplayViews = new TValueDisplayViews(*this);
    if (Pages)
        Pages->AddViews(ValueDisplayViews);
    if (PageControl1)
        connect(PageControl1, &QTabWidget::currentChanged, ValueDisplayViews,
                [this] { PageControl1Change(); });
}

bool TMain::ValueDisplayActive(bool value, bool set) {
    if (!ValueDisplay)
        return false;
    if (set)
        ValueDisplay->Active = value;
    return ValueDisplay->Active;
}

QString TMain::ValueDisplayName(const QString& value, bool set) {
    if (!ValueDisplay)
        return {};
    if (set)
        ValueDisplay->Name = value;
    return ValueDisplay->Name;
}

int32_t TMain::ValueDisplayPage(int32_t value, bool set) {
    if (!ValueDisplay)
        return 0;
    if (set)
        ValueDisplay->Page = value;
    return ValueDisplay->Page;
}

void TMain::OpenValueDisplay(QLabel* nameLabel, const TPrmItem* item) {
    if (!ValueDisplay || !nameLabel)
        return;
    if (!OnlineActive) {
        AppDialogs().Message(DialogKind::Error, LanguageText(kMsgStartCommunication), Ok);
        return;
    }
    // A display already open is closed first: its controls make way for the new ones.
    if (ValueDisplay->Built())
        ValueDisplay->Release();
    ValueDisplayName(nameLabel->text(), true);
    ValueDisplay->PrmNo = item ? item->PrmNo : 0;
    ApplyValueDisplay();
}

void TMain::ApplyValueDisplay() {
    if (!ValueDisplay)
        return;
    const QString name = ValueDisplay->Name;
    if (name.isEmpty()) {
        ValueDisplay->Active = false;
        ValueDisplay->PrmNo = 0;
        if (OptimizedCycle())
            SetOnlyOneCycleParameter(0, 0);
        return;
    }
    // Opened by name alone, the display shows the first parameter of that name.
    const TPrmItem* item = FindItem(ValueDisplay->PrmNo, name);
    ValueDisplay->PrmNo = item ? item->PrmNo : 0;
    ValueDisplay->Active = true;
    UpdateValueDisplay(true, QStringLiteral("0"), name, PageControl1, QString(), item);
    if (PageControl1) {
        ValueDisplay->Page = PageControl1->currentIndex();
        if (QWidget* page = PageControl1->currentWidget())
            page->hide();
    }
    // A name that matches no parameter must not make the library read parameter 0 alone.
    if (OptimizedCycle() && ValueDisplay->PrmNo != 0)
        SetOnlyOneCycleParameter(static_cast<uint16_t>(ValueDisplay->PrmNo), 1);
}

void TMain::CloseValueDisplay() {
    if (!ValueDisplay)
        return;
    ValueDisplay->ChosenFormat = 0;
    ValueDisplay->Release();
    ValueDisplay->Name.clear();
    ApplyValueDisplay();
    if (PageControl1)
        if (QWidget* page = PageControl1->currentWidget()) {
            page->show();
            page->update();
        }
}

void TMain::EndValueDisplay() {
    if (!ValueDisplay)
        return;
    if (ValueDisplay->Built()) {
        CloseValueDisplay();
        return;
    }
    ValueDisplay->Name.clear();
    ApplyValueDisplay();
}

void TMain::UpdateValueDisplay(bool build, const QString& value, const QString& name,
                               QTabWidget* parent, const QString& unit, const TPrmItem* item) {
    if (!ValueDisplay)
        return;
    if (!build) {
        // The time the online timer took this tick; a failure the value makes is stamped with it.
        const TOnlineMachine& machine = OnlineMachine();
        const QDateTime& start = machine.OnlineStartTime;
        const QDateTime& now = machine.LastClockTime;
        const int64_t elapsed = start.isValid() && now.isValid() ? start.msecsTo(now) : 0;
        ValueDisplay->Update(value, unit, elapsed);
        return;
    }
    if (!parent)
        return;
    if (!item)
        item = FindItem(ValueDisplay->PrmNo, name);
    TValueDisplay::BuildInfo info;
    info.DataType = item ? item->PrmDataType : 0;
    info.SelectCount = item ? item->SelectCount : 0;
    info.HexSwitch = StartPrmFlags & kSwitchHex;
    info.Dpi = parent->logicalDpiY();
    ValueDisplay->Build(
        parent, value, info, [this] { CloseValueDisplay(); }, [this] { ShowDiffFailureList(); });
}

void TMain::ValueDisplayTick(const QString& value, const TPrmItem* item) {
    if (!ValueDisplay || !ValueDisplay->Active)
        return;
    const QString name = ValueDisplay->Name;
    if (!item)
        item = FindItem(ValueDisplay->PrmNo, name);
    if (StartPrmFlags & kSwitchHex)
        ValueDisplay->TakeChoices(item && item->PrmDataType == PrmType::String);
    const QString shown = ChosenFormatText(value, item, ValueDisplay->ChosenFormat);
    UpdateValueDisplay(false, shown, name, PageControl1, item ? item->Unit : QString());
}

bool TMain::IsValueDisplayRow(const TPrmCombo& row) const {
    return ValueDisplay && ValueDisplay->Active && ValueDisplay->PrmNo != 0 && row.Item &&
           row.Item->PrmNo == ValueDisplay->PrmNo && row.NameLabel &&
           row.NameLabel->text() == ValueDisplay->Name;
}

void TMain::ShowDiffFailureList() {
    if (!ValueDisplay || !PageControl1)
        return;
    QTreeWidget* list =
        ValueDisplay->ShowFailureList(PageControl1->parentWidget(), PageControl1->geometry());
    if (!list)
        return;
    // The list is closed only through its ready button: nothing else may act meanwhile.
    SaveAndDisableControls();
    ShowOnlineState(0xFF);
    // In place of the parameter state until the list is closed.
    ShowStatusText(QStringLiteral("Display Diff-Failure"));
    PageControl1->hide();
    // The log view's ready button ends every such view; tag 3 names this one.
    QAbstractButton* ready = LogFileReadyButtonOnPanel();
    ready->setProperty("Tag", 3);
    connect(ready, &QAbstractButton::clicked, list, [this] { CloseDiffFailureList(); });
    ready->show();
    ready->raise();
}

void TMain::CloseDiffFailureList() {
    if (!ValueDisplay)
        return;
    LogFileReadyButtonOnPanel()->hide();
    ValueDisplay->ReleaseFailureList();
    RestoreControls();
    if (StatusDrawing)
        ShowParameterState(0xFF);
    if (PageControl1)
        PageControl1->show();
}

void TMain::PageControl1Change() {
    if (!PageControl1)
        return;
    // 1. The display takes the place of its own page only; the other pages show as they are.
    if (ValueDisplayActive(false, false)) {
        const bool displayPage = PageControl1->currentIndex() == ValueDisplayPage(0, false);
        if (displayPage)
            if (QWidget* page = PageControl1->currentWidget())
                page->hide();
        ValueDisplay->ShowOverPage(displayPage);
    }
    // 2.
    QWidget* camPage = CamPage();
    if (!camPage)
        return;
    // 3.
    if (PageControl1->currentWidget() == camPage) {
        SetCamPageButtons(false, false);
        SetOnlyOneCycleParameter(kCamPagePrm, 1);
        // The start and end rows show the cam picked in the group box's list, as read last.
        if (CamReadAllEnabled)
            CamNumberChange(PrmComboList);
    } else {
        SetCamPageButtons(false, true);
        // Away from the cam page the library reads every cyclic parameter again, or only the
        // displayed one while the display is open with optimised reading.
        if (OptimizedCycle() && ValueDisplay && ValueDisplay->Active && ValueDisplay->PrmNo != 0)
            SetOnlyOneCycleParameter(static_cast<uint16_t>(ValueDisplay->PrmNo), 1);
        else
            SetOnlyOneCycleParameter(0, 0);
    }
}

void TMain::SetCamPageButtons(bool save, bool restore) {
    const auto remember = [this] {
        CamReadAllEnabled = ReadAllButton && ReadAllButton->isEnabled();
        CamWriteAllEnabled = WriteAllButton && WriteAllButton->isEnabled();
    };
    if (!CamButtonStatesTaken || save) {
        CamButtonStatesTaken = true;
        remember();
    }
    if (save)
        return;
    if (restore) {
        if (ReadAllButton)
            ReadAllButton->setEnabled(CamReadAllEnabled);
        if (WriteAllButton)
            WriteAllButton->setEnabled(CamWriteAllEnabled);
        return;
    }
    remember();
    if (ReadAllButton)
        ReadAllButton->setEnabled(false);
    if (WriteAllButton)
        WriteAllButton->setEnabled(false);
    ShowCamControls(CamReadAllEnabled);
}

bool TMain::JoystickParametersComplete() const {
    return Joystick && Joystick->JoystickParametersComplete();
}

void TMain::ResetJoystickParameters() {
    if (Joystick)
        Joystick->ResetJoystickParameters();
}

void TMain::SetJoystickParameter(uint16_t number, uint16_t value) {
    if (Joystick)
        Joystick->SetJoystickParameter(number, value);
}

void TMain::DrawJoystickCurve() {
    if (Joystick)
        Joystick->DrawJoystickCurve();
}

void TMain::SetJoystickHasY(bool hasY) {
    if (Joystick)
        Joystick->JoystickHasY = hasY;
}

void TMain::DrawJoystickMarker(int32_t x, int32_t y) {
    if (Joystick)
        Joystick->DrawJoystickMarker(x, y);
}
