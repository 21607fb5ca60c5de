#include "platform/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <utility>

namespace {

GuiDialogs& GuiInstance() {
    static GuiDialogs instance;
    return instance;
}

Dialogs* Installed = nullptr;

int UnattendedDepth = 0;
std::function<bool()> UnattendedTest;
std::function<void(const QString&, DialogButton)> UnattendedReport;

void Report(const QString& text, DialogButton answer) {
    if (UnattendedReport)
        UnattendedReport(text, answer);
}

// Shows nothing and waits for nobody: every dialog takes the answer that changes nothing and is
// reported.
class UnattendedDialogs : public Dialogs {
public:
    DialogButton Message(DialogKind, const QString& text, DialogButtons buttons,
                         const QString&) override {
        const DialogButton answer = UnattendedAnswer(buttons);
        Report(text, answer);
        return answer;
    }
    std::optional<QString> InputText(const QString& caption, const QString& prompt,
                                     const QString&) override {
        Report(prompt.isEmpty() ? caption : prompt, Cancel);
        return std::nullopt;
    }
    QString OpenFileName(const QString& caption, const QString&, const QString&) override {
        Report(caption, Cancel);
        return {};
    }
    QString SaveFileName(const QString& caption, const QString&, const QString&) override {
        Report(caption, Cancel);
        return {};
    }
    QString DirectoryName(const QString& caption, const QString&) override {
        Report(caption, Cancel);
        return {};
    }
};

UnattendedDialogs& UnattendedInstance() {
    static UnattendedDialogs instance;
    return instance;
}

QWidget* ActiveParent() {
    return QApplication::activeWindow();
}

// The entry of `filter` ("text (*.EXT);;...") that lists the extension of the proposed file name,
// so that a save dialog opens on the kind of file it proposes; none: empty.
QString FilterOfName(const QString& filter, const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || name.indexOf(QLatin1Char('/'), dot) >= 0)
        return {};
    const QString pattern = QLatin1Char('*') + name.mid(dot);
    for (const QString& entry : filter.split(QStringLiteral(";;")))
        if (entry.contains(pattern, Qt::CaseInsensitive))
            return entry;
    return {};
}

} // namespace

Dialogs& AppDialogs() {
    if (Unattended())
        return UnattendedInstance();
    return Installed ? *Installed : GuiInstance();
}

void SetAppDialogs(Dialogs* dialogs) {
    Installed = dialogs;
}

UnattendedScope::UnattendedScope() {
    ++UnattendedDepth;
}

UnattendedScope::~UnattendedScope() {
    --UnattendedDepth;
}

bool Unattended() {
    return UnattendedDepth > 0 || (UnattendedTest && UnattendedTest());
}

void SetUnattendedTest(std::function<bool()> test) {
    UnattendedTest = std::move(test);
}

void SetUnattendedReport(std::function<void(const QString& text, DialogButton answer)> report) {
    UnattendedReport = std::move(report);
}

void ReportUnattended(const QString& text, DialogButton answer) {
    Report(text, answer);
}

DialogButton UnattendedAnswer(DialogButtons buttons) {
    for (const DialogButton harmless : {Cancel, No, Abort, Ok})
        if (buttons & harmless)
            return harmless;
    for (unsigned bit = 1; bit != 0 && bit <= Ignore; bit <<= 1)
        if (buttons & bit)
            return static_cast<DialogButton>(bit);
    return Ok;
}

QString DialogButtonName(DialogButton button) {
    switch (button) {
    case NoButton:
        break;
    case Ok:
        return QStringLiteral("OK");
    case Cancel:
        return QStringLiteral("Cancel");
    case Yes:
        return QStringLiteral("Yes");
    case No:
        return QStringLiteral("No");
    case Abort:
        return QStringLiteral("Abort");
    case Retry:
        return QStringLiteral("Retry");
    case Ignore:
        return QStringLiteral("Ignore");
    }
    return {};
}

