#include "app/dialogs/OptionsFrm.h"

#include "app/dialogs/ParameterOptions.h"
#include "app/model/BarDisplay.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/model/TypeFileReader.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/Named.h"
#include "app/program/PageBuilder.h"
#include "app/program/StartSwitches.h"
#include "app/program/Trace.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

TOptionsFrm* OptionsFrm = nullptr;

namespace {

constexpr int kMsgStartCommunication = 18;
constexpr int kMsgLength = 53;
constexpr int kMsgType = 54;
constexpr int kMsgMin = 55;
constexpr int kMsgMax = 56;
constexpr int kMsgAccess = 57;
constexpr int kMsgSelection = 58;
constexpr int kMsgActualValue = 60;
constexpr int kMsgAllVisibleDone = 61;
constexpr int kMsgVisible = 92;
constexpr int kMsgAllVisible = 93;
constexpr int kMsgDisplayInfo = 94;
constexpr int kMsgDisplayGraphic = 99;
constexpr int kMsgBigDisplayHint = 114;
constexpr int kMsgNoGraphics = 124;

const QString kNoCyclicParameter = QStringLiteral("Please select min. 1 Cyclic Prm !!");
const QString kNoCycleParameters = QStringLiteral("No cycle-Prms !");
const QString kValueDisplayAction = QStringLiteral("ValueDisplayAction");

bool HasActionButton(const TPrmItem& item) {
    return item.Unit == QLatin1String(kSendButtonUnit) ||
           item.Unit == QLatin1String(kInvertButtonUnit);
}

// A control that was never placed on a page stays off the screen.
void ShowPlaced(QWidget* widget, bool shown) {
    if (widget && widget->parentWidget())
        widget->setVisible(shown);
}

// The double-click on a row's name label, as the options leave it: the single-value display for
// a cyclic row, nothing for any other. It is installed after the page's own action and so sees the
// double-click first, and takes it.
class TValueDisplayAction : public QObject {
public:
    TValueDisplayAction(QLabel* label, TPrmCombo* row, TMain& window)
        : QObject(label), Row(row), Window(&window) {
        setObjectName(kValueDisplayAction);
        label->installEventFilter(this);
    }

    bool Active = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonDblClick)
            return QObject::eventFilter(watched, event);
        if (Active && Window && Window->Pages)
            Window->Pages->OpenValueDisplay(*Row);
        return true;
    }

private:
    // The label goes with its row, and this object with the label.
    TPrmCombo* Row;
    QPointer<TMain> Window;
};

void SetValueDisplayAction(QLabel* label, TPrmCombo* row, TMain& window, bool active) {
    auto* action =
        label->findChild<TValueDisplayAction*>(kValueDisplayAction, Qt::FindDirectChildrenOnly);
    if (!action)
        action = new TValueDisplayAction(label, row, window);
    action->Active = active;
}

} // namespace

// The window's own graph side until the graph recording installs its own: it forgets the marks
// and tells the window's views, and knows of no graphic.
class TOptionsFrm::TWindowGraphics : public TOptionsGraphics {
public:
    explicit TWindowGraphics(TMain& window) : Window(window) {}

    void ClearGraphics() override {
        if (PrmList)
            UnmarkGraphicParameters(*PrmList);
        if (Window.TypeFileView)
            Window.TypeFileView->ClearGraphics();
        if (Window.Graphic1)
            Window.Graphic1->setEnabled(false);
    }
    bool HasGraphics() const override {
        return Window.TypeFileView && Window.TypeFileView->HasGraphics();
    }

private:
    TMain& Window;
};

