#include "app/tools/DiagMemoForm.h"

#include "app/tools/HexEditForm.h"

#include "app/files/GraphicValueFile.h"
#include "app/model/LanguageTable.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/program/Main.h"
#include "app/program/Named.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TDiagMemoForm* DiagMemoForm = nullptr;

namespace {

constexpr int kMsgFileSave = 70;
constexpr int kMsgActions = 149;
constexpr int kMsgReadDiagMemory = 207;
constexpr int kMsgLength = 208;
constexpr int kMsgSuccessful = 209;
constexpr int kMsgFailure = 210;

// Between two looks at the read's progress.
constexpr std::chrono::milliseconds kReadPollPause{1};

} // namespace

TDiagMemoForm::TDiagMemoForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ShowHexView([](QWidget* owner, const THexRange& range) { ShowHexEditView(owner, range); }) {
    setObjectName(QStringLiteral("DiagMemoForm"));
    setModal(true);

    ProgressBar = Named(new QProgressBar(this), "ProgressBar");
    ProgressBar->hide();
    GroupBox1 = Named(new QGroupBox(QStringLiteral("Actions"), this), "GroupBox1");
    Label1 = Named(new QLabel(QStringLiteral("Length Diagnostic-Memory :"), GroupBox1), "Label1");
    DiagMemoLength = Named(new QLabel(GroupBox1), "DiagMemoLength");
    Label2 = Named(new QLabel(QStringLiteral("( x 32 Byte )"), GroupBox1), "Label2");
    StartButton = Named(new QPushButton(QStringLiteral("Start"), GroupBox1), "StartButton");
    StartButton->setEnabled(false);
    SaveButton = Named(new QPushButton(QStringLiteral("Save File"), this), "SaveButton");
    SaveButton->hide();
    ShowHexButton = Named(new QPushButton(QStringLiteral("ShowHex"), this), "ShowHexButton");
    ShowHexButton->hide();
    for (QPushButton* button : {StartButton, SaveButton, ShowHexButton})
        button->setAutoDefault(false);

    auto* lengthRow = new QHBoxLayout;
    lengthRow->addWidget(Label1);
    lengthRow->addWidget(DiagMemoLength);
    lengthRow->addWidget(Label2);
    lengthRow->addStretch(1);
    auto* group = new QVBoxLayout(GroupBox1);
    group->addLayout(lengthRow);
    group->addWidget(StartButton, 0, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SaveButton);
    buttons->addWidget(ShowHexButton);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(ProgressBar);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    connect(StartButton, &QPushButton::clicked, this, [this] { StartButtonClick(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButtonClick(); });
    connect(ShowHexButton, &QPushButton::clicked, this, [this] { ShowHexButtonClick(); });
}

TDiagMemoForm::~TDiagMemoForm() {
    if (DiagMemoForm == this)
        DiagMemoForm = nullptr;
}

void TDiagMemoForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TDiagMemoForm::reject() {
    // During a read the wait ends first and closes the window itself.
    if (ReadRunning) {
        CloseRequested = true;
        return;
    }
    QDialog::reject();
}

void TDiagMemoForm::closeEvent(QCloseEvent* event) {
    if (ReadRunning) {
        CloseRequested = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TDiagMemoForm::GiveUpRead() {
    if (Main && Main->OnlineActive)
        Main->GoOffline();
    else if (DeviceLinkApi().IsBound())
        DeviceLinkApi().DLLCloseComm();
}

void TDiagMemoForm::FormActivate() {
    // A show while a read runs (the window was never closed) keeps what the read shows.
    if (ReadRunning)
        return;
    setWindowTitle(LanguageText(kMsgReadDiagMemory));
    const TDeviceLinkApi& api = DeviceLinkApi();
    uint16_t blocks = 0;
    if (api.IsBound())
        api.DLLReadUShort(kDiagMemoryLengthParameter, &blocks);
    DiagMemoLength->setText(QString::number(blocks));
    StartButton->setEnabled(blocks != 0);
    Label1->setText(LanguageText(kMsgLength));
    GroupBox1->setTitle(LanguageText(kMsgActions));
    for (QWidget* widget : {static_cast<QWidget*>(DiagMemoLength), static_cast<QWidget*>(Label2),
                            static_cast<QWidget*>(StartButton)})
        widget->show();
    SaveButton->hide();
    ShowHexButton->hide();
    SaveButton->setText(LanguageText(kMsgFileSave));
}

void TDiagMemoForm::StartButtonClick() {
    const TDeviceLinkApi& api = DeviceLinkApi();
    bool ok = false;
    const std::int32_t blocks = DiagMemoLength->text().toInt(&ok);
    if (ReadRunning || !ok || blocks <= 0 || !api.IsBound())
        return;
    // 1.
    ProgressBar->setRange(0, blocks);
    ProgressBar->setValue(0);
    ProgressBar->show();
    StartButton->hide();
    // 2.
    Complete = false;
    const std::int32_t length = DiagMemoryBuffer.Allocate(0, blocks * kDiagMemoryBlockBytes);
    // The library reads whole blocks up to and including offset `length`.
    const std::int32_t blocksToRead = length / kDiagMemoryBlockBytes + 1;
    ReadRunning = true;
    CloseRequested = false;
    api.DLLStartFWRead(0, length, DiagMemoryBuffer.Data());
    // 3. The block counter is the previous transfer's until the library has begun this read (it
    // clears the counter, then reports 15); it counts only from the pass after that.
    bool started = false;
    bool allCounted = false;
    int state = LinkState::ReadStarting;
    for (;;) {
        QApplication::processEvents(QEventLoop::AllEvents);
        if (!api.IsBound()) {
            state = LinkState::Closed;
            break;
        }
        const std::int32_t counted = api.DLLGetFWStatus();
        if (started) {
            ProgressBar->setValue(std::clamp(counted, 0, blocks));
            allCounted = counted >= blocksToRead;
        }
        state = api.DLLGetStatus() & 0xFF;
        if (allCounted || CloseRequested ||
            (state != LinkState::ReadStarting && state != LinkState::ReadRunning))
            break;
        started = started || state == LinkState::ReadRunning;
        // The library reads on its own thread; a short pause keeps this wait off the processor.
        AppClock().Sleep(kReadPollPause);
    }
    // 4.
    ProgressBar->hide();
    ProgressBar->setValue(0);
    // 5. A link closed or lost before the last block is a failed read, whoever closed it.
    Complete = state == LinkState::ReadDone || allCounted;
    if (CloseRequested) {
        // Closed while it waited: a read still running is given up with its link, which ends
        // before the window closes; the bytes read so far are never offered.
        if (!Complete && (state == LinkState::ReadStarting || state == LinkState::ReadRunning))
            GiveUpRead();
        Complete = false;
        ReadRunning = false;
        CloseRequested = false;
        QDialog::reject();
        return;
    }
    ReadRunning = false;
    if (Complete) {
        Label1->setText(LanguageText(kMsgReadDiagMemory) + LanguageText(kMsgSuccessful));
        DiagMemoLength->hide();
        Label2->hide();
        StartButton->hide();
        SaveButton->show();
        ShowHexButton->show();
        return;
    }
    // 6. Also a link lost (7) or closed (0) before the end.
    AppDialogs().Message(DialogKind::Error,
                         LanguageText(kMsgFailure) + LanguageText(kMsgReadDiagMemory), Ok);
}

std::int32_t TDiagMemoForm::MemoryLength() const {
    return Complete ? DiagMemoryBuffer.DeviceReadLength() : 0;
}

std::uint8_t TDiagMemoForm::MemoryByte(std::int32_t i) const {
    return i >= 0 && i < MemoryLength() ? DiagMemoryBuffer.Data()[i] : 0;
}

QByteArrayView TDiagMemoForm::Memory() const {
    if (MemoryLength() <= 0)
        return {};
    return QByteArrayView(reinterpret_cast<const char*>(DiagMemoryBuffer.Data()), MemoryLength());
}

void TDiagMemoForm::ShowHexButtonClick() {
    if (!Complete || !ShowHexView)
        return;
    // Offsets 0 to the memory's length: the byte after it lies in the buffer's spare room.
    ShowHexView(this, THexRange{DiagMemoryBuffer.ViewBytes(), 0});
}

void TDiagMemoForm::SaveButtonClick() {
    if (Main)
        Main->Speichern1Click();
    close();
}

bool DiagMemoWindowActive() {
    if (!DiagMemoForm || !DiagMemoForm->isVisible())
        return false;
    return QApplication::activeModalWidget() == DiagMemoForm ||
           QApplication::activeWindow() == DiagMemoForm;
}

void WriteDiagMemoFile(const QString& fileName) {
    if (DiagMemoForm)
        ::WriteDiagMemory(fileName, DiagMemoForm->Memory());
}
