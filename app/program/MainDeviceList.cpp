// The main window's device list, device combo box and type-file load. The rules live in
// DeviceListBuilder and TypeFileReader; these members read the controls and show the results.
#include "app/model/DeviceListBuilder.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmList.h"
#include "app/model/TypeFileReader.h"
#include "app/program/Configuration.h"
#include "app/program/ElidedText.h"
#include "app/program/IDSelect.h"
#include "app/program/Main.h"
#include "app/program/Named.h"
#include "app/program/StartSwitches.h"
#include "app/program/Trace.h"
#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QWheelEvent>
#include <QWidget>

#include <optional>

namespace {

constexpr int kMsgFileExistsOverwrite = 20;
constexpr int kMsgFileNotLoaded = 108;
constexpr int kMsgDeviceFileNotValid = 128;

constexpr int kTagIdle = 0;
constexpr int kTagKeyHandled = 1;
constexpr int kTagTyping = 2;
constexpr int kTagEnter = 13;

// A window without pages (`TypeFileView` none) still leaves the trace lines of a load.
class TracingSink : public TypeFileSink {
public:
    void Trace(const QString& step) override { TraceStep(step); }
};

void ShowError(const QString& text) {
    AppDialogs().Message(DialogKind::Error, text, Ok);
}

// The box shows `name` (its list entry when it has one), without reporting a change.
void ShowInDeviceBox(QComboBox& box, const QString& name) {
    const QSignalBlocker quiet(&box);
    const int index = name.isEmpty() ? -1 : box.findText(name);
    if (box.currentIndex() != index)
        box.setCurrentIndex(index);
    box.setEditText(name);
}

// Room for this many characters: the box's width never follows the device names.
constexpr int kDeviceBoxCharacters = 30;

// The device box. It takes the keyboard focus and hands the keys to its edit field itself, so
// the key presses reach the main window's handler here, before the field takes them. Typing,
// the keys that step through the list and a choice still open in the drop-down list only change
// the text; the type file is loaded on Enter or when a name is picked from the list. The box
// reports the end of its edit field's editing (the focus leaving it) as a choice as well: that
// chooses nothing, and a box left with a text the user has not confirmed shows the loaded device
// again. A load replaces pages and rows, so it runs from the event loop, never inside the key,
// click or focus change that asked for it.
class TDeviceComboBox : public QComboBox {
public:
    TDeviceComboBox(TMain* main, QWidget* parent) : QComboBox(parent), Window(main) {
        auto* edit = new TElidingLineEdit(this);
        // setLineEdit connects the box's own handler of the field's end of editing, which
        // reports a listed text as a choice: it runs between these two.
        connect(edit, &QLineEdit::editingFinished, this, [this] { ++EditingFinished; });
        setLineEdit(edit);
        connect(edit, &QLineEdit::editingFinished, this, [this] { --EditingFinished; });
        setInsertPolicy(QComboBox::NoInsert);
        setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        setMinimumContentsLength(kDeviceBoxCharacters);
        ShowWholeTextAsHint(this, edit);
        connect(this, &QComboBox::activated, this, [this] {
            // The box steps through the list on some keys and ends the editing when the focus
            // leaves, and reports both as a choice too.
            if (Stepping > 0 || EditingFinished > 0)
                return;
            QueueLoad(kTagIdle);
        });
    }

    void showPopup() override {
        // What the list shows while it is open is not chosen yet.
        Window->ComboBox1Tag = kTagTyping;
        QComboBox::showPopup();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            QueueLoad(kTagEnter);
            return;
        }
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            // Escape takes back what was typed: the loaded device's name at once, nothing loads.
            event->accept();
            ShowLoadedDevice();
            return;
        }
        Window->ComboBox1KeyPress(event->text().isEmpty() ? QChar() : event->text().front());
        ++Stepping;
        QComboBox::keyPressEvent(event);
        --Stepping;
    }

    void focusOutEvent(QFocusEvent* event) override {
        // The box's own list takes the focus while it is open: the choice goes on there.
        QWidget* list = view()->window();
        if ((!list->isVisible() || QApplication::activePopupWidget() != list) &&
            (Window->ComboBox1Tag == kTagTyping || Window->ComboBox1Tag == kTagKeyHandled))
            ShowLoadedDevice();
        QComboBox::focusOutEvent(event);
    }

    // The wheel scrolls what is under the box, never the device.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

