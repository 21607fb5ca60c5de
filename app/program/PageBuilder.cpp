#include "app/program/PageBuilder.h"

#include "app/model/ImageList.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmList.h"
#include "app/model/ValueArea.h"
#include "app/program/Brands.h"
#include "app/program/Configuration.h"
#include "app/program/LoadDLL.h"
#include "app/program/Main.h"
#include "app/program/StartSwitches.h"
#include "app/program/Trace.h"
#include "app/tools/FirmwareImage.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>

namespace {

constexpr int kMsgFileNotFound = 0;
constexpr int kMsgBigDisplayHint = 114;

constexpr int kImageFirmwareButton = 28;

constexpr std::uint16_t kJoystickSheetPrm = 0x5000;
constexpr std::uint16_t kJoystickCurvesHigh = 0x51; // high byte of the curve numbers
constexpr std::uint16_t kJoystickPrmsHigh = 0x5;    // high nibble of every joystick number

void SetShown(QWidget* widget, bool shown) {
    if (widget)
        widget->setVisible(shown);
}

void SetShown(QAction* action, bool shown) {
    if (action)
        action->setVisible(shown);
}

// Page of the row being built: the one added last.
TPrmTabSheet* LastPage() {
    TPrmTabSheet* last = nullptr;
    if (PrmTabList)
        for (TPrmTabSheet* sheet : *PrmTabList)
            last = sheet;
    return last;
}

// The name label of a cyclic or computed row opens the single-value display on double-click.
class BigDisplayOpener : public QObject {
public:
    BigDisplayOpener(QLabel* label, TPrmCombo* row, TPageBuilder* pages)
        : QObject(label), Row(row), Pages(pages) {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick) {
            if (Pages)
                Pages->OpenValueDisplay(*Row);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The label goes with its row (the row frees it), and this object with the label.
    TPrmCombo* Row;
    QPointer<TPageBuilder> Pages;
};

} // namespace

int RowTopOf(int rowIndex) {
    return kRowTop + kRowPitch * rowIndex;
}

// What the rows ask of the main window.
class TPageBuilder::RowHost : public TPrmComboHost {
public:
    explicit RowHost(TMain& window) : Window(window) {}

