#include "app/dialogs/TypeFileViewer.h"

#include "app/dialogs/Global.h"
#include "app/model/LanguageTable.h"
#include "app/model/TypeFileReader.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/StartSwitches.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
#include <initializer_list>

namespace {

constexpr int kMsgFileNotSaved = 19;
constexpr int kMsgFileNotLoaded = 108;
constexpr int kMsgDeviceFileInvalid = 128;

} // namespace

QStringList TypeFileLines(const QByteArray& bytes) {
    const QString text = DecodeCp1252(bytes);
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            lines.append(line);
            line.clear();
        } else {
            line.append(c == QLatin1Char('\t') ? QLatin1Char(' ') : c);
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

QByteArray TypeFileBytes(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += EncodeCp1252(line);
        bytes += "\r\n";
    }
    return bytes;
}

TTypeFileViewer::TTypeFileViewer(TMain& window) : QObject(&window), Window(window) {
    setObjectName(QStringLiteral("TypeFileViewer"));
}

bool TTypeFileViewer::EditAllowed() const {
    return Window.TypeFileEditMode && !(Window.HashDevice && !Window.HashProgrammingAllowed);
}

QString TTypeFileViewer::ChooseFile() {
    const QString loaded = TypeFileSettings.TypeFileName;
    if (Window.TypeFileLoaded && !loaded.isEmpty() && QFileInfo(loaded).isFile())
        return loaded;
    const QString chosen =
        AppDialogs().OpenFileName({}, Config.LocalDevicePath, QStringLiteral("*.ZQ"));
    if (chosen.isEmpty()) {
        AppDialogs().Message(DialogKind::Error, LanguageText(kMsgFileNotLoaded), Ok);
        return {};
    }
    if (QFileInfo(chosen).suffix().toLower() != QLatin1String("zq")) {
        AppDialogs().Message(DialogKind::Error, LanguageText(kMsgDeviceFileInvalid), Ok);
        return {};
    }
    return chosen;
}

void TTypeFileViewer::Run(bool fromDialog) {
    // 1.
    if (!(StartPrmFlags & kSwitchHex) || Loop)
        return;
    // 2.
    const QString path = ChooseFile();
    if (path.isEmpty())
        return;
    // 3.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        AppDialogs().Message(DialogKind::Error, LanguageText(kMsgFileNotSaved), Ok);
        return;
    }
    // 4.
    const QStringList lines = TypeFileLines(file.readAll());
    file.close();
    FileName = path;
    QTabWidget* pages = Window.PageControl1;
    delete List;
    List = new QListWidget(pages ? pages->parentWidget() : &Window);
    List->setObjectName(QStringLiteral("ListZQFile"));
    List->setStyleSheet(QStringLiteral("QListWidget { background: palette(button); }"));
    List->addItems(lines);
    if (pages) {
        // The list takes the pages' place: in their layout, as the window's central widget, or
        // at their position.
        if (auto* column = qobject_cast<QBoxLayout*>(pages->parentWidget()->layout())) {
            column->insertWidget(column->indexOf(pages), List, 1);
        } else if (Window.centralWidget() == pages) {
            Window.takeCentralWidget();
            pages->setParent(&Window);
            Window.setCentralWidget(List);
            TookCentralWidget = true;
        } else {
            List->setGeometry(pages->geometry());
        }
        pages->hide();
    }
    List->show();
    connect(List, &QListWidget::itemDoubleClicked, this, [this] { EditTypeFileLine(); });
    // 5.
    Window.SaveAndDisableControls();
    if (QLabel* panel = Window.StatusPanels[0])
        panel->setText(panel->fontMetrics().elidedText(path, Qt::ElideMiddle,
                                                       panel->contentsRect().width() - 4));
    // The online panel tells the link as it is: the viewer runs only offline.
    Window.ShowOnlineState(Window.OnlineActive ? 1 : 0);
    ReadyButton = Window.LogFileReadyButtonOnPanel();
    ReadyButton->setProperty("Tag", fromDialog ? 0 : 1);
    ReadyButton->setEnabled(true);
    ReadyButton->show();
    const QMetaObject::Connection ready =
        connect(ReadyButton, &QAbstractButton::clicked, this, &TTypeFileViewer::Finish);
    // The settings dialog is hidden while it runs modally: QDialog's own hide would end its run,
    // the window's hide only takes it off the screen and out of the modal windows.
    const bool dialogShown = fromDialog && Global && Global->isVisible();
    if (dialogShown)
        Global->QWidget::setVisible(false);
    // The settings dialog runs with the main window hidden; returning to it hides the window again.
    const bool windowWasHidden = Window.isHidden();
    // 6. The window stays the user's only way until the viewing ends.
    Window.show();
    QEventLoop loop;
    Loop = &loop;
    loop.exec();
    Loop = nullptr;
    disconnect(ready);
    // 7.
    for (QWidget* button :
         std::initializer_list<QWidget*>{Window.LogFileReadyButton, Window.SaveZQFileButton,
                                         Window.SearchButton, Window.SearchNextButton})
        if (button)
            button->hide();
    if (List)
        List->hide();
    if (TookCentralWidget && pages) {
        // The list stays the window's until the next viewing; the pages are central again.
        List = static_cast<QListWidget*>(Window.takeCentralWidget());
        List->setParent(&Window);
        List->hide();
        Window.setCentralWidget(pages);
        TookCentralWidget = false;
    }
    Window.RestoreControls();
    if (Window.StatusPanels[0])
        Window.StatusPanels[0]->setText(QStringLiteral("ZQ-File Ready"));
    Window.ShowOnlineState(Window.OnlineActive ? 1 : 0);
    if (pages)
        pages->show();
    if (dialogShown) {
        if (windowWasHidden)
            Window.hide();
        Global->QWidget::setVisible(true);
    } else {
        Window.show();
    }
}

void TTypeFileViewer::Finish() {
    if (Loop)
        Loop->quit();
    // Ended from now on, though the loop returns only when control gets back to it.
    Loop = nullptr;
}

void TTypeFileViewer::EditTypeFileLine() {
    if (!EditAllowed() || !List)
        return;
    QListWidgetItem* item = List->currentItem();
    if (!item)
        return;
    const QString line = item->text();
    const auto answer = AppDialogs().InputText(QStringLiteral("Edit ZQ-File"), line, line);
    if (answer && answer->isEmpty())
        return;
    item->setText(answer ? *answer : line);
    if (Window.SaveZQFileButton)
        Window.SaveZQFileButton->show();
}

bool TTypeFileViewer::SaveTypeFileEdit() {
    if (!EditAllowed() || !List || FileName.isEmpty())
        return false;
    QStringList lines;
    for (int row = 0; row < List->count(); ++row)
        lines.append(List->item(row)->text());
    // A read-only file stays as it is: replacing it whole would pass over its protection.
    const QFileInfo target(FileName);
    const bool readOnly = target.exists() && (!(target.permissions() & QFile::WriteOwner) ||
                                              !(target.permissions() & QFile::WriteUser));
    if (readOnly || !WriteFileAtomically(FileName, TypeFileBytes(lines))) {
        AppDialogs().Message(DialogKind::Error, LanguageText(kMsgFileNotSaved), Ok);
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Window.RefreshDeviceList(true);
    QApplication::restoreOverrideCursor();
    Finish();
    return true;
}