private:
    // A text the user typed or stepped to and did not confirm gives way to the loaded device's
    // name (empty when none is loaded). Leaving the box does this only for such a text: what the
    // program has put into the box stays.
    void ShowLoadedDevice() {
        ShowInDeviceBox(*this, Window->LoadedDeviceName());
        Window->ComboBox1Tag = kTagIdle;
    }

    // Loads the text shown now, from the event loop, as Enter (`tag` kTagEnter) or a pick does.
    // Asked again before it ran, the latest text is loaded, once. Dropped with the box, and while
    // the box is disabled (online, where the identification chooses the device).
    void QueueLoad(int tag) {
        QueuedText = currentText();
        QueuedTag = tag;
        if (LoadQueued)
            return;
        LoadQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                LoadQueued = false;
                if (!isEnabled())
                    return;
                {
                    const QSignalBlocker quiet(this);
                    setEditText(QueuedText);
                }
                if (QueuedTag == kTagEnter) {
                    Window->ComboBox1KeyPress(QChar(kTagEnter));
                } else {
                    Window->ComboBox1Tag = kTagIdle;
                    Window->ComboBox1Change();
                }
            },
            Qt::QueuedConnection);
    }

    TMain* Window;
    int Stepping = 0;
    int EditingFinished = 0;
    bool LoadQueued = false;
    QString QueuedText;
    int QueuedTag = kTagIdle;
};

} // namespace

void TMain::ClearDeviceLabels() {
    for (QLabel* label : {DeviceLabel, FirmwareLabel, FirmwareDateLabel, Label4})
        label->setText(QStringLiteral("---"));
    // The device picture and the numbers' captions come with the general page.
    for (QLabel* hidden : {Image1, Label6, ArtLabel, Label7, SerLabel})
        if (hidden)
            hidden->hide();
}

void TMain::ClearDeviceTexts() {
    ClearDeviceLabels();
    DevFileDate->hide();
    if (Label5)
        Label5->hide();
    // Programmatic changes: the texts' change marks stay as they are.
    for (QLineEdit* line : {EditProjectText, EditOwnerText}) {
        const QSignalBlocker quiet(line);
        if (line)
            line->clear();
    }
    if (Memo1) {
        const QSignalBlocker quiet(Memo1);
        Memo1->clear();
    }
    if (Bez1)
        Bez1->setToolTip({});
}

void TMain::CreateDeviceComboBox(QWidget* parent) {
    ComboBox1 = new TDeviceComboBox(this, parent);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // A change of the text made by the program without a signal blocker acts as a pick; what the
    // user changes in the edit field by other means than keys (a drop, a middle-click paste) is
    // typing.
    connect(ComboBox1, &QComboBox::editTextChanged, this, [this] {
        if (ComboBox1->lineEdit()->isModified())
            ComboBox1Tag = kTagTyping;
        ComboBox1Change();
    });
}

namespace {

TDeviceListConfig DeviceListConfig() {
    TDeviceListConfig config;
    config.ProgramDir = Config.ProgramDir;
    config.DevicePath = Config.DevicePath;
    config.LocalDevicePath = Config.LocalDevicePath;
    config.FileCopyAtStartup = Config.FileCopyAtStartup;
    config.RefreshDeviceListAtStartup = Config.RefreshDeviceListAtStartup;
    return config;
}

} // namespace