TOptionsFrm::TOptionsFrm(TMain& window)
    : QDialog(&window), Window(window), OwnGraphics(std::make_unique<TWindowGraphics>(window)) {
    setObjectName(QStringLiteral("OptionsFrm"));
    setWindowTitle(QStringLiteral("Option"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    Label1 = Named(new QLabel(this), "Label1");
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    layout->addWidget(Label1);

    auto* columns = new QHBoxLayout;
    layout->addLayout(columns, 1);
    ListBox1 = Named(new QListWidget(this), "ListBox1");
    ListBox1->setMinimumSize(230, 300);
    columns->addWidget(ListBox1, 1);

    auto* right = new QVBoxLayout;
    columns->addLayout(right);

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    OptionsPanel = Named(panel, "OptionsPanel");
    auto* options = new QVBoxLayout(OptionsPanel);
    OptimizedCyle = Named(new QCheckBox(QStringLiteral("optimierte zyklische Darstellung"), panel),
                          "OptimizedCyle");
    CheckBoxGrafic =
        Named(new QCheckBox(QStringLiteral("grafisch darstellbar"), panel), "CheckBoxGrafic");
    CheckBoxVisible = Named(new QCheckBox(QStringLiteral("sichtbar"), panel), "CheckBoxVisible");
    CheckBoxReadOnly = Named(new QCheckBox(QStringLiteral("Read only"), panel), "CheckBoxReadOnly");
    CheckBoxCyclic = Named(new QCheckBox(QStringLiteral("Zyklisch"), panel), "CheckBoxCyclic");
    for (QCheckBox* box :
         {OptimizedCyle, CheckBoxGrafic, CheckBoxVisible, CheckBoxReadOnly, CheckBoxCyclic})
        options->addWidget(box);

    auto* buttons = new QFrame(panel);
    buttons->setFrameShape(QFrame::StyledPanel);
    ButtonPanel = Named(buttons, "ButtonPanel");
    auto* grid = new QGridLayout(ButtonPanel);
    NoGrafButton = Named(new QPushButton(QStringLiteral("Keine Grafik"), buttons), "NoGrafButton");
    AllVisibleButton =
        Named(new QPushButton(QStringLiteral("alle sichtbar"), buttons), "AllVisibleButton");
    AllReadOnlyButton =
        Named(new QPushButton(QStringLiteral("Alles Read only"), buttons), "AllReadOnlyButton");
    Button1 = Named(new QPushButton(QStringLiteral("Original"), buttons), "Button1");
    // The graph button goes last: where graphs are not offered it leaves no gap.
    grid->addWidget(AllVisibleButton, 0, 0);
    grid->addWidget(AllReadOnlyButton, 0, 1);
    grid->addWidget(Button1, 1, 0);
    grid->addWidget(NoGrafButton, 1, 1);
    options->addWidget(ButtonPanel);

    Button2 = Named(new QPushButton(QStringLiteral("OK"), panel), "Button2");
    Button2->setDefault(true);
    auto* okLine = new QHBoxLayout;
    okLine->addStretch();
    okLine->addWidget(Button2);
    options->addLayout(okLine);
    right->addWidget(OptionsPanel);

    CheckBox1 = Named(new QCheckBox(QStringLiteral("Info anzeigen"), this), "CheckBox1");
    right->addWidget(CheckBox1);
    PrmGroupBox = Named(new QGroupBox(this), "PrmGroupBox");
    auto* data = new QVBoxLayout(PrmGroupBox);
    TypLabel = Named(new QLabel(PrmGroupBox), "TypLabel");
    LenLabel = Named(new QLabel(PrmGroupBox), "LenLabel");
    AccessLabel = Named(new QLabel(PrmGroupBox), "AccessLabel");
    SelectLabel = Named(new QLabel(PrmGroupBox), "SelectLabel");
    MinLabel = Named(new QLabel(PrmGroupBox), "MinLabel");
    MaxLabel = Named(new QLabel(PrmGroupBox), "MaxLabel");
    ActValueLabel = Named(new QLabel(PrmGroupBox), "ActValueLabel");
    for (QLabel* label :
         {TypLabel, LenLabel, AccessLabel, SelectLabel, MinLabel, MaxLabel, ActValueLabel})
        data->addWidget(label);
    right->addWidget(PrmGroupBox);
    right->addStretch();

    RemoteButton = Named(new QPushButton(QStringLiteral("Remote"), this), "RemoteButton");
    RemoteButton->hide();
    auto* remoteLine = new QHBoxLayout;
    remoteLine->addWidget(RemoteButton);
    remoteLine->addStretch();
    right->addLayout(remoteLine);

    // Programmatic changes fire nothing: the boxes follow the selection without their effects.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
    connect(CheckBoxVisible, &QCheckBox::clicked, this, [this] { CheckBoxVisibleClick(); });
    connect(CheckBoxGrafic, &QCheckBox::clicked, this, [this] { CheckBoxGraficClick(); });
    connect(OptimizedCyle, &QCheckBox::clicked, this, [this] { CheckBoxGraficClick(); });
    connect(CheckBoxReadOnly, &QCheckBox::clicked, this, [this] { CheckBoxReadOnlyClick(); });
    connect(CheckBoxCyclic, &QCheckBox::clicked, this, [this] { CheckBoxCyclicClick(); });
    connect(AllVisibleButton, &QPushButton::clicked, this, [this] { AllVisibleButtonClick(); });
    connect(AllReadOnlyButton, &QPushButton::clicked, this, [this] { AllReadOnlyButtonClick(); });
    connect(NoGrafButton, &QPushButton::clicked, this, [this] { NoGrafButtonClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(RemoteButton, &QPushButton::clicked, this, [this] { RemoteButtonClick(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });

    FormCreate();
}

TOptionsFrm::~TOptionsFrm() {
    if (OptionsFrm == this)
        OptionsFrm = nullptr;
}

void TOptionsFrm::FormCreate() {
    TraceStep(QStringLiteral("Create OptionsForm"));
}

TOptionsGraphics& TOptionsFrm::Graphics() {
    if (TOptionsGraphics* installed = InstalledOptionsGraphics())
        return *installed;
    return *OwnGraphics;
}

TPrmItem* TOptionsFrm::SelectedItem() const {
    const QListWidgetItem* line = ListBox1->currentItem();
    return line ? FindOptionsItem(PrmList, ListBox1->row(line), line->text()) : nullptr;
}

void TOptionsFrm::showEvent(QShowEvent* event) {
    FormActivate();
    QDialog::showEvent(event);
}

void TOptionsFrm::FormActivate() {
    // 1.
    TraceStep(QStringLiteral("Show Options-Form"));
    // 2. A type file without graphics offers no graph marks.
    const bool graphics = Window.Graphic1 && Window.Graphic1->isVisible();
    NoGrafButton->setVisible(graphics);
    CheckBoxGrafic->setVisible(graphics);
    // 3. Only the service switch offers the options, and never for a locked hash device.
    const bool service = StartPrmFlags & kSwitchHex;
    OptionsPanel->setVisible(service && !(Window.HashDevice && !Window.HashProgrammingAllowed));
    // The remote-control form is offered in service mode with the remote control configured.
    RemoteButton->setVisible(service && Config.RemoteState != 0 && Window.RemoteWindow());
    // 4.
    if (ListBox1->count() > 0) {
        {
            const QSignalBlocker quiet(ListBox1);
            ListBox1->setCurrentRow(0);
        }
        ListBox1Click();
    }
    // 5.
    LenLabel->setText(LanguageText(kMsgLength));
    TypLabel->setText(LanguageText(kMsgType));
    MinLabel->setText(LanguageText(kMsgMin));
    MaxLabel->setText(LanguageText(kMsgMax));
    AccessLabel->setText(LanguageText(kMsgAccess));
    SelectLabel->setText(LanguageText(kMsgSelection));
    ActValueLabel->setText(LanguageText(kMsgActualValue));
    CheckBox1->setChecked(false);
    PrmGroupBox->hide();
    PrmGroupBox->setTitle(QString());
    CheckBoxVisible->setText(LanguageText(kMsgVisible));
    CheckBoxGrafic->setText(LanguageText(kMsgDisplayGraphic));
    AllVisibleButton->setText(LanguageText(kMsgAllVisible));
    CheckBox1->setText(LanguageText(kMsgDisplayInfo));
    NoGrafButton->setText(LanguageText(kMsgNoGraphics));
}

// Also after each button that changes parameters behind the boxes, so that the boxes never show
// a state the selected parameter no longer has (a click on a stale box would do the opposite).
void TOptionsFrm::ListBox1Click() {
    TPrmItem* item = SelectedItem();
    if (!item || !PrmComboList || !PrmComboList->FindByPrmNo(item->PrmNo))
        return;
    // 1.
    Label1->setText(ParameterNumberText(item->PrmNo));
    const TOptionBoxes boxes = OptionBoxesFor(*item);
    CheckBoxVisible->setChecked(boxes.VisibleChecked);
    PrmGroupBox->setTitle(item->Name);
    // 2.
    LenLabel->setText(LanguageText(kMsgLength) + QString::number(item->Length));
    MinLabel->setText(MinLabelText(*item));
    MaxLabel->setText(MaxLabelText(*item));
    AccessLabel->setText(LanguageText(kMsgAccess) + item->AccessType);
    SelectLabel->setText(LanguageText(kMsgSelection) + QString::number(item->SelectCount));
    // 3. Set without their click effects.
    CheckBoxGrafic->setEnabled(boxes.GraficEnabled);
    CheckBoxCyclic->setChecked(boxes.CyclicChecked);
    CheckBoxCyclic->setEnabled(boxes.CyclicEnabled);
    CheckBoxReadOnly->setChecked(boxes.ReadOnlyChecked);
    CheckBoxReadOnly->setEnabled(boxes.ReadOnlyEnabled);
    CheckBoxGrafic->setChecked(boxes.GraficChecked);
    // 4.
    TypLabel->setText(TypeLabelText(*item));
    // 5.
    ActValueLabel->setText(ActualValueText(*item));
}

void TOptionsFrm::CheckBoxVisibleClick() {
    TPrmItem* item = SelectedItem();
    if (!item)
        return;
    const bool visible = CheckBoxVisible->isChecked();
    item->Visible = visible ? 1 : 0;
    if (!PrmComboList)
        return;
    // The pictures that stand in for a row's value box or unit follow the box at once; the rows'
    // own controls follow at the refresh on closing.
    for (TPrmCombo* row : *PrmComboList) {
        if (row->Item != item)
            continue;
        if (HasActionButton(*row->Item))
            ShowPlaced(row->SendButton, visible);
        ShowPlaced(row->BarImage, visible);
        ShowPlaced(row->Gauge, visible);
    }
}

void TOptionsFrm::CheckBoxGraficClick() {
    if (TPrmItem* item = SelectedItem())
        MarkForGraphic(*item, CheckBoxGrafic->isChecked());
}

void TOptionsFrm::CheckBoxReadOnlyClick() {
    if (TPrmItem* item = SelectedItem())
        MakeReadOnly(*item);
}

void TOptionsFrm::CheckBoxCyclicClick() {
    TPrmItem* item = SelectedItem();
    if (item && MakeCyclic(*item))
        CheckBoxGrafic->setEnabled(true);
}

void TOptionsFrm::AllVisibleButtonClick() {
    if (PrmList)
        MakeAllVisible(*PrmList);
    if (PrmComboList) {
        for (TPrmCombo* row : *PrmComboList) {
            if (!row->Item)
                continue;
            if (HasActionButton(*row->Item))
                ShowPlaced(row->SendButton, true);
            if (row->Item->DisplayFormat == 'A')
                ShowPlaced(row->BarImage, true);
            if (row->Item->DisplayFormat == 'L')
                ShowPlaced(row->Gauge, true);
        }
    }
    ListBox1Click();
    AppDialogs().Message(DialogKind::Information, LanguageText(kMsgAllVisibleDone), Ok);
}

void TOptionsFrm::AllReadOnlyButtonClick() {
    if (PrmList)
        MakeAllReadOnly(*PrmList);
    ListBox1Click();
    AppDialogs().Message(DialogKind::Information, kNoCycleParameters, Ok);
}

void TOptionsFrm::NoGrafButtonClick() {
    Graphics().ClearGraphics();
    ListBox1Click();
}

void TOptionsFrm::Button1Click() {
    // The loaded device's type file again, whatever the device box shows or was last doing.
    if (QComboBox* box = Window.ComboBox1) {
        const QString loaded = Window.LoadedDeviceName();
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(loaded.isEmpty() ? -1 : box->findText(loaded));
        box->setEditText(loaded);
    }
    Window.ComboBox1Tag = 0;
    Window.ComboBox1Change();
    ListBox1Click();
}

void TOptionsFrm::Button2Click() {
    if (ApplyOptionsToRows()) {
        accept();
        return;
    }
    AppDialogs().Message(DialogKind::Error, kNoCyclicParameter, Ok);
}

void TOptionsFrm::RemoteButtonClick() {
    if (QDialog* remote = Window.RemoteWindow())
        remote->exec();
}

void TOptionsFrm::CheckBox1Click() {
    PrmGroupBox->setVisible(CheckBox1->isChecked());
}

bool TOptionsFrm::ApplyOptionsToRows() {
    if (!PrmList)
        return false;
    const TAppliedOptions applied = ApplyOptionsToItems(*PrmList, PrmComboList);
    for (const TRowOptions& options : applied.Rows) {
        TPrmCombo& row = *options.Row;
        if (row.NameLabel) {
            row.NameLabel->setToolTip(options.Cyclic ? LanguageText(kMsgBigDisplayHint)
                                                     : QString());
            SetValueDisplayAction(row.NameLabel, &row, Window, options.Cyclic);
        }
        if (options.ReadOnly && row.ValueBox)
            row.ValueBox->setEnabled(false);
    }
    return applied.AnyCyclic;
}

bool TOptionsFrm::FormClose() {
    // 1. Only where the user can make a parameter cyclic is he held to leave one.
    if (!ApplyOptionsToRows() && OptionsPanel->isVisibleTo(this)) {
        AppDialogs().Message(DialogKind::Error, kNoCyclicParameter, Ok);
        return false;
    }
    // 2.
    TOptionsGraphics& graphics = Graphics();
    if (PrmList) {
        for (const TPrmItem* item : *PrmList) {
            Window.EnableHelpInfoButton(item->PrmNo, item->Visible != 0);
            if (item->CycleTime == kGraphCycleTime)
                graphics.AddGraphic(item->Name, item->PrmNo);
        }
    }
    // 3.
    Window.RefreshAllRows(false);
    // 4.
    if (PrmList && AnyGraphicParameter(*PrmList)) {
        if (Window.Graphic1)
            Window.Graphic1->setEnabled(graphics.HasGraphics());
    } else {
        graphics.ClearGraphics();
    }
    // 5.
    graphics.DropUnmarkedGraphics();
    HideEmptySheets();
    return true;
}

void TOptionsFrm::done(int result) {
    if (!FormClose())
        return;
    QDialog::done(result);
}

TOptionsFrm& OptionsForm(TMain& window) {
    if (!OptionsFrm)
        OptionsFrm = new TOptionsFrm(window);
    return *OptionsFrm;
}

// ---- The main window's side ---------------------------------------------------------------------

void TMain::Optionen1Click() {
    if (!PrmList || PrmList->IsEmpty()) {
        AppDialogs().Message(DialogKind::Warning, LanguageText(kMsgStartCommunication), Ok);
        return;
    }
    TOptionsFrm& form = OptionsForm(*this);
    {
        const QSignalBlocker quiet(form.ListBox1);
        form.ListBox1->clear();
        for (const TPrmItem* item : *PrmList)
            form.ListBox1->addItem(item->Name);
    }
    form.exec();
}

void TMain::EnableHelpInfoButton(int32_t tag, bool enable) {
    for (QWidget* control : HelpInfoButtons()) {
        if (control->property("Tag").toInt() != tag)
            continue;
        control->setEnabled(enable);
        if (!enable)
            control->hide();
    }
}
