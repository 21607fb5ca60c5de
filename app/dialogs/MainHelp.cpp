// The main window's help and about commands, the manuals and outside programs, the row help
// buttons, the hint colours and the type-file viewer's entries.
#include "app/dialogs/DesktopLauncher.h"
#include "app/dialogs/Help.h"
#include "app/dialogs/ProgInfo.h"
#include "app/dialogs/TypeFileViewer.h"
#include "app/model/ImageList.h"
#include "app/model/LanguageTable.h"
#include "app/model/TypeFileReader.h"
#include "app/program/Brands.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/Named.h"
#include "app/program/Trace.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

namespace {

const QString kHelpButtonPrefix = QStringLiteral("HelpInfo");
// "Help-file cannot open !"
constexpr int kMsgHelpFileCannotOpen = 4;
// Pictures of the window's image list that the rows' buttons show.
constexpr int kImageSendButton = 33;
constexpr int kImageHelpButton = 34;
constexpr int kImageInvertButton = 36;

// The rows' button pictures where no image list was registered: pictures of the platform's style
// that say the same, so that no help, send or invert button of a row is blank (a help button is
// flat and has no caption: without a picture it could not be seen at all).
QIcon RowButtonPicture(int index) {
    switch (index) {
    case kImageSendButton:
        return QApplication::style()->standardIcon(QStyle::SP_ArrowRight);
    case kImageHelpButton:
        return QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion);
    case kImageInvertButton:
        return QApplication::style()->standardIcon(QStyle::SP_BrowserReload);
    default:
        return {};
    }
}
// Windows error codes of a failed shell open.
constexpr int kErrorFileNotFound = 2;
constexpr int kErrorGeneralFailure = 31;

// The application's hint handler: help buttons and the log list show their hints longer and in
// aqua, the device name's and the serial number's in yellow; every other hint as the style has it.
class THintFilter : public QObject {
public:
    explicit THintFilter(QObject* parent) : QObject(parent), DefaultPalette(QToolTip::palette()) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        // A row's help button has nothing to do but tell its help: a click shows it at once.
        if (event->type() == QEvent::MouseButtonRelease &&
            widget->objectName().startsWith(kHelpButtonPrefix) && !widget->toolTip().isEmpty()) {
            // After the release has passed: a click hides the hints that are up.
            QTimer::singleShot(0, widget, [this, widget] {
                ShowHint(widget, widget->mapToGlobal(widget->rect().center()));
            });
            return false;
        }
        if (event->type() != QEvent::ToolTip)
            return false;
        return ShowHint(widget, static_cast<QHelpEvent*>(event)->globalPos());
    }

    bool ShowHint(QWidget* widget, const QPoint& at) {
        const THintStyle style = HintStyleFor(widget->objectName());
        if (!style.Special || widget->toolTip().isEmpty()) {
            QToolTip::setPalette(DefaultPalette);
            return false;
        }
        QPalette palette = DefaultPalette;
        palette.setColor(QPalette::ToolTipBase, style.Colour);
        palette.setColor(QPalette::ToolTipText, Qt::black);
        QToolTip::setPalette(palette);
        QToolTip::showText(at, widget->toolTip(), widget, {}, style.HideTimeoutMs);
        return true;
    }

private:
    QPalette DefaultPalette;
};

} // namespace