namespace {

// The device view as before any device was chosen. A control not created yet is passed over.
void ResetDeviceView(TMain* window) {
    window->CycleReached = false;
    window->TypeFileLoaded = false;
    SetEnabled({window->OpenFileButton, window->SaveFileButton, window->Optionen1, window->Oeffnen1,
                window->Speichern1},
               true);
    window->ZQICValue->setText(QStringLiteral("---"));
    SetEnabled({window->ZQICButton, window->FirmwareButton}, false);
    TypeFileSettings.FirmwareLoadState = 0;
    window->ClearDeviceTexts();
}

} // namespace

void TMain::RefreshDeviceList(bool force) {
    if (!DeviceList)
        return;
    const DeviceListOutcome outcome = RebuildDeviceList(*DeviceList, DeviceListConfig(), force);
    if (!ComboBox1 || outcome == DeviceListOutcome::NoDirectory)
        return;
    const QSignalBlocker quiet(ComboBox1);
    const QString text = ComboBox1->currentText();
    ComboBox1->clear();
    // With no type file found the box must not offer devices the list no longer has.
    if (outcome != DeviceListOutcome::NoTypeFiles)
        ComboBox1->addItems(DeviceNames(*DeviceList));
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(outcome == DeviceListOutcome::NoTypeFiles ? QString() : text);
}

void TMain::Aktualisieren1Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RefreshDeviceList(true);
    QApplication::restoreOverrideCursor();
}

void TMain::Deviceimportieren1Click() {
    const QString chosen =
        AppDialogs().OpenFileName({}, Config.LocalDevicePath, QStringLiteral("*.ZQ"));
    if (chosen.isEmpty()) {
        ShowError(LanguageText(kMsgFileNotLoaded));
        return;
    }
    const QFileInfo source(chosen);
    if (QLatin1String(".") + source.suffix().toLower() != QLatin1String(".zq")) {
        ShowError(LanguageText(kMsgDeviceFileNotValid));
        return;
    }
    const QString target = JoinPath(Config.DevicePath, source.fileName());
    if (QFileInfo::exists(target) &&
        AppDialogs().Message(DialogKind::Warning, LanguageText(kMsgFileExistsOverwrite),
                             Yes | No) != Yes)
        return;
    QFile in(chosen);
    if (!in.open(QIODevice::ReadOnly) || !WriteFileAtomically(target, in.readAll())) {
        ShowError(LanguageText(kMsgFileNotLoaded));
        return;
    }
    Aktualisieren1Click();
    const QString name = ReadDeviceNameOfFile(target);
    const int index = name.isEmpty() || !ComboBox1 ? -1 : ComboBox1->findText(name);
    if (index < 0) {
        ShowError(LanguageText(kMsgDeviceFileNotValid));
        return;
    }
    {
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->setCurrentIndex(index);
    }
    if (TypeFileView)
        TypeFileView->ClearGraphics();
    ComboBox1Tag = kTagIdle;
    ComboBox1Change();
}

QString TMain::ReadDeviceNameOfFile(const QString& path) {
    return ::ReadDeviceNameOfFile(path);
}

QString TMain::FindDeviceName(const QString& name) {
    return DeviceList ? ::FindDeviceName(*DeviceList, name) : QString();
}

void TMain::ComboBox1KeyPress(QChar key) {
    ComboBox1Tag = kTagKeyHandled;
    if (key.unicode() == kTagEnter) {
        ComboBox1Tag = kTagEnter;
        ComboBox1Change();
    } else {
        ComboBox1Tag = kTagTyping;
    }
}

namespace {

// Without copying the list was built from the device directory, so the files are read there.
QString TypeFileFolder() {
    return Config.FileCopyAtStartup ? Config.LocalDevicePath : Config.DevicePath;
}

int AskTypeChoice(TMain& window, const QList<TTypeFileCandidate>& candidates) {
    if (!IDSelect)
        IDSelect = new TIDSelect(&window);
    window.ChosenTypeIndex = IDSelect->Choose(candidates);
    return window.ChosenTypeIndex;
}

// The type-file reader as the window runs it: the configuration's folders and language, the
// window's pages and views (the trace alone without them), the program's model lists.
class WindowTypeFileReader {
public:
    explicit WindowTypeFileReader(TMain& window)
        : Context(ContextOf(window)), Reader(Context, TypeFileSettings, TTypeFileModel::Program(),
                                             window.TypeFileView ? *window.TypeFileView : Tracing),
          Choose([&window](const QList<TTypeFileCandidate>& candidates) {
              return AskTypeChoice(window, candidates);
          }) {}

