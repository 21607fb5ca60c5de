// Program entry.
//
// Test hooks (used only by the program's own tests, which start the real program; never set them
// otherwise):
//   QNTL_TEST_ANSWERS  comma-separated answers ("yes", "no", "ok", "cancel") given in order to the
//                      message boxes in place of the user; once used up, each box takes its first
//                      button. Lets the tests run the program without a display.
//   QNTL_TEST_LOG      a file to which every trace line ("trace: ...") and every message box text
//                      ("message: ...", line breaks as "\n") is appended as it happens.
#include "app/program/StartUp.h"
#include "app/program/Trace.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QFile>

#include <csignal>
#include <memory>

namespace {

void AppendTestLog(const QString& line) {
    QFile log(qEnvironmentVariable("QNTL_TEST_LOG"));
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write((line + QLatin1Char('\n')).toUtf8());
}

void TraceToTestLog(const QString& line) {
    AppendTestLog(QStringLiteral("trace: ") + line);
}

class TestHookDialogs : public ScriptedDialogs {
public:
    DialogButton Message(DialogKind kind, const QString& text, DialogButtons buttons,
                         const QString& caption) override {
        if (!qEnvironmentVariableIsEmpty("QNTL_TEST_LOG"))
            AppendTestLog(QStringLiteral("message: ") +
                          QString(text).replace(QLatin1Char('\n'), QLatin1String("\\n")));
        return ScriptedDialogs::Message(kind, text, buttons, caption);
    }
};

std::unique_ptr<TestHookDialogs> InstallTestHooks() {
    if (!qEnvironmentVariableIsEmpty("QNTL_TEST_LOG"))
        SetTraceSink(TraceToTestLog);
    if (!qEnvironmentVariableIsSet("QNTL_TEST_ANSWERS"))
        return nullptr;
    auto dialogs = std::make_unique<TestHookDialogs>();
    const QStringList answers =
        qEnvironmentVariable("QNTL_TEST_ANSWERS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& answer : answers) {
        const QString word = answer.trimmed().toLower();
        dialogs->AnswerMessage(word == QLatin1String("yes")      ? Yes
                               : word == QLatin1String("no")     ? No
                               : word == QLatin1String("cancel") ? Cancel
                                                                 : Ok);
    }
    return dialogs;
}

} // namespace

int main(int argc, char** argv) {
    // A write beyond the file-size limit (ulimit -f) then fails with its error like a full disk,
    // instead of ending the program with the user's unsaved edits.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::unique_ptr<TestHookDialogs> testDialogs = InstallTestHooks();
    StartTrace();
    QApplication app(argc, argv);
    return WinMain();
}
