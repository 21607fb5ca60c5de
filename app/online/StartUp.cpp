#include "app/online/StartUp.h"

#include "app/model/LanguageTable.h"
#include "app/online/Configuration.h"
#include "app/online/Global.h"
#include "app/online/IDSelect.h"
#include "app/online/LoadDLL.h"
#include "app/online/Main.h"
#include "app/online/MainLibraryHost.h"
#include "app/online/NewDLLForm.h"
#include "app/online/Trace.h"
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
    // The two report forms of the parameter and graph print join here once they exist.
}

void CreateForms() {
    // The order of creation; forms not built yet join it in their place:
    // TMain, TGlobal, TOptionsFrm, TParaChangeForm, TLoadDLL, TProgInfo, TGraficOption,
    // TGrafProgFrm, TFirmUpdForm, THexEditForm, THexEditorForm, TRemoteForm, THelp1, TDirForm,
    // TDirDlg, TSearchComand, TGrafSelectFrm, TIDSelect, TDiagMemoForm, TBarCodeForm,
    // TDataStructForm, TNewDLLForm, TLogInForm.
    Main = new TMain();
    MainLibraryHost = new TMainLibraryHost(*Main);
    // The main window's OnCreate: online controls, its timer, and the library-loading form.
    Main->FormCreate();
    Global = new TGlobal();
    LoadDLL = new TLoadDLL(*MainLibraryHost);
    IDSelect = new TIDSelect();
    NewDLLForm = new TNewDLLForm(*LoadDLL);
}

namespace {

template <class T> void Free(T*& form) {
    delete form;
    form = nullptr;
}

} // namespace

void FreeForms() {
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
        TraceStep(QStringLiteral("Application Run"));
        Main->show();
        QApplication::exec();
    } catch (const std::exception& error) {
        AppDialogs().Message(DialogKind::Error, QString::fromLocal8Bit(error.what()), Ok);
    }
    FreeForms();
    return 0;
}