    TTypeFileReader& Get() { return Reader; }
    // Asks the user among several files of one device name.
    const TTypeFileReader::Chooser& Chooser() const { return Choose; }

private:
    static TTypeFileContext ContextOf(const TMain& window) {
        TTypeFileContext context;
        context.LanguageCode = Config.LanguageCode;
        context.TypeFileFolder = TypeFileFolder();
        context.ProgramDir = Config.ProgramDir;
        context.BmpPath = Config.BmpPath;
        context.Locked = window.HashDevice && !window.HashProgrammingAllowed;
        context.ZQICReadingEnable = Config.ZQICReadingEnable;
        context.ShowAllParameters = StartPrmFlags & kSwitchVisa;
        return context;
    }

    TTypeFileContext Context;
    TracingSink Tracing;
    TTypeFileReader Reader;
    TTypeFileReader::Chooser Choose;
};

} // namespace

void TMain::ComboBox1Change() {
    if (!ComboBox1)
        return;
    const QString name = FindDeviceName(ComboBox1->currentText());
    if (ComboBox1Tag != kTagIdle && ComboBox1Tag != kTagEnter)
        return;
    // With a device loaded, the type file of the name is chosen and checked before anything is
    // reset: one that is missing, cannot be opened or is no type file is refused with the load's
    // message, and the loaded device stays with its pages, texts and labels, the box showing it.
    // The load then reads what the check read. With none loaded there is nothing to keep, and
    // the load says why it failed.
    std::optional<TTypeFileChoice> checked;
    if (const QString loaded = LoadedDeviceName(); !name.isEmpty() && !loaded.isEmpty()) {
        WindowTypeFileReader reader(*this);
        TTypeFileChoice choice = reader.Get().ChooseFile(*DeviceList, name, reader.Chooser());
        if (!choice.Loads()) {
            ShowInDeviceBox(*ComboBox1, loaded);
            ComboBox1Tag = kTagIdle;
            return;
        }
        checked = std::move(choice);
    }
    ShowInDeviceBox(*ComboBox1, name);
    ResetDeviceView(this);
    if (name.isEmpty()) {
        if (TypeFileView)
            TypeFileView->ClearGraphics();
        ClearDeviceModel();
        return;
    }
    bool loaded = false;
    if (checked) {
        ChosenTypeIndex = checked->Index;
        loaded = WindowTypeFileReader(*this).Get().LoadChosen(*checked);
        if (loaded)
            LoadedDevice = name;
    } else {
        loaded = LoadTypeFile(ComboBox1->currentText());
    }
    if (Graphic1)
        Graphic1->setEnabled(TypeFileView && TypeFileView->HasGraphics());
    if (loaded) {
        TypeFileLoaded = true;
        if (TypeFileView)
            TypeFileView->RefreshRowsAfterLoad();
    }
    ComboBox1Tag = kTagIdle;
}

bool TMain::LoadTypeFile(const QString& deviceName) {
    if (!DeviceList || !PrmList)
        return false;
    WindowTypeFileReader reader(*this);
    ChosenTypeIndex = 0;
    const bool loaded = reader.Get().LoadDevice(*DeviceList, deviceName, reader.Chooser());
    // A load that failed before reading a file leaves the model, and so its device, as it was.
    if (loaded) {
        const QString listed = FindDeviceName(deviceName);
        LoadedDevice = listed.isEmpty() ? deviceName : listed;
    }
    return loaded;
}

QString TMain::LoadedDeviceName() const {
    return PrmList && !PrmList->IsEmpty() ? LoadedDevice : QString();
}