    void ShowParameterState(std::uint8_t state) override { Window.ShowParameterState(state); }
    bool OnlineActive() const override { return Window.OnlineActive; }
    bool OnlineButtonDown() const override {
        return Window.OnlineButton && Window.OnlineButton->isChecked();
    }
    bool WriteAllButtonEnabled() const override {
        return Window.WriteAllButton && Window.WriteAllButton->isEnabled();
    }
    void WriteAllButtonClick() override { Window.WriteAllButtonClick(); }
    void ToggleInvertRow() override { Window.ToggleInvertRow(); }
    void ShowJoystickCurveImage(QWidget* sheet, int n) override {
        Window.ShowJoystickCurveImage(sheet, n);
    }
    QWidget* CurrentPage() const override {
        return Window.PageControl1 ? Window.PageControl1->currentWidget() : nullptr;
    }
    bool HexSwitchSet() const override { return StartPrmFlags & kSwitchHex; }
    bool ConversionMenuChecked() const override {
        return Window.Umrechnungaktiv1 && Window.Umrechnungaktiv1->isChecked();
    }
    bool InfoButtonDown() const override {
        return Window.InfoButton && Window.InfoButton->isChecked();
    }
    QColor WindowColour() const override { return Window.palette().color(QPalette::Window); }
    void RaiseCamWriteRequest() override { Window.CamWriteRequest = 8; }
    void SetConfirmDifferences(bool confirm) override { Window.ConfirmDifferences = confirm; }

private:
    TMain& Window;
};

TPageBuilder::TPageBuilder(TMain& window)
    : QObject(&window), Window(window), Host(std::make_unique<RowHost>(window)) {
    setObjectName(QStringLiteral("PageBuilder"));
    SetPrmComboHost(Host.get());
}

TPageBuilder::~TPageBuilder() {
    if (&PrmComboHost() == Host.get())
        SetPrmComboHost(nullptr);
}

void TPageBuilder::AddViews(TPageViews* views) {
    if (views && !Views.contains(views))
        Views.append(views);
}

void TPageBuilder::RemoveViews(TPageViews* views) {
    Views.removeAll(views);
}

void TPageBuilder::OpenValueDisplay(TPrmCombo& row) {
    for (TPageViews* view : Views)
        view->OpenValueDisplay(row);
}

void TPageBuilder::Trace(const QString& step) {
    TraceStep(step);
}

void TPageBuilder::HideInfoAndFirmwareButtons() {
    SetShown(Window.InfoButton, false);
    if (QAbstractButton* button = Window.FirmwareButton) {
        button->hide();
        button->update();
    }
}

void TPageBuilder::ShowDevicePicture(const QString& picturePath) {
    // The file is open and the model is about to be rebuilt: toggling starts at the first entry
    // of whatever invert row the new file has.
    Window.InvertIndex = 0;
    QLabel* image = Window.Image1;
    if (!image)
        return;
    QPixmap picture;
    // A picture that cannot be decoded is treated like none.
    if (!picturePath.isEmpty() && picture.load(picturePath)) {
        image->setPixmap(picture);
        image->setFixedSize(picture.size());
        image->show();
        image->setProperty("Tag", 1);
        return;
    }
    image->clear();
    image->hide();
    image->setProperty("Tag", 0);
}

void TPageBuilder::ClearGraphics() {
    for (TPageViews* view : Views)
        view->ClearGraphics();
}

void TPageBuilder::CloseValueDisplay() {
    for (TPageViews* view : Views)
        view->CloseValueDisplay();
}

void TPageBuilder::ResetJoystickParameters() {
    for (TPageViews* view : Views)
        view->ResetJoystickParameters();
}

void TPageBuilder::ShowManualMenus(const TTypeFileSettings& settings) {
    const auto show = [](QAction* menu, const QString& file) {
        if (!menu)
            return;
        if (file.isEmpty()) {
            menu->setVisible(false);
            return;
        }
        menu->setEnabled(true);
        menu->setVisible(true);
    };
    show(Window.Betriebsanleitung1, settings.DeviceManualFile);
    show(Window.Steckerbelegung1, settings.PinAssignmentFile);
}

void TPageBuilder::ShowFileDate(const QString& date) {
    if (Window.DevFileDate && !date.isEmpty())
        Window.DevFileDate->setText(date);
    SetShown(Window.DevFileDate, !date.isEmpty());
    SetShown(Window.Label5, !date.isEmpty());
}

void TPageBuilder::AddGroupPage(const QString& caption, std::uint8_t kind) {
    if (!PrmTabList)
        return;
    auto* sheet = new TPrmTabSheet(&Window);
    sheet->TabSheet->setObjectName(QStringLiteral("PrmTabSheet%1").arg(PrmTabList->Count() + 1));
    if (Window.PageControl1)
        Window.PageControl1->addTab(sheet->TabSheet, caption);
    PrmTabList->AddTabSheet(sheet, sheet->TabSheet, kind);
}

void TPageBuilder::AddParameterRow(TPrmItem* item, int rowIndex) {
    if (!item || !PrmComboList)
        return;
    // Row n must show item n, so a row is built even without a page to put it on.
    const TPrmTabSheet* page = LastPage();
    QWidget* sheet = page ? page->TabSheet.data() : nullptr;
    const std::uint8_t kind = page ? page->Kind : kPlainPage;
    auto* row = new TPrmCombo(kRowLeft, sheet, item, kind, RowTopOf(rowIndex));
    item->Changed = 0;
    PrmComboList->Add(row);
    RefreshRow(*row, true, false);

    const std::uint16_t number = item->PrmNo;
    if (number == kJoystickSheetPrm)
        for (TPageViews* view : Views)
            view->SetJoystickSheet(sheet);
    if ((number >> 8) == kJoystickCurvesHigh)
        Window.ShowJoystickCurveImage(sheet, 0);
    if ((number >> 12) == kJoystickPrmsHigh) {
        const std::uint16_t value = ReadValue16(item->PcValue);
        for (TPageViews* view : Views)
            view->SetJoystickParameter(number, value);
    }
    if ((item->Cyclic || item->IsComputed()) && row->NameLabel) {
        row->NameLabel->setToolTip(LanguageText(kMsgBigDisplayHint));
        new BigDisplayOpener(row->NameLabel, row, this);
    }
    item->Changed = 0;
    if (!item->HelpText.isEmpty() && kind != kCamPage && row->HelpButton)
        row->HelpButton->setToolTip(item->HelpText);
}

void TPageBuilder::ShowFirmwareFileNotLoaded() {
    for (TPageViews* view : Views)
        view->ShowFirmwareFileNotLoaded(LanguageText(kMsgFileNotFound));
}

void TPageBuilder::ShowFirmwareStartAddress(std::uint32_t address) {
    for (TPageViews* view : Views)
        view->ShowFirmwareStartAddress(HexLabelText(static_cast<std::int32_t>(address)));
}

void TPageBuilder::OfferFirmwareImage(const TTypeFileSettings& settings) {
    bool loaded = false;
    for (TPageViews* view : Views)
        loaded = view->LoadFirmwareImage(settings) || loaded;
    if (loaded)
        ShowFirmwareButton();
}

void TPageBuilder::ShowFirmwareButton() {
    QAbstractButton* button = Window.FirmwareButton;
    if (!button)
        return;
    button->setIcon(ImageListIcon(kImageFirmwareButton));
    button->show();
    // The online mode enables it while the link is up.
    button->setEnabled(false);
    button->update();
}

void TPageBuilder::SetupParameterFileDialog() {
    if (Window.Graphic1 && Window.Graphic1->isVisible()) {
        Window.OpenDialog1Filter = BrandFileFilter;
        Window.OpenDialog1DefaultExt = QStringLiteral("*.PRM");
    }
}

void TPageBuilder::ShowHelpButtons(const TTypeFileSettings& settings) {
    if (settings.HelpButtonCount <= 0)
        return;
    QAbstractButton* button = Window.InfoButton;
    if (!button)
        return;
    button->show();
    {
        const QSignalBlocker quiet(button);
        button->setChecked(false);
    }
    // The rows were built while the button may still have been down from the last device: with
    // the button up their help buttons are hidden again.
    Window.ShowHelpInfoButtons(false);
    // A click sets the button down and runs its handler, which shows every help button.
    if (Config.AdditionalHelpPermanent)
        button->click();
}

void TPageBuilder::ShowDeviceCommands(const TTypeFileSettings& settings) {
    SetShown(Window.DeviceReset1, settings.DeviceResetEnabled);
    SetShown(Window.Werkseinstellung1, settings.SetDefaultValuesEnabled);
    SetShown(Window.FehlerSpeicher1, settings.ReadDiagMemoryEnabled);
    if (Config.ZQICReadingEnable) {
        SetShown(Window.ZQICButton, settings.ReadZQICEnabled);
        SetShown(Window.ZQICValue, settings.ReadZQICEnabled);
    }
}

void TPageBuilder::ShowParameterStateLoaded() {
    if (!Window.TakeDeviceValues)
        Window.ShowParameterState(1);
}

void TPageBuilder::ShowFirmwareButtonForTables() {
    if (StartPrmFlags & kSwitchTab)
        ShowFirmwareButton();
}

void TPageBuilder::EnableOnlineFunctions() {
    // Only a completely bound library turns them on; the binding object checks that.
    if (LoadDLL)
        LoadDLL->EnableOnlineFunctions();
}

void TPageBuilder::DisableOnlineFunctions() {
    if (LoadDLL)
        LoadDLL->DisableOnlineFunctions();
}

void TPageBuilder::BuildCamList() {
    Window.BuildCamList();
    for (TPageViews* view : Views)
        view->BuildCamList();
}

void TPageBuilder::DrawJoystickCurve() {
    for (TPageViews* view : Views)
        view->DrawJoystickCurve();
}

void TPageBuilder::ShowTypeFileHint(const QString& typeFileName) {
    if (Window.Bez1)
        Window.Bez1->setToolTip(typeFileName);
}

void TPageBuilder::ShowSendButtons() {
    if (!PrmComboList)
        return;
    for (TPrmCombo* row : *PrmComboList) {
        // A button that was never placed on a page stays off the screen.
        if (row->SendButton && row->SendButton->parentWidget())
            row->SendButton->show();
    }
}

void TPageBuilder::HideEmptySheets() {
    ::HideEmptySheets();
}

bool TPageBuilder::HasGraphics() const {
    for (const TPageViews* view : Views)
        if (view->HasGraphics())
            return true;
    return false;
}

void TPageBuilder::RefreshRowsAfterLoad() {
    Window.RefreshRowsAfterLoad();
}