DialogButton GuiDialogs::Message(DialogKind kind, const QString& text, DialogButtons buttons,
                                 const QString& caption) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (kind) {
    case DialogKind::Plain:
        break;
    case DialogKind::Information:
        icon = QMessageBox::Information;
        break;
    case DialogKind::Warning:
        icon = QMessageBox::Warning;
        break;
    case DialogKind::Error:
        icon = QMessageBox::Critical;
        break;
    case DialogKind::Question:
        icon = QMessageBox::Question;
        break;
    }
    static const QList<QPair<DialogButton, QMessageBox::StandardButton>> kButtons = {
        {Ok, QMessageBox::Ok},        {Cancel, QMessageBox::Cancel}, {Yes, QMessageBox::Yes},
        {No, QMessageBox::No},        {Abort, QMessageBox::Abort},   {Retry, QMessageBox::Retry},
        {Ignore, QMessageBox::Ignore}};
    QMessageBox::StandardButtons standard;
    for (const auto& [ours, theirs] : kButtons)
        if (buttons & ours)
            standard |= theirs;
    if (standard == QMessageBox::NoButton)
        standard = QMessageBox::Ok;
    QMessageBox box(icon, caption.isEmpty() ? QApplication::applicationName() : caption, text,
                    standard, ActiveParent());
    const int answer = box.exec();
    for (const auto& [ours, theirs] : kButtons)
        if (answer == theirs)
            return ours;
    return (buttons & Cancel) ? Cancel : (buttons & No) ? No : Ok;
}

std::optional<QString> GuiDialogs::InputText(const QString& caption, const QString& prompt,
                                             const QString& initial) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(ActiveParent(), caption, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString GuiDialogs::OpenFileName(const QString& caption, const QString& directory,
                                 const QString& filter) {
    return QFileDialog::getOpenFileName(ActiveParent(), caption, directory, filter);
}

QString GuiDialogs::SaveFileName(const QString& caption, const QString& directory,
                                 const QString& filter) {
    QString selected = FilterOfName(filter, directory);
    return QFileDialog::getSaveFileName(ActiveParent(), caption, directory, filter,
                                        selected.isEmpty() ? nullptr : &selected,
                                        QFileDialog::DontConfirmOverwrite);
}

QString GuiDialogs::DirectoryName(const QString& caption, const QString& directory) {
    return QFileDialog::getExistingDirectory(ActiveParent(), caption, directory);
}

ScriptedDialogs::ScriptedDialogs() {
    SetAppDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    if (&AppDialogs() == this)
        SetAppDialogs(nullptr);
}

QStringList ScriptedDialogs::MessageTexts() const {
    QStringList texts;
    for (const Shown& shown : History)
        if (shown.Call == QLatin1String("Message"))
            texts.append(shown.Text);
    return texts;
}

DialogButton ScriptedDialogs::Message(DialogKind kind, const QString& text, DialogButtons buttons,
                                      const QString& caption) {
    History.append({QStringLiteral("Message"), kind, text, buttons, caption, {}});
    if (!MessageAnswers.isEmpty())
        return MessageAnswers.takeFirst();
    for (const DialogButton preferred : {Ok, Yes, Retry, No, Cancel})
        if (buttons & preferred)
            return preferred;
    return Ok;
}

std::optional<QString> ScriptedDialogs::InputText(const QString& caption, const QString& prompt,
                                                  const QString& initial) {
    History.append(
        {QStringLiteral("InputText"), DialogKind::Plain, prompt, NoButton, caption, initial});
    if (TextAnswers.isEmpty())
        return std::nullopt;
    return TextAnswers.takeFirst();
}

QString ScriptedDialogs::NextFile() {
    return FileAnswers.isEmpty() ? QString() : FileAnswers.takeFirst();
}

QString ScriptedDialogs::OpenFileName(const QString& caption, const QString& directory,
                                      const QString& filter) {
    History.append(
        {QStringLiteral("OpenFileName"), DialogKind::Plain, directory, NoButton, caption, filter});
    return NextFile();
}

QString ScriptedDialogs::SaveFileName(const QString& caption, const QString& directory,
                                      const QString& filter) {
    History.append(
        {QStringLiteral("SaveFileName"), DialogKind::Plain, directory, NoButton, caption, filter});
    return NextFile();
}

QString ScriptedDialogs::DirectoryName(const QString& caption, const QString& directory) {
    History.append(
        {QStringLiteral("DirectoryName"), DialogKind::Plain, directory, NoButton, caption, {}});
    return NextFile();
}
