// The main window's side of the telegram log: the logging switch, the log file written when the
// program goes offline, and the log view over the parameter pages with its hints and search. The
// rules live in LogFile and LogExplainer; the list and its drawing in LogView.
#include "app/dialogs/Global.h"
#include "app/dialogs/SettingsSummary.h"
#include "app/files/BusyCursor.h"
#include "app/files/GrafProgFrm.h"
#include "app/files/GraphMode.h"
#include "app/files/HashCalc.h"
#include "app/files/LogExplainer.h"
#include "app/files/LogFile.h"
#include "app/files/LogView.h"
#include "app/files/SearchComand.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/Named.h"
#include "app/program/NamedControl.h"
#include "app/program/OsInfo.h"
#include "app/program/Trace.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int kMsgLogFileDisplay = 178;
constexpr int kMsgLogFileActive = 179;
constexpr int kMsgLogFileNotAvailable = 180;
constexpr int kMsgLogFileActivated = 205;
constexpr int kMsgLogFileInactive = 206;

constexpr int kHintDelayMs = 200;
// Double-clicks on the first line that unlock the expert mode, and the count it then stays at.
constexpr int kUnlockClicks = 11;
constexpr int kUnlockedCount = 10;
// The progress bar's length: one step for about every 56 characters of the file.
constexpr int kCharactersPerStep = 56;
// Lines the progress bar moves on by between two rounds of the event loop while the view fills.
constexpr qsizetype kFillBatch = 50000;

// The program's progress form for the time the view fills: the one long transfers use, or one of
// its own before graph mode made that.
class TFillProgress {
public:
    TFillProgress(QWidget* owner, int maximum) {
        Form = GrafProgFrm;
        if (!Form) {
            Form = new TGrafProgFrm(owner);
            Own = true;
        }
        Form->Begin(QStringLiteral("Display LogFile"), QStringLiteral("Please wait ..."), maximum);
    }
    ~TFillProgress() {
        if (!Form)
            return;
        Form->End();
        if (Own)
            delete Form;
    }
    TFillProgress(const TFillProgress&) = delete;
    TFillProgress& operator=(const TFillProgress&) = delete;
    void SetPosition(qsizetype lines) {
        if (Form)
            Form->Step(static_cast<int32_t>(std::min<qsizetype>(lines, INT32_MAX)));
    }

private:
    // Gone with the window, should the window close while the view fills.
    QPointer<TGrafProgFrm> Form;
    bool Own = false;
};

} // namespace

// The log view's state, owned by the window as a child object.
class TMainLog : public QObject {
public:
    explicit TMainLog(TMain& window) : QObject(&window), Window(window) {}

    TMain& Window;
    THashCalc Hash;
    QPointer<TLogListView> List;
    TLogViewModel* Model = nullptr; // owned by the list; set on it once the fill is through
    TLogSearch Key;
    QString Hint;
    // The controls the view disabled, with the state each had.
    std::vector<std::pair<NamedControl, bool>> Saved;
    bool Filling = false;
    bool CloseRequested = false;
    // The list covers the pages: their distance from the window's edges when the view opened.
    QMargins PageMargins;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &Window && event->type() == QEvent::Resize && List)
            List->setGeometry(Window.rect().marginsRemoved(PageMargins));
        return QObject::eventFilter(watched, event);
    }

    void DisableControls() {
        Saved.clear();
        const auto disable = [this](const NamedControl& control) {
            if (control.Exists()) {
                Saved.emplace_back(control, control.Enabled());
                control.SetEnabled(false);
            }
        };
        for (const NamedControl& control : FindControls(Window, kDisabledWhileViewing))
            disable(control);
        if (Window.GraphMode)
            for (QToolButton* button : Window.GraphMode->GrafikButtons)
                if (button && !button->isHidden())
                    disable({nullptr, button});
    }

    void RestoreControls() {
        for (const auto& [control, enabled] : Saved)
            control.SetEnabled(enabled);
        Saved.clear();
    }

    void CreateList() {
        // The lines of the last opening go with their list.
        delete List;
        Model = nullptr;
        QWidget* pages = Window.PageControl1;
        auto* list = new TLogListView(&Window);
        List = list;
        list->setItemDelegate(new TLogLineDelegate(Key, list));
        // The pages sit inside the window's central area: their place in window coordinates.
        const QRect area =
            pages ? QRect(pages->mapTo(&Window, QPoint(0, 0)), pages->size()) : Window.rect();
        PageMargins = QMargins(area.left(), area.top(), Window.width() - area.right() - 1,
                               Window.height() - area.bottom() - 1);
        list->setGeometry(area);
        QObject::connect(list, &QListView::clicked, this, [this] { Window.LogListClick(); });
        QObject::connect(list, &QListView::doubleClicked, this,
                         [this](const QModelIndex& index) { Window.LogListDblClick(index.row()); });
    }

    void HideHint() {
        Hint.clear();
        if (List)
            List->setToolTip(QString());
        QToolTip::hideText();
    }
};

