#include "app/online/ParaChangeForm.h"

#include "app/program/Main.h"

#include "app/model/ImageList.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/model/ValueCheck.h"
#include "app/online/ReadWriteAll.h"
#include "app/program/Trace.h"
#include "platform/Dialogs.h"

#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

TParaChangeForm* ParaChangeForm = nullptr;
QString TParaChangeForm::PcLinePrefix;
QString TParaChangeForm::DeviceLinePrefix;

namespace {

constexpr int kMessageDevicePrefix = 41;
constexpr int kMessageDeviceChanged = 42;
constexpr int kMessageStorePcData = 43;
constexpr int kMessageTakeDeviceData = 44;
constexpr int kMessageOldPrefix = 45;
constexpr int kMessageNewPrefix = 46;
constexpr int kMessageParameterChanged = 47;
constexpr int kMessageTakeNewData = 48;
constexpr int kMessageThrowAwayNewData = 49;
constexpr int kMessageListOfChanged = 97;
constexpr int kMessageNotValid = 129;
constexpr int kMessageCancel = 130;
constexpr int kMessageNoValidParameters = 131;
constexpr int kMessageAction = 149;
constexpr int kMessageCamStart = 152;
constexpr int kMessageCamEnd = 153;
constexpr int kMessageCamList = 157;
constexpr int kMessageParameterRoot = 159;

constexpr std::uint8_t kParameterStateChanged = 3;
constexpr std::uint8_t kParameterStateTaken = 4;
constexpr std::uint8_t kSessionCyclic = 1;

constexpr std::uint16_t kCamNumberParameter = 0x6003;
constexpr std::uint16_t kCamTrackParameter = 0x6004;

// A value area as the 64-bit number the dialog shows and checks.
std::int64_t NumberOf(const TPrmItem& item, const TValueArea& area) {
    switch (item.PrmDataType) {
    case PrmType::Float: {
        const float value = ReadValueFloat(area);
        return std::isfinite(value) && std::fabs(value) < 9.2e18f ? static_cast<std::int64_t>(value)
                                                                  : 0;
    }
    default:
        return ReadIntegerValue(area, item.PrmDataType);
    }
}

// The device value lies inside the item's range, compared the way its type counts. The range is
// checked as the row checks a typed value: only while no range flag is set, so that a type file
// without `Min` or `Max` (or a type or display format without range check) bounds nothing.
bool DeviceValueValid(const TPrmItem& item) {
    if (item.RangeFlags != 0)
        return true;
    const std::int64_t value = NumberOf(item, item.DeviceValue);
    const std::int64_t min = item.Min;
    const std::int64_t max = item.Max;
    switch (item.PrmDataType) {
    case PrmType::Byte:
    case PrmType::Word:
    case PrmType::Char:
    case PrmType::Short:
    case PrmType::Long:
    case PrmType::Large:
        return value >= min && value <= max;
    case PrmType::DWord: {
        const auto unsignedValue = static_cast<std::uint32_t>(value);
        return unsignedValue >= static_cast<std::uint32_t>(item.Min) &&
               unsignedValue <= static_cast<std::uint32_t>(item.Max);
    }
    case PrmType::Huge: {
        const auto unsignedValue = static_cast<std::uint64_t>(value);
        return unsignedValue >= static_cast<std::uint64_t>(min) &&
               unsignedValue <= static_cast<std::uint64_t>(max);
    }
    case PrmType::Float: {
        const double real = ReadValueFloat(item.DeviceValue);
        return real >= static_cast<double>(item.Min) && real <= static_cast<double>(item.Max);
    }
    default:
        return true;
    }
}

// The select text whose value equals `value`; none when no entry has it.
std::optional<QString> SelectTextOf(const TPrmItem& item, std::int64_t value) {
    const qsizetype count = std::min(item.SelectTexts.size(), item.SelectValues.size());
    for (qsizetype i = 0; i < count; ++i) {
        bool ok = false;
        if (item.SelectValues[i].trimmed().toLongLong(&ok) == value && ok)
            return item.SelectTexts[i];
    }
    return std::nullopt;
}

bool HasSelectList(const TPrmItem& item) {
    return item.SelectCount >= 2 && item.SelectCount <= 999;
}

// A number as the line shows it; a FLOAT keeps its decimals so that two differing values never
// read the same.
QString NumberText(const TPrmItem& item, const TValueArea& area) {
    if (item.PrmDataType == PrmType::Float)
        return FloatText(ReadValueFloat(area));
    if (item.PrmDataType == PrmType::Huge)
        return QString::number(ReadValue64(area));
    return QString::number(NumberOf(item, area));
}

void SetIcon(QTreeWidgetItem* node, bool valid) {
    const int icon = valid ? kParaChangeValidIcon : kParaChangeInvalidIcon;
    node->setIcon(0, ImageListIcon(icon));
    node->setData(0, Qt::UserRole, icon);
}

} // namespace

