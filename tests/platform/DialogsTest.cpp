#include "platform/Dialogs.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptedDialogs, AnswersFromTheScriptThenDefaultsAndRecords) {
    {
        ScriptedDialogs dialogs;
        EXPECT_EQ(&AppDialogs(), &dialogs);
        dialogs.AnswerMessage(No);
        EXPECT_EQ(AppDialogs().Message(DialogKind::Warning, "first", Yes | No), No);
        EXPECT_EQ(AppDialogs().Message(DialogKind::Warning, "second", Yes | No), Yes);
        EXPECT_EQ(AppDialogs().Message(DialogKind::Error, "third"), Ok);
        EXPECT_FALSE(AppDialogs().InputText("c", "prompt", "1").has_value());
        dialogs.AnswerText(QString("5"));
        EXPECT_EQ(AppDialogs().InputText("c", "prompt", "1"), QString("5"));
        dialogs.AnswerFile("/tmp/x.prm");
        EXPECT_EQ(AppDialogs().OpenFileName("open", "/tmp", "*.prm"), "/tmp/x.prm");
        EXPECT_EQ(AppDialogs().SaveFileName("save", "/tmp", "*.prm"), "");
        EXPECT_EQ(dialogs.MessageTexts(), (QStringList{"first", "second", "third"}));
        ASSERT_EQ(dialogs.History.size(), 7);
        EXPECT_EQ(dialogs.History[0].Kind, DialogKind::Warning);
        EXPECT_EQ(dialogs.History[0].Buttons, Yes | No);
    }
    EXPECT_NE(dynamic_cast<GuiDialogs*>(&AppDialogs()), nullptr);
}

TEST(UnattendedDialogs, AMessageTakesTheAnswerThatChangesNothing) {
    const struct {
        DialogButtons Buttons;
        DialogButton Answer;
    } cases[] = {
        {Ok, Ok},
        {Yes | No, No},
        {Yes | No | Cancel, Cancel},
        {Ok | Cancel, Cancel},
        {Abort | Retry | Ignore, Abort},
        {Retry | Ignore, Retry},
        {Ignore, Ignore},
        {Yes, Yes},
        {NoButton, Ok},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnattendedAnswer(c.Buttons), c.Answer) << c.Buttons;
}

// While nobody sits at the PC no dialog reaches the installed dialogs (a person's): each takes its
// answer at once and is reported. Scopes nest; the installed test counts besides them.
TEST(UnattendedDialogs, NoDialogIsShownWhileNobodyIsThereAndEachIsReported) {
    ScriptedDialogs person;
    QStringList reported;
    SetUnattendedReport([&](const QString& text, DialogButton answer) {
        reported << text + QStringLiteral(" -> ") + DialogButtonName(answer);
    });
    EXPECT_FALSE(Unattended());
    {
        const UnattendedScope outer;
        {
            const UnattendedScope inner;
            EXPECT_EQ(AppDialogs().Message(DialogKind::Warning, "Overwrite ??", Yes | No), No);
        }
        EXPECT_TRUE(Unattended()) << "the outer scope still lives";
        EXPECT_EQ(AppDialogs().Message(DialogKind::Error, "File not found !"), Ok);
        EXPECT_FALSE(AppDialogs().InputText("c", "New Start-Adresse :", "0x10").has_value());
        EXPECT_EQ(AppDialogs().OpenFileName("Open File", "/tmp", "*.BIN"), "");
        EXPECT_EQ(AppDialogs().SaveFileName("Save File", "/tmp", "*.BIN"), "");
        EXPECT_EQ(AppDialogs().DirectoryName("Folder", "/tmp"), "");
    }
    EXPECT_FALSE(Unattended());
    EXPECT_TRUE(person.History.isEmpty());
    EXPECT_EQ(reported, (QStringList{"Overwrite ?? -> No", "File not found ! -> OK",
                                     "New Start-Adresse : -> Cancel", "Open File -> Cancel",
                                     "Save File -> Cancel", "Folder -> Cancel"}));

    bool remoteWindowShown = true;
    SetUnattendedTest([&] { return remoteWindowShown; });
    EXPECT_EQ(AppDialogs().Message(DialogKind::Warning, "Stop ??", Yes | No), No);
    remoteWindowShown = false;
    EXPECT_EQ(AppDialogs().Message(DialogKind::Warning, "Stop ??", Yes | No), Yes);
    EXPECT_EQ(person.MessageTexts(), QStringList{"Stop ??"}) << "asked of the person again";
    SetUnattendedTest({});
    SetUnattendedReport({});
}

TEST(Clock, ManualClockMovesOnlyWhenTold) {
    ManualClock clock;
    SetAppClock(&clock);
    const auto start = AppClock().Now();
    const QDateTime wall = AppClock().CurrentDateTime();
    AppClock().Sleep(std::chrono::milliseconds(1500));
    EXPECT_EQ(AppClock().Now() - start, std::chrono::milliseconds(1500));
    EXPECT_EQ(wall.msecsTo(AppClock().CurrentDateTime()), 1500);
    SetAppClock(nullptr);
    EXPECT_NE(dynamic_cast<SystemClock*>(&AppClock()), nullptr);
}

} // namespace