void TMain::CreateHelpControls() {
    if (Hilfe1) {
        Betriebsanleitung1 =
            Named(new QAction(QStringLiteral("&Betriebsanleitung"), Hilfe1), "Betriebsanleitung1");
        Steckerbelegung1 =
            Named(new QAction(QStringLiteral("&Steckerbelegung"), Hilfe1), "Steckerbelegung1");
        Hilfe1->insertActions(ProgrammVersion1, {Betriebsanleitung1, Steckerbelegung1});
        // Shown once a type file names the manual or the pin assignment.
        Betriebsanleitung1->setVisible(false);
        Steckerbelegung1->setVisible(false);
        About1 = Named(Hilfe1->addAction(QStringLiteral("Program-Info")), "About1");
        connect(Betriebsanleitung1, &QAction::triggered, this,
                [this] { Betriebsanleitung1Click(); });
        connect(Steckerbelegung1, &QAction::triggered, this, [this] { Steckerbelegung1Click(); });
        connect(About1, &QAction::triggered, this, [this] { About1Click(); });
    }
    if (OnlineHilfe1)
        connect(OnlineHilfe1, &QAction::triggered, this, [this] { OnlineHilfe1Click(); });
    if (Hilfedatei1)
        connect(Hilfedatei1, &QAction::triggered, this, [this] { Hilfedatei1Click(); });
    if (HelpButton)
        connect(HelpButton, &QToolButton::clicked, this, [this] { Hilfedatei1Click(); });
    // The popup's items are offered only where they act: a dated type file, the library bound,
    // offline, and for editing no hash device that may not be programmed.
    if (PopupMenu1)
        connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
            if (ShowZQFile1)
                ShowZQFile1->setEnabled(TypeFileViewerAvailable());
            if (EditZQFile1)
                EditZQFile1->setEnabled(TypeFileViewerAvailable() &&
                                        !(HashDevice && !HashProgrammingAllowed));
        });
    if (ShowZQFile1)
        connect(ShowZQFile1, &QAction::triggered, this, [this] { ShowZQFile1Click(); });
    if (EditZQFile1)
        connect(EditZQFile1, &QAction::triggered, this, [this] { EditZQFile1Click(); });

    InfoButton = Named(new QToolButton(ToolPanel), "InfoButton");
    InfoButton->setText(QStringLiteral("i"));
    InfoButton->setCheckable(true);
    InfoButton->setToolTip(QStringLiteral("zusätzliche Hilfe aktivieren"));
    InfoButton->hide();
    connect(InfoButton, &QToolButton::clicked, this, [this] { InfoButtonClick(); });
    SaveZQFileButton = Named(new QToolButton(ToolPanel), "SaveZQFileButton");
    SaveZQFileButton->setText(QStringLiteral("Save ZQ-File"));
    SaveZQFileButton->hide();
    connect(SaveZQFileButton, &QToolButton::clicked, this, [this] { SaveZQFileButtonClick(); });
    ToolRow->insertWidget(ToolRow->indexOf(HelpButton) + 1, InfoButton);
    ToolRow->insertWidget(ToolRow->indexOf(InfoButton) + 1, SaveZQFileButton);

    if (ImageListIcon(kImageHelpButton).isNull())
        SetImageListProvider(RowButtonPicture);
    qApp->installEventFilter(new THintFilter(this));
    TypeFileViewer = new TTypeFileViewer(*this);
}

void TMain::About1Click() {
    if (ProgInfo)
        ProgInfo->exec();
}

void TMain::OnlineHilfe1Click() {
    if (Help1) {
        Help1->ShowOnlineHelp();
        return;
    }
    THelp1 help;
    help.ShowOnlineHelp();
}

void TMain::Hilfedatei1Click() {
    TraceStep(QStringLiteral("Press Help-Button"));
    // A brand without a manual in this language says so rather than doing nothing, and names
    // the web address where its help is.
    const QString manual = BrandManualName(BrandIndex, Config.LanguageCode);
    if (manual.isEmpty())
        AppDialogs().Message(
            DialogKind::Error,
            LanguageText(kMsgHelpFileCannotOpen) + QLatin1Char('\n') + BrandHelpAddress(), Ok);
    else
        OpenManual(manual);
}

void TMain::Betriebsanleitung1Click() {
    OpenManual(TypeFileSettings.DeviceManualFile);
}

void TMain::Steckerbelegung1Click() {
    OpenManual(TypeFileSettings.PinAssignmentFile);
}

