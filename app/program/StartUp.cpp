#include "app/program/StartUp.h"

#include "app/dialogs/DirForm.h"
#include "app/dialogs/Global.h"
#include "app/dialogs/Help.h"
#include "app/dialogs/OptionsFrm.h"
#include "app/dialogs/ProgInfo.h"
#include "app/model/LanguageTable.h"
#include "app/online/MainLibraryHost.h"
#include "app/online/ParaChangeForm.h"
#include "app/program/Configuration.h"
#include "app/program/IDSelect.h"
#include "app/program/LoadDLL.h"
#include "app/program/Main.h"
#include "app/program/NewDLLForm.h"
#include "app/program/Trace.h"
#include "app/tools/BarCodeForm.h"
#include "app/tools/DiagMemoForm.h"
#include "app/tools/FirmUpdForm.h"
#include "app/tools/RemoteFirmwareWindow.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QPrinter>
#include <QPrinterInfo>

#include <exception>

bool PrinterAvailable = false;

namespace {

// Message 164: no printer.
constexpr int kNoPrinterMessage = 164;

} // namespace

const QStringList& InstanceLocks::MutexNames() {
    // Brand rows 1, 0, 2, 5 and 4; row 3 never had a mutex of its own.
    static const QStringList names = {
        QStringLiteral("Ferrolab Tool.exe"),
        QStringLiteral("Quantrel.exe"),
        QStringLiteral("Spindo.exe"),
        QStringLiteral("Prontel.exe"),
        QStringLiteral("TramvikConfigurationTool.exe"),
    };
    return names;
}

InstanceLocks::InstanceLocks(const QString& folder) {
    for (const QString& name : MutexNames()) {
        Mutexes.push_back(std::make_unique<NamedMutex>(name, folder));
        if (!Mutexes.back()->TryAcquire())
            Busy = true;
    }
}

bool CheckSingleInstance(const QString& folder) {
    // Held until the process ends; the kernel releases the locks then.
    static InstanceLocks* locks = new InstanceLocks(folder);
    if (!locks->AnotherInstanceRunning())
        return true;
    return AppDialogs().Message(DialogKind::Warning, QString::fromLatin1(kStillRunningQuestion),
                                Yes | No) == Yes;
}

bool SystemPrinterUsable() {
    if (!QPrinterInfo::defaultPrinter().isNull())
        return true;
    QPrinter pdf;
    pdf.setOutputFormat(QPrinter::PdfFormat);
    return pdf.isValid();
}

void PrinterSearch(bool printerAutoSearch, const std::function<bool()>& printerUsable) {
    PrinterAvailable = false;
    if (!printerAutoSearch)
        return;
    if (!printerUsable()) {
        AppDialogs().Message(DialogKind::Warning, LanguageText(kNoPrinterMessage), Ok);
        return;
    }
    PrinterAvailable = true;
}

void CreateForms() {
    // The order of creation: TMain (whose creation makes the graph options and progress forms),
    // then the dialogs of the program in this order, each assigned to its global instance:
    // TGlobal, TOptionsFrm, TParaChangeForm, TLoadDLL, TProgInfo, TFirmUpdForm, TRemoteForm,
    // THelp1, TDirForm, TIDSelect, TDiagMemoForm, TBarCodeForm, TNewDLLForm.
    Main = new TMain();
    MainLibraryHost = new TMainLibraryHost(*Main);
    // The main window's OnCreate: online controls, its timer, and the library-loading form, which
    // binds the library before any further form is created.
    Main->FormCreate();
    Global = new TGlobal();
    OptionsForm(*Main);
    ParaChangeForm = new TParaChangeForm(Main);
    LoadDLL = new TLoadDLL(*MainLibraryHost);
    ProgInfo = new TProgInfo();
    FirmUpdForm = new TFirmUpdForm();
    SetRemoteFirmwareWindow(&ProgramFirmwareWindow());
    Main->CreateRemoteForm();
    Help1 = new THelp1();
    DirForm = new TDirForm();
    IDSelect = new TIDSelect();
    DiagMemoForm = new TDiagMemoForm(Main);
    BarCodeForm = new TBarCodeForm(Main);
    NewDLLForm = new TNewDLLForm(*LoadDLL);
    Global->ShowDirectories = [] { DirForm->exec(); };
    Global->ShowTypeFileViewer = [] { Main->ShowTypeFileViewer(); };
}

namespace {

template <class T> void Free(T*& form) {
    delete form;
    form = nullptr;
}

} // namespace

void FreeForms() {
    Free(BarCodeForm);
    Free(DiagMemoForm);
    Free(DirForm);
    Free(Help1);
    Free(FirmUpdForm);
    Free(ProgInfo);
    Free(NewDLLForm);
    Free(IDSelect);
    Free(LoadDLL);
    Free(Global);
    Free(Main);
    Free(MainLibraryHost);
}

int WinMain() {
    if (!CheckSingleInstance())
        return 0;
    try {
        TraceStep(QStringLiteral("Startup Application"));
        QApplication::setQuitOnLastWindowClosed(true);
        TraceStep(QStringLiteral("Startup Create Forms"));
        CreateForms();
        TraceStep(QStringLiteral("Startup Printer Search"));
        PrinterSearch(Config.PrinterAutoSearch);
        if (PrinterAvailable)
            Main->CreateReportForms();
        TraceStep(QStringLiteral("Application Run"));
        Main->show();
        // Without a window manager (a kiosk display) nothing activates the window, and the first
        // activation loads the start file and starts the remote server.
        Main->activateWindow();
        QApplication::exec();
    } catch (const std::exception& error) {
        AppDialogs().Message(DialogKind::Error, QString::fromLocal8Bit(error.what()), Ok);
    }
    FreeForms();
    return 0;
}
