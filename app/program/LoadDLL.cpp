#include "app/program/LoadDLL.h"

#include "app/model/LanguageTable.h"
#include "app/online/DeviceLinkApi.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"

#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>

TLoadDLL* LoadDLL = nullptr;

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, bool bold) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

int LanguageFlagIndex(const QString& code) {
    static const QStringList kCodes = {"GER", "ENG", "ITA", "FRA", "ESP", "SWE", "SUO"};
    return static_cast<int>(kCodes.indexOf(code));
}

QPixmap ImageAt(const QList<QPixmap>& images, int index) {
    return index >= 0 && index < images.size() ? images.at(index) : QPixmap();
}

} // namespace

TLoadDLL::TLoadDLL(LoadDLLHost& host, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), HostWindow(host) {
    setObjectName(QStringLiteral("LoadDLL"));
    setWindowTitle(QStringLiteral("Info"));
    setModal(true);

    DLL_Label = MakeLabel(this, "DLL_Label", {}, true);
    Label1 = MakeLabel(this, "Label1", {}, false);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("COM-Port :"), false);
    ComPortLabel = MakeLabel(this, "ComPortLabel", {}, true);
    Image1 = MakeLabel(this, "Image1", {}, false);
    Image2 = MakeLabel(this, "Image2", {}, false);
    Label3 = MakeLabel(this, "Label3", QStringLiteral("Option"), false);
    DLLOptionLabel = MakeLabel(this, "DLLOptionLabel", {}, true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(Image1, 0, 0, 1, 2);
    layout->addWidget(Image2, 0, 2);
    layout->addWidget(Label1, 1, 0);
    layout->addWidget(DLL_Label, 1, 1, 1, 2);
    layout->addWidget(Label2, 2, 0);
    layout->addWidget(ComPortLabel, 2, 1, 1, 2);
    layout->addWidget(Label3, 3, 0);
    layout->addWidget(DLLOptionLabel, 3, 1, 1, 2);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(kDefaultLoadDelayMs);
    connect(Timer1, &QTimer::timeout, this, &TLoadDLL::Timer1Timer);

    FormCreate();
}

TLoadDLL::~TLoadDLL() {
    // The main window is being destroyed: only the library is freed, the window is not asked.
    if (HoldsLibrary)
        DeviceLinkApi().Unload();
}

void TLoadDLL::FormCreate() {
    HostWindow.TraceStep(QStringLiteral("Create LoadDLLForm"));
    if (const QScreen* screen = this->screen())
        ScaleForDpi(qRound(screen->logicalDotsPerInch()));
}

void TLoadDLL::ScaleForDpi(int dpi) {
    if (dpi <= 96)
        return;
    const double factor = 96.0 / dpi;
    QFont scaled = font();
    if (scaled.pointSizeF() > 0)
        scaled.setPointSizeF(scaled.pointSizeF() * factor);
    setFont(scaled);
    const QSize size = sizeHint();
    resize(qRound(size.width() * factor), qRound(size.height() * factor));
    update();
}

void TLoadDLL::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TLoadDLL::FormActivate() {
    const TLoadDLLSettings settings = HostWindow.LoadDLLSettings();
    if (settings.BrandIndex == 5) {
        DLL_Label->hide();
        Label1->hide();
    }
    HostWindow.TraceStep(QStringLiteral("Show LoadDLL-Form"));
    DLLOptionLabel->setText(settings.LinkOption);
    if (settings.LinkOption == QLatin1String("ZQ TCP/IP")) {
        ComPortLabel->show();
        Label2->show();
        ComPortLabel->setFixedWidth(120);
        ComPortLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        Label2->setText(QStringLiteral("TCP/IP-Address :"));
    } else if (settings.LinkOption == QLatin1String("USB-HID")) {
        ComPortLabel->hide();
        Label2->hide();
    } else {
        ComPortLabel->show();
        Label2->show();
        ComPortLabel->setFixedWidth(80);
        ComPortLabel->setAlignment(Qt::AlignCenter);
        Label2->setText(QStringLiteral("COM-Port :"));
    }
    Image1->setPixmap(ImageAt(ImageList2, settings.BrandIndex));
    Label1->setText(LanguageText(91));
    DLL_Label->setText(settings.DllName);
    ComPortLabel->setText(settings.PortName);
    Image2->setPixmap(ImageAt(ImageList1, LanguageFlagIndex(settings.LanguageCode)));
    setWindowTitle(settings.BrandTitle + QStringLiteral("  (") + settings.ProgVersion +
                   QStringLiteral(")"));
}

void TLoadDLL::ShowAndLoad() {
    Timer1->start();
    exec();
}

void TLoadDLL::SetLoadDelay(int milliseconds) {
    Timer1->setInterval(milliseconds);
}

void TLoadDLL::Timer1Timer() {
    Timer1->stop();
    LoadAPI(HostWindow.LoadDLLSettings().DllName);
    accept();
}

bool TLoadDLL::LoadAPI(const QString& name) {
    HostWindow.TraceStep(QStringLiteral("Startup LoadAPI"));
    TDeviceLinkApi& api = DeviceLinkApi();
    // A running link executes the library's code: it is never swapped beneath it.
    if (HostWindow.IsOnline() && api.IsBound())
        return false;

    const TLoadDLLSettings settings = HostWindow.LoadDLLSettings();
    // The name is a file name in the program's own "DLLs" folder, taken as it is: a separator in
    // it (from the configuration) would reach elsewhere, so such a name is not found.
    const QString path =
        JoinPath(settings.ProgramDir, QStringLiteral("DLLs")) + QLatin1Char('/') + name + ".so";
    const bool keepsPrevious = api.IsBound();
    TBindResult result;
    if (name.contains(QLatin1Char('/'))) {
        result.ErrorCode = 126;
        result.LoaderError = QStringLiteral("library name with a folder: ") + name;
    } else {
        result = api.Load(path, name);
    }
    LoadLibraryError = result.ErrorCode;

    if (!result.Ok()) {
        QString message;
        if (!result.Loaded()) {
            HostWindow.TraceStep(result.LoaderError);
            message = LanguageText(50) + name + LanguageText(51);
        } else {
            message = LanguageText(52);
        }
        if (keepsPrevious) {
            // The library bound before still serves: the online functions stay as they are, and
            // the message's second line ("online functions are disabled") would not be true.
            message = message.section(QLatin1Char('\n'), 0, 0);
        } else {
            DisableOnlineFunctions();
        }
        AppDialogs().Message(DialogKind::Error, message, Ok);
        return false;
    }

    HoldsLibrary = true;
    EnableOnlineFunctions();
    HostWindow.TraceStep(QStringLiteral("Ready LoadAPI"));
    return true;
}

void TLoadDLL::UnloadAPI() {
    DeviceLinkApi().Unload();
    DllLoaded = false;
    HoldsLibrary = false;
}

void TLoadDLL::EnableOnlineFunctions() {
    if (!DeviceLinkApi().IsBound())
        return;
    HostWindow.EnableOnlineFunctions();
    DllLoaded = true;
}

void TLoadDLL::DisableOnlineFunctions() {
    HostWindow.DisableOnlineFunctions();
    DllLoaded = false;
}