void TMain::OpenManual(const QString& fileName) {
    // A manual that is missing, or that the desktop has no viewer for, is reported.
    const QString path = ManualPath(Config.ProgramDir, fileName);
    if (path.isEmpty() || !AppLauncher().OpenUrl(QUrl::fromLocalFile(path)))
        AppDialogs().Message(DialogKind::Error,
                             LanguageText(kMsgHelpFileCannotOpen) + QLatin1Char('\n') + fileName,
                             Ok);
}

bool TMain::ShellOpen(const QString& path) {
    QUrl url;
    if (path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        url = QUrl(path);
    } else if (QFileInfo::exists(path)) {
        url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    } else {
        ShellResultText = LaunchErrorText(kErrorFileNotFound);
        return false;
    }
    if (!AppLauncher().OpenUrl(url)) {
        ShellResultText = LaunchErrorText(kErrorGeneralFailure);
        return false;
    }
    ShellResultText = QStringLiteral("No Error");
    return true;
}

void TMain::StartProgramTool() {
    const QString program = TypeFileSettings.DataBaseName;
    if (program.isEmpty())
        return;
    // The tool runs in its own folder; this program's current folder stays the program folder.
    const QFileInfo info(QDir(Config.ProgramDir).absoluteFilePath(program));
    if (!info.absoluteDir().exists())
        return;
    const QStringList arguments = QProcess::splitCommand(TypeFileSettings.DataBaseOption);
    if (!AppLauncher().StartProgram(info.absoluteFilePath(), arguments, info.absolutePath()))
        AppDialogs().Message(
            DialogKind::Warning,
            QStringLiteral("Program-Tool not exists !!\nPlease store Data manual !!"), Ok);
}

void TMain::StartBdeSetup() {
    AppLauncher().StartProgram(Config.ProgramDir + QStringLiteral("BDE.exe"), {},
                               Config.ProgramDir);
}

void TMain::InfoButtonClick() {
    TraceStep(QStringLiteral("Press Permanent Help-Button"));
    ShowHelpInfoButtons(InfoButton && InfoButton->isChecked());
}

QList<QWidget*> TMain::HelpInfoButtons() const {
    QTabWidget* pages = PageControl1;
    QList<QWidget*> buttons;
    if (!pages)
        return buttons;
    for (int page = 0; page < pages->count(); ++page) {
        QWidget* sheet = pages->widget(page);
        if (!sheet)
            continue;
        for (QWidget* control : sheet->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QString name = control->objectName();
            if (!name.startsWith(kHelpButtonPrefix))
                continue;
            bool numbered = false;
            const int number = name.mid(kHelpButtonPrefix.size()).toInt(&numbered);
            if (numbered && number >= 0 && number < TypeFileSettings.HelpButtonCount)
                buttons.append(control);
        }
    }
    return buttons;
}

void TMain::ShowHelpInfoButtons(bool show) {
    for (QWidget* button : HelpInfoButtons())
        button->setVisible(show && button->isEnabled());
}

bool TMain::TypeFileViewerAvailable() const {
    return !DevFileDate->isHidden() && OnlineButton && OnlineButton->isEnabled() &&
           !OnlineButton->isChecked();
}

void TMain::ShowZQFile1Click() {
    if (!TypeFileViewerAvailable())
        return;
    hide();
    TypeFileEditMode = false;
    SaveZQFileButton->hide();
    TypeFileViewer->Run(false);
}

void TMain::EditZQFile1Click() {
    if (HashDevice && !HashProgrammingAllowed)
        return;
    if (!TypeFileViewerAvailable())
        return;
    hide();
    TypeFileEditMode = true;
    SaveZQFileButton->hide();
    TypeFileViewer->Run(false);
}

void TMain::SaveZQFileButtonClick() {
    TypeFileViewer->SaveTypeFileEdit();
}

void TMain::ShowTypeFileViewer() {
    TypeFileViewer->Run(true);
}
