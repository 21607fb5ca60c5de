// The main window's side of hashed parameter files: the load gate, the user log-in at the
// identification of a hash device and the programming report. The rules live in HashCalc.
#include "app/files/HashCalc.h"
#include "app/files/LogInForm.h"
#include "app/files/ParameterReport.h"
#include "app/model/LanguageTable.h"
#include "app/online/ReadWriteAll.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/Trace.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

constexpr int kMsgFileNotStored = 144;

} // namespace

bool TMain::CheckParameterFileHash(const QString& fileName) {
    HashFileLoaded = false;
    // A hashed file is only for a device whose serial number this program read from it, never
    // for one whose serial label a file load filled.
    const THashGateResult result =
        JudgeParameterFileHash(*HashCalc, fileName, HashDevice, !DeviceSerialNo.isEmpty());
    HashFileLoaded = result.HashFileLoaded;
    ShowHashGateMessages(result);
    if (result.Load)
        HashGateFileName = QFileInfo(fileName).fileName();
    return result.Load;
}

bool TMain::HashLogIn() {
    if (!LogInForm)
        LogInForm = new TLogInForm(this);
    TraceStep(QStringLiteral("Show LogIn-Form"));
    LogInForm->exec();
    return LogInForm->LoginAccepted();
}

void TMain::NoteDeviceSerialNo(const QString& deviceText) {
    DeviceSerialNo = SerialNumberText(deviceText).value_or(QString());
}

bool TMain::WriteProgInfoLog(bool hashedFile) {
    if (!hashedFile)
        return true;
    // The print of what was programmed goes into the data folder first; without a printer at
    // start-up there are no report forms and only the record line is written.
    if (QuickReport2)
        QuickReport2->BuildParameterPrint(true);
    TProgInfoRecord record;
    record.When = AppClock().CurrentDateTime();
    record.WinUserName = CurrentUserName();
    if (LogInForm) {
        record.LoggedInUser = LogInForm->EditUser->text();
        record.MachineNo = LogInForm->EditMaschNo->text();
    }
    record.PrmFile = HashGateFileName;
    if (EditProjectText)
        record.Project = EditProjectText->text();
    if (Memo1 && !Memo1->toPlainText().isEmpty())
        record.Remarks = Memo1->toPlainText().split(QLatin1Char('\n'));
    record.DeviceId = DeviceLabel->text();
    record.SerialNo = SerLabel->text();
    record.FirmwareVersion = FirmwareLabel->text();
    record.FirmwareDate = FirmwareDateLabel->text();
    const QString logPath = Config.ProgramDir + QLatin1String(kProgInfoLogName);
    if (THashCalc::WriteProgInfoLog(hashedFile, logPath, record))
        return true;
    // The device is programmed but its record is missing: the user has to know.
    TraceStep(QStringLiteral("PrmProgInfoFile not written"));
    AppDialogs().Message(DialogKind::Error,
                         LanguageText(kMsgFileNotStored) + QLatin1Char('\n') +
                             QDir::toNativeSeparators(logPath),
                         Ok);
    return false;
}