void TMain::CreateLogControls() {
    if (Log)
        return;
    Log = new TMainLog(*this);
    HashCalc = &Log->Hash;
    installEventFilter(Log);

    if (Extra1) {
        LogFile1 = Named(Extra1->addAction(LanguageText(kMsgLogFileActive)), "LogFile1");
        LogFile1->setCheckable(true);
        LogFile2 = Named(Extra1->addAction(LanguageText(kMsgLogFileDisplay)), "LogFile2");
        LogFile2->setCheckable(true);
        // The handlers toggle the check themselves, as a direct call does.
        const auto handle = [this](QAction* item, void (TMain::*handler)()) {
            connect(item, &QAction::triggered, Log, [this, item, handler] {
                const QSignalBlocker quiet(item);
                item->setChecked(!item->isChecked());
                (this->*handler)();
            });
        };
        handle(LogFile1, &TMain::LogFile1Click);
        handle(LogFile2, &TMain::LogFile2Click);
    }

    SearchButton = Named(new QToolButton(ToolPanel), "SearchButton");
    SearchButton->setText(QStringLiteral("Search"));
    SearchButton->setToolTip(QStringLiteral("Search"));
    SearchNextButton = Named(new QToolButton(ToolPanel), "SearchNextButton");
    SearchNextButton->setText(QStringLiteral("Next Line"));
    SearchNextButton->setToolTip(QStringLiteral("Next Line"));
    ToolRow->addWidget(SearchButton);
    ToolRow->addWidget(SearchNextButton);
    SearchButton->hide();
    SearchNextButton->hide();
    connect(SearchButton, &QToolButton::clicked, Log, [this] { SearchButtonClick(); });
    connect(SearchNextButton, &QToolButton::clicked, Log, [this] { SearchNextButtonClick(); });

    Timer3 = Named(new QTimer(Log), "Timer3");
    Timer3->setSingleShot(true);
    Timer3->setInterval(kHintDelayMs);
    connect(Timer3, &QTimer::timeout, Log, [this] { Timer3Timer(); });
}

// ---- Logging and the log file -----------------------------------------------------------------

void TMain::LogFile1Click() {
    if (!LogFile1)
        return;
    LogFile1->setChecked(!LogFile1->isChecked());
    const bool on = LogFile1->isChecked();
    if (DllLoaded && DeviceLinkApi().IsBound())
        DeviceLinkApi().DLLSetLogFileState(on ? 1 : 0);
    AppDialogs().Message(DialogKind::Information,
                         LanguageText(on ? kMsgLogFileActivated : kMsgLogFileInactive), Ok);
}

