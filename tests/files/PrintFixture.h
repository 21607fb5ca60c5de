// A main window with a small cam device loaded, for the print tests: two plain pages that both
// carry a parameter named "Offset", and a cam page with two tracks of two cams.
#pragma once

#include "app/files/ReportFile.h"
#include "app/model/CamTable.h"
#include "app/model/LanguageTable.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/StartUp.h"
#include "platform/Dialogs.h"
#include "tests/common/ProgramFolders.h"
#include "tests/common/StartupTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace printfixture {

inline const QString kPrintDevice = QStringLiteral("QPR 12 Print Test");

inline constexpr char kPrintDeviceFile[] = R"([Encoder]
Name=QPR 12 Print Test
Bitmap=

[FileInfo]
Date=14.03.2025

[PrmTextENG]
1=Output
1.0=Offset,mm
1.1=Direction
1.1.0=Clockwise
1.1.1=Counter-clockwise
1.2=Resolution,Steps/rev
2=Input
2.0=Offset,Steps
2.1=Filter time,ms
3=Cams,N
3.0=Cam
3.0.0=1
3.0.1=2
3.1=Track
3.1.0=1
3.1.1=2
3.2=Position,Steps
3.3=Cam start,Steps
3.4=Cam end,Steps

[Group1]
Parameter=3

[1.0]
PrmNo=0x1000
AccessType=rw
Min=-1000
Max=1000
Default=25
Type=SHORT

[1.1]
PrmNo=0x1001
AccessType=rw
Min=0
Max=1
Default=1
Select=2
Type=BYTE
[1.1.0]
Value=0
[1.1.1]
Value=1

[1.2]
PrmNo=0x1002
AccessType=rw
Min=1
Max=65535
Default=4096
Type=WORD

[Group2]
Parameter=2

[2.0]
PrmNo=0x2000
AccessType=rw
Min=-100
Max=100
Default=-7
Type=SHORT

[2.1]
PrmNo=0x2001
AccessType=rw
Min=0
Max=1000
Default=12
Type=WORD

[Group3]
Parameter=5

[3.0]
PrmNo=0x6003
AccessType=rw
Min=0
Max=1
Default=0
Select=2
Type=BYTE
[3.0.0]
Value=0
[3.0.1]
Value=1

[3.1]
PrmNo=0x6004
AccessType=rw
Min=0
Max=1
Default=0
Select=2
Type=BYTE
[3.1.0]
Value=0
[3.1.1]
Value=1

[3.2]
PrmNo=0x6000
AccessType=cr,100
Min=0
Max=8191
Default=0
Type=LONG

[3.3]
PrmNo=0x6001
AccessType=rw
Min=0
Max=8191
Default=0
Type=LONG

[3.4]
PrmNo=0x6002
AccessType=rw
Min=0
Max=8191
Default=0
Type=LONG
)";

// Records what would have been previewed.
class RecordingPreview : public TReportPreview {
public:
    RecordingPreview() { SetReportPreview(this); }
    ~RecordingPreview() override { SetReportPreview(nullptr); }
    void Show(const TPreparedReport& report) override { Shown.append(report); }
    QList<TPreparedReport> Shown;
};

class PrintWindowTest : public ::testing::Test {
protected:
    PrintWindowTest() : SavedConfigHome(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(ConfigHome.path()));
    }
    ~PrintWindowTest() override {
        Window.reset();
        for (TCamRow& row : CamTable)
            row = TCamRow();
        PrinterAvailable = false;
        qputenv("XDG_CONFIG_HOME", SavedConfigHome);
    }

    void SetUp() override {
        ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
        QDir(Dir.Path()).mkpath("Server");
        QDir(Dir.Path()).mkpath("Data");
        Dir.Write("Server/PrintTest.ZQ", kPrintDeviceFile);
        Window = std::make_unique<TMain>();
        SetLanguage(QStringLiteral("ENG"));
        Config.LanguageCode = QStringLiteral("ENG");
        UseProgramFolders(Dir);
        Window->FormCreate();
        Window->RefreshDeviceList(true);
        // The printer search comes after the window's creation at start-up.
        PrintEnabledBeforeSearch =
            Window->PrintButton->isEnabled() || Window->Drucken1->isEnabled();
        PrinterAvailable = true;
        Window->CreateReportForms();
        Dialogs.History.clear();
    }

    void LoadDevice() {
        const int index = Window->ComboBox1->findText(kPrintDevice);
        ASSERT_GE(index, 0);
        Window->ComboBox1->setCurrentIndex(index);
        ASSERT_TRUE(Window->TypeFileLoaded);
        Dialogs.History.clear();
    }

    // The load laid out two tracks of two cams; the cams get their ends.
    static void FillCams() {
        const std::int32_t ends[][2] = {{100, 200}, {300, 450}, {1000, 1200}, {1300, 1400}};
        for (std::size_t i = 0; i < std::size(ends); ++i) {
            CamTable[i].Start = ends[i][0];
            CamTable[i].End = ends[i][1];
        }
    }

    QTemporaryDir ConfigHome;
    QByteArray SavedConfigHome;
    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    RecordingPreview Preview;
    std::unique_ptr<TMain> Window;
    bool PrintEnabledBeforeSearch = true;
};

// The output of a poppler tool, or nothing when it is not installed.
inline std::optional<QByteArray> RunPoppler(const QString& tool, const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

} // namespace printfixture
