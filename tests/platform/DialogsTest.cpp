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