void TMain::WriteLogFile() {
    TLogFileContent content;
    const TDeviceLinkApi& api = DeviceLinkApi();
    const bool bound = api.IsBound();
    if (bound)
        content.LibraryLines = FetchLibraryLogLines(
            [&api](std::int32_t index) { return api.DLLReadLogFileLine(index); });
    content.SerialText = SerLabel->text();
    content.ArticleText = ArtLabel->text();
    content.ZqicText = ZQICValue->text();
    content.OsVersionText = OsVersionText;
    content.PortName = Config.PortName;
    content.LinkOption = Config.LinkOption;
    // The link is still open: the library's counters hold every telegram of it.
    const TOnlineMachine& machine = OnlineMachine();
    content.GoodTelegrams =
        bound ? static_cast<std::uint32_t>(api.DLLGetTelegrams(0)) : machine.GoodTelegrams;
    content.FailedTelegrams =
        bound ? static_cast<std::uint32_t>(api.DLLGetTelegrams(1)) : machine.FailedTelegrams;
    content.ExpertMode = LogExpertMode;
    if (LogExpertMode) {
        BuildSettingsSummary();
        if (Global && Global->CheckListBox1 && Global->CheckListBox1->count() > 0) {
            for (int i = 0; i < Global->CheckListBox1->count(); ++i)
                content.SettingsItems.append(Global->CheckListBox1->item(i)->text());
        } else {
            content.SettingsItems = OptionFlagNames();
        }
        content.TraceLines = TraceList();
    }
    if (!::WriteLogFile(Config.ProgramDir + QLatin1String(kLogFileName), content))
        AppDialogs().Message(DialogKind::Error, QStringLiteral("Unable to create LogFile !!"), Ok);
}

// ---- The log view -------------------------------------------------------------------------------

void TMain::LogFile2Click() {
    TMainLog& log = *Log;
    if (!LogFile2)
        return;
    if (LogFile2->isChecked()) {
        // A fill in progress closes the view itself once it has stopped.
        if (log.Filling) {
            log.CloseRequested = true;
            return;
        }
        if (log.List)
            log.List->hide();
        log.HideHint();
        SearchButton->hide();
        SearchNextButton->hide();
        log.RestoreControls();
        // The online panel is drawn first: drawing it publishes both owner-drawn panels.
        ShowOnlineState(0);
        ShowStatusText(QStringLiteral("LogFile Ready"));
        if (PageControl1)
            PageControl1->show();
        LogFile2->setChecked(false);
        return;
    }

    // 1., 2.
    LogFile2->setChecked(true);
    const QString path = Config.ProgramDir + QLatin1String(kLogFileName);
    std::optional<TLogViewLines> lines = ReadLogViewLines(path);
    if (!lines) {
        LogFile2->setChecked(false);
        AppDialogs().Message(DialogKind::Error, LanguageText(kMsgLogFileNotAvailable), Ok);
        return;
    }
    // 3. The controls go first: nothing the user does while the view fills can reach them.
    log.DisableControls();
    log.CreateList();
    if (PageControl1)
        PageControl1->hide();
    log.Key = TLogSearch();
    if (SearchComand)
        SearchComand->SearchKey = TLogSearch();
    log.HideHint();
    SearchButton->setEnabled(false);
    SearchNextButton->setEnabled(false);
    // 4.
    const QPointer<TMainLog> alive(&log);
    QPointer<TLogListView> list = log.List;
    const qsizetype textLength = [&path] {
        const QFileInfo info(path);
        return info.size();
    }();
    {
        const BusyCursor busy;
        TFillProgress progress(this, static_cast<int>(textLength / kCharactersPerStep));
        // 5.
        // The model holds every line at once; the bar moves on a batch of lines at a time, with
        // the event loop run between the batches, so that the window stays responsive and a
        // close meanwhile is taken. The list gets the model when the bar is through.
        auto* model = new TLogViewModel(std::move(*lines), list);
        log.Model = model;
        list->setEnabled(false);
        list->show();
        list->raise();
        log.Filling = true;
        log.CloseRequested = false;
        const qsizetype count = model->rowCount();
        for (qsizetype shown = std::min(count, kFillBatch); shown < count;
             shown = std::min(count, shown + kFillBatch)) {
            progress.SetPosition(shown);
            QApplication::processEvents();
            if (!alive || !list)
                return;
            if (log.CloseRequested)
                break;
        }
        log.Filling = false;
        list->setModel(model);
        list->setEnabled(true);
    }
    if (log.CloseRequested) {
        log.CloseRequested = false;
        LogFile2Click();
        return;
    }
    // 6.
    SearchButton->setEnabled(true);
    SearchNextButton->setEnabled(true);
    SearchButton->setVisible(LogExpertMode);
    SearchNextButton->setVisible(LogExpertMode);
    if (LogExpertMode)
        list->SetListColor(Qt::yellow);
    ShowOnlineState(0);
    ShowStatusText(QLatin1String(kLogFileName));
}