TParaChangeForm::TParaChangeForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ParaChangeForm"));
    setWindowTitle(QStringLiteral("Parameter"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont titleFont = Label1->font();
    titleFont.setBold(true);
    titleFont.setPointSize(24);
    Label1->setFont(titleFont);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* expandRow = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("+"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("-"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    expandRow->addWidget(Button1);
    expandRow->addWidget(Button2);
    expandRow->addStretch();

    GroupBox1 = new QGroupBox(QStringLiteral("Aktion"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* actions = new QHBoxLayout(GroupBox1);
    DoParaChange = new QPushButton(GroupBox1);
    DoParaChange->setObjectName(QStringLiteral("DoParaChange"));
    TrashButton = new QPushButton(GroupBox1);
    TrashButton->setObjectName(QStringLiteral("TrashButton"));
    AbbruchButton = new QPushButton(GroupBox1);
    AbbruchButton->setObjectName(QStringLiteral("AbbruchButton"));
    actions->addWidget(DoParaChange);
    actions->addWidget(TrashButton);
    actions->addWidget(AbbruchButton);

    layout->addWidget(Label1);
    layout->addWidget(TreeView1, 1);
    layout->addWidget(Label2);
    layout->addLayout(expandRow);
    layout->addWidget(GroupBox1);
    resize(520, 480);

    connect(DoParaChange, &QPushButton::clicked, this, [this] { DoParaChangeClick(); });
    connect(TrashButton, &QPushButton::clicked, this, [this] { TrashButtonClick(); });
    connect(AbbruchButton, &QPushButton::clicked, this, [this] { AbbruchButtonClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    FormCreate();
}

TParaChangeForm::~TParaChangeForm() {
    if (ParaChangeForm == this)
        ParaChangeForm = nullptr;
}

void TParaChangeForm::FormCreate() {
    TraceStep(QStringLiteral("Create ParaChangeForm"));
    TreeView1->clear();
}

void TParaChangeForm::SetDisplayStatus(std::uint8_t mode) {
    Label2->setText(LanguageText(kMessageListOfChanged));
    GroupBox1->setTitle(LanguageText(kMessageAction));
    AbbruchButton->setText(LanguageText(kMessageCancel));
    if (mode == 1) {
        PcLinePrefix = QStringLiteral("  PC : ");
        DeviceLinePrefix = LanguageText(kMessageDevicePrefix);
        Label1->setText(LanguageText(kMessageDeviceChanged));
        TrashButton->setText(LanguageText(kMessageStorePcData));
        DoParaChange->setText(LanguageText(kMessageTakeDeviceData));
    } else if (mode == 2) {
        PcLinePrefix = LanguageText(kMessageOldPrefix);
        DeviceLinePrefix = LanguageText(kMessageNewPrefix);
        Label1->setText(LanguageText(kMessageParameterChanged));
        TrashButton->setText(LanguageText(kMessageThrowAwayNewData));
        DoParaChange->setText(LanguageText(kMessageTakeNewData));
    }
}

std::uint8_t TParaChangeForm::SetStatus(std::uint8_t status) {
    ParaChangeStatus = status;
    return status;
}

std::uint8_t TParaChangeForm::GetStatus() {
    return ParaChangeStatus;
}

QTreeWidgetItem* TParaChangeForm::AddNode(QTreeWidgetItem* parent, const QString& text,
                                          bool valid) {
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView1);
    node->setText(0, text);
    SetIcon(node, valid);
    return node;
}

void TParaChangeForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TParaChangeForm::FormActivate() {
    TraceStep(QStringLiteral("Show ParaChange-Form"));
    InvalidSelection = false;
    TReadWriteHost& host = ReadWriteHost();
    host.ShowParameterState(kParameterStateChanged);

    TreeView1->clear();
    QFont font = TreeView1->font();
    font.setBold(true);
    font.setPointSize(10);
    TreeView1->setFont(font);
    TreeView1->setStyleSheet(QStringLiteral("QTreeWidget { background: yellow; color: blue; }"));
    TreeView1->setMouseTracking(true);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    QTreeWidgetItem* root = AddNode(nullptr, LanguageText(kMessageParameterRoot), true);
    int nodeCount = 1;

    if (PrmList) {
        for (const TPrmItem* item : *PrmList) {
            if (!item->Changed)
                continue;
            const std::int64_t pc = NumberOf(*item, item->PcValue);
            const std::int64_t device = NumberOf(*item, item->DeviceValue);
            bool valid = DeviceValueValid(*item);
            QString pcText;
            QString deviceText;
            if (item->PrmDataType == PrmType::String) {
                pcText = ReadValueText(item->PcValue);
                deviceText = ReadValueText(item->DeviceValue);
            } else if (HasSelectList(*item)) {
                pcText = SelectTextOf(*item, pc).value_or(LanguageText(kMessageNotValid));
                const auto selected = valid ? SelectTextOf(*item, device) : std::nullopt;
                // A device value that names no entry is as unusable as one out of range.
                valid = selected.has_value();
                deviceText = selected.value_or(LanguageText(kMessageNotValid));
                if (!valid)
                    InvalidSelection = true;
            } else {
                pcText = NumberText(*item, item->PcValue);
                deviceText =
                    valid ? NumberText(*item, item->DeviceValue) : LanguageText(kMessageNotValid);
            }
            QTreeWidgetItem* node = AddNode(root, item->Name, valid);
            AddNode(node, PcLinePrefix + pcText, valid);
            AddNode(node, DeviceLinePrefix + deviceText, valid);
            nodeCount += 3;
        }
    }

    const bool camsValid = CheckNockenList(nodeCount);
    if (InvalidSelection)
        SetIcon(root, false);
    if (InvalidSelection || !camsValid)
        AppDialogs().Message(DialogKind::Warning, LanguageText(kMessageNoValidParameters), Ok);

    const bool autoProg = host.AutoProgMode();
    DoParaChange->setEnabled(!autoProg);
    AbbruchButton->setEnabled(!autoProg);
}

bool TParaChangeForm::CheckNockenList(int firstIndex) {
    (void)firstIndex; // the tree places its nodes itself
    TCamRows* cams = CamRows();
    if (!cams)
        return true;
    const int count = cams->Count();
    bool allValid = true;
    bool anyChanged = false;
    for (int i = 0; i < count; ++i) {
        allValid = cams->CheckCamRange(3, i) && allValid;
        anyChanged = anyChanged || cams->Row(i).Changed;
        cams->Row(i).Listed = false;
    }
    if (!anyChanged)
        return true;

    QString camLabel;
    QString trackLabel;
    if (PrmList) {
        for (const TPrmItem* item : *PrmList) {
            if (item->PrmNo == kCamNumberParameter)
                camLabel = item->Name;
            else if (item->PrmNo == kCamTrackParameter)
                trackLabel = item->Name;
        }
    }
    const QString startPrefix =
        LanguageText(kMessageCamStart) + QStringLiteral("  ") + PcLinePrefix;
    const QString endPrefix = LanguageText(kMessageCamEnd) + QStringLiteral("  ") + PcLinePrefix;
    QTreeWidgetItem* camList = AddNode(nullptr, LanguageText(kMessageCamList), allValid);

    for (int r = 0; r < count; ++r) {
        const TCamRow& changed = cams->Row(r);
        if (!changed.Changed)
            continue;
        const int track = changed.TrackNumber;
        bool unlisted = false;
        for (int i = 0; i < count; ++i)
            unlisted = unlisted || (cams->Row(i).TrackNumber == track && !cams->Row(i).Listed);
        if (!unlisted)
            continue;
        QTreeWidgetItem* trackNode =
            AddNode(camList, trackLabel + QString::number(track + 1), cams->CheckCamRange(3, r));
        for (int i = 0; i < count; ++i) {
            if (cams->Row(i).TrackNumber == track)
                cams->Row(i).Listed = true;
        }
        for (int i = 0; i < count; ++i) {
            const TCamRow& cam = cams->Row(i);
            if (cam.TrackNumber != track || !cam.Changed)
                continue;
            QTreeWidgetItem* camNode =
                AddNode(trackNode, camLabel + QString::number(cam.CamNumber + 1),
                        cams->CheckCamRange(3, i));
            if (cam.Start != cam.DeviceStart) {
                const bool valid = cams->CheckCamRange(1, i);
                AddNode(
                    camNode,
                    startPrefix + QString::number(cam.Start) + DeviceLinePrefix +
                        (valid ? QString::number(cam.DeviceStart) : LanguageText(kMessageNotValid)),
                    valid);
            }
            if (cam.End != cam.DeviceEnd) {
                const bool valid = cams->CheckCamRange(2, i);
                AddNode(
                    camNode,
                    endPrefix + QString::number(cam.End) + DeviceLinePrefix +
                        (valid ? QString::number(cam.DeviceEnd) : LanguageText(kMessageNotValid)),
                    valid);
            }
        }
    }
    return allValid;
}

void TParaChangeForm::DoParaChangeClick() {
    CopyDeviceValuesToPc();
    ReadWriteHost().ShowParameterState(kParameterStateTaken);
    ParaChangeStatus = kParaChangeTaken;
    if (PrmList) {
        for (TPrmItem* item : *PrmList)
            item->Changed = 0;
    }
    accept();
}

void TParaChangeForm::TrashButtonClick() {
    // The items keep their marks: the write that follows sends exactly the differing ones.
    CopyPcValuesToDevice();
    ReadWriteHost().ShowParameterState(kParameterStateTaken);
    ParaChangeStatus = kParaChangeWrite;
    accept();
}

void TParaChangeForm::AbbruchButtonClick() {
    TReadWriteHost& host = ReadWriteHost();
    if (host.SessionMode() == kSessionCyclic)
        host.GoOffline();
    QDialog::reject();
}

void TParaChangeForm::reject() {
    if (AbbruchButton->isEnabled())
        AbbruchButtonClick();
}

void TParaChangeForm::Button1Click() {
    TreeView1->expandAll();
}

void TParaChangeForm::Button2Click() {
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        TreeView1->topLevelItem(i)->setExpanded(false);
}

bool TParaChangeForm::SetParameterFromRemote(std::uint16_t number, std::int32_t value) {
    if (!PrmComboList || !ReadWriteHost().ProgrammingAllowed())
        return false;
    for (TPrmCombo* row : *PrmComboList) {
        if (!row->Item || row->Item->PrmNo != number)
            continue;
        TPrmItem& item = *row->Item;
        if (!item.Writable || !row->ValueBox)
            return false;
        const bool select = item.SelectCount != 0;
        if (select ? value < 0 || value >= row->ValueBox->count() : !row->ValueBox->isEditable())
            return false;
        // The value passes the row's check before it lands: a refused value (its message goes
        // where the check sends it) leaves the row as it was, neither edited nor to be written,
        // and the rows the user edited keep their marks. A value that passes is stored as the
        // write would store it.
        const QString text = select ? row->ValueBox->itemText(value) : QString::number(value);
        if (ValidateRowValue(item, text, select ? value : -1) == kValueRefused)
            return false;
        {
            const QSignalBlocker blocker(row->ValueBox);
            if (select)
                row->ValueBox->setCurrentIndex(value);
            else
                row->ValueBox->setEditText(text);
        }
        row->ComboChange();
        return true;
    }
    return false;
}

// ---- The dialog as the comparison shows it ------------------------------------------------------

namespace {
// The start-up creates the dialog; a program part run without the start-up gets it on first use,
// owned by the main window when there is one.
TParaChangeForm& TheForm() {
    if (!ParaChangeForm)
        ParaChangeForm = new TParaChangeForm(Main);
    return *ParaChangeForm;
}
} // namespace

void TReadWriteHost::SetParaChangeMode(std::uint8_t mode) {
    TheForm().SetDisplayStatus(mode);
}

void TReadWriteHost::ShowParaChangeDialog() {
    TheForm().exec();
}
