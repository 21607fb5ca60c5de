// The one seam through which the program asks the user: message boxes, input boxes, file dialogs.
// The GUI implementation shows Qt dialogs; tests install a scripted one that answers and records.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

enum class DialogKind { Plain, Information, Warning, Error, Question };

// Buttons of a message box, also its answers.
enum DialogButton : unsigned {
    NoButton = 0,
    Ok = 1 << 0,
    Cancel = 1 << 1,
    Yes = 1 << 2,
    No = 1 << 3,
    Abort = 1 << 4,
    Retry = 1 << 5,
    Ignore = 1 << 6,
};
using DialogButtons = unsigned;

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Shows `text` with `buttons`; returns the button chosen (Cancel, or No, when the box is
    // closed).
    virtual DialogButton Message(DialogKind kind, const QString& text, DialogButtons buttons = Ok,
                                 const QString& caption = {}) = 0;
    // An input box; nothing when cancelled.
    virtual std::optional<QString> InputText(const QString& caption, const QString& prompt,
                                             const QString& initial) = 0;
    // File dialogs; an empty text when cancelled.
    virtual QString OpenFileName(const QString& caption, const QString& directory,
                                 const QString& filter) = 0;
    virtual QString SaveFileName(const QString& caption, const QString& directory,
                                 const QString& filter) = 0;
    virtual QString DirectoryName(const QString& caption, const QString& directory) = 0;
};

// The dialogs in use; the GUI implementation unless a test installed its own. While nobody sits
// at the PC (`Unattended`), the unattended dialogs below, whatever is installed.
Dialogs& AppDialogs();
// Installs `dialogs` (not owned; nullptr restores the GUI implementation).
void SetAppDialogs(Dialogs* dialogs);

// ---- Nobody at the PC
//
// While the program acts for its remote client, nobody sits at the PC to answer: no dialog is
// shown and nothing waits for a person. A message takes the answer that changes nothing and
// loses nothing (`UnattendedAnswer`), an input box and a file dialog are cancelled, and what was
// to be asked or shown goes to the report the program installed (its trace and status bar).

// Unattended for as long as it lives (scopes nest).
class UnattendedScope {
public:
    UnattendedScope();
    ~UnattendedScope();
    UnattendedScope(const UnattendedScope&) = delete;
    UnattendedScope& operator=(const UnattendedScope&) = delete;
};

// An `UnattendedScope` lives, or the test the program installed holds.
bool Unattended();
// `test` (none: only the scopes count) tells, besides the scopes, when nobody sits at the PC.
void SetUnattendedTest(std::function<bool()> test);
// `report` (none: nothing is reported) receives the text of every dialog not shown and the answer
// it took (Cancel for an input box or a file dialog).
void SetUnattendedReport(std::function<void(const QString& text, DialogButton answer)> report);
// A view the program did not show because nobody sits at the PC, and what it did instead, to the
// report (`answer` Ok: no answer is named).
void ReportUnattended(const QString& text, DialogButton answer = Ok);
// The answer a message with `buttons` takes while nobody is there to choose: Cancel, else No,
// else Abort, else OK, else the first button it has. Every question of the program asks whether
// to go on with a step, so this answer leaves things as they are.
DialogButton UnattendedAnswer(DialogButtons buttons);
// The English name of an answer ("OK", "Cancel", "Yes", "No", ...), for the trace.
QString DialogButtonName(DialogButton button);

class GuiDialogs : public Dialogs {
public:
    DialogButton Message(DialogKind kind, const QString& text, DialogButtons buttons,
                         const QString& caption) override;
    std::optional<QString> InputText(const QString& caption, const QString& prompt,
                                     const QString& initial) override;
    QString OpenFileName(const QString& caption, const QString& directory,
                         const QString& filter) override;
    QString SaveFileName(const QString& caption, const QString& directory,
                         const QString& filter) override;
    QString DirectoryName(const QString& caption, const QString& directory) override;
};

// Answers from a script and records everything it was asked. With the script empty, a message is
// answered with its first button among Ok, Yes, Retry, No, Cancel, an input box and a file dialog
// are cancelled.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        QString Call; // "Message", "InputText", "OpenFileName", "SaveFileName", "DirectoryName"
        DialogKind Kind = DialogKind::Plain;
        QString Text; // message text or prompt
        DialogButtons Buttons = NoButton;
        QString Caption;
        QString Extra; // initial text, directory or filter
    };

    ScriptedDialogs();           // installs itself
    ~ScriptedDialogs() override; // restores the GUI implementation

    void AnswerMessage(DialogButton answer) { MessageAnswers.append(answer); }
    void AnswerText(std::optional<QString> answer) { TextAnswers.append(answer); }
    void AnswerFile(const QString& path) { FileAnswers.append(path); }

    QList<Shown> History;
    // The texts of every message shown, in order.
    QStringList MessageTexts() const;

    DialogButton Message(DialogKind kind, const QString& text, DialogButtons buttons,
                         const QString& caption) override;
    std::optional<QString> InputText(const QString& caption, const QString& prompt,
                                     const QString& initial) override;
    QString OpenFileName(const QString& caption, const QString& directory,
                         const QString& filter) override;
    QString SaveFileName(const QString& caption, const QString& directory,
                         const QString& filter) override;
    QString DirectoryName(const QString& caption, const QString& directory) override;

private:
    QString NextFile();
    QList<DialogButton> MessageAnswers;
    QList<std::optional<QString>> TextAnswers;
    QStringList FileAnswers;
};