void TMain::LogListClick() {
    Log->HideHint();
}

void TMain::LogListDblClick(int index) {
    TMainLog& log = *Log;
    if (!log.List || log.Filling)
        return;
    if (index == 0) {
        if (++LogUnlockCount >= kUnlockClicks) {
            log.List->SetListColor(Qt::yellow);
            LogUnlockCount = kUnlockedCount;
            SearchButton->show();
            SearchNextButton->show();
            LogExpertMode = true;
        }
        return;
    }
    // Ten double-clicks on the first line are not yet the expert mode.
    if (LogExpertMode && LogUnlockCount == kUnlockedCount)
        ExplainLogLine(index);
}

void TMain::ExplainLogLine(int index) {
    TMainLog& log = *Log;
    if (!log.Model)
        return;
    const QString hint = ::ExplainLogLine(log.Model->AllLines().Line(index), PrmList);
    if (hint.isEmpty()) {
        log.HideHint();
        return;
    }
    log.Hint = hint;
    log.List->setToolTip(hint);
    Timer3->start();
}

void TMain::Timer3Timer() {
    TMainLog& log = *Log;
    Timer3->stop();
    if (!log.List || log.Hint.isEmpty())
        return;
    // The hint shows at once, one pixel below the pointer, without waiting for the mouse to move.
    QWidget* viewport = log.List->viewport();
    const QPoint at = QCursor::pos() + QPoint(0, 1);
    QToolTip::showText(at, log.Hint, viewport);
    viewport->update();
}

void TMain::SearchButtonClick() {
    TMainLog& log = *Log;
    if (!SearchComand)
        SearchComand = new TSearchComand(this);
    SearchComand->exec();
    log.Key = SearchComand->SearchKey;
    SearchLineIndex = 0;
    SearchNextButtonClick();
}

void TMain::SearchNextButtonClick() {
    TMainLog& log = *Log;
    if (!log.List || !log.Model || log.Filling)
        return;
    log.List->viewport()->update();
    const int found = log.Key.FindNext(log.Model->AllLines(), SearchLineIndex);
    if (found < 0) {
        AppDialogs().Message(DialogKind::Warning,
                             QStringLiteral("No more searching results  found!!"), Ok);
        return;
    }
    SearchLineIndex = found;
    const QModelIndex row = log.Model->index(found);
    log.List->setCurrentIndex(row);
    log.List->scrollTo(row, QAbstractItemView::PositionAtCenter);
}

QAbstractButton* TMain::LogFileReadyButtonOnPanel() {
    if (LogFileReadyButton)
        return LogFileReadyButton;
    LogFileReadyButton = Named(new QToolButton(ToolPanel), "LogFileReadyButton");
    LogFileReadyButton->setText(QStringLiteral("Ready"));
    ToolRow->insertWidget(0, LogFileReadyButton);
    return LogFileReadyButton;
}

void TMain::ShowStatusText(const QString& text) {
    if (StatusPanels[1])
        StatusPanels[1]->setText(text);
}
