// The device type choice dialog, run offscreen; the user's actions are played while it is modal.
#include "app/program/IDSelect.h"
#include "app/model/LanguageTable.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QList<TTypeFileCandidate> kCandidates = {
    {"SingleTurn.ZQ", "QSE58.bmp"}, {"SingleTurnV2.zq", "QSE58_V2.bmp"}, {"SingleTurnV3.ZQ", ""}};

class IDSelectTest : public ::testing::Test {
protected:
    void SetUp() override { SetLanguage(QStringLiteral("ENG")); }

    // Runs `act` once the dialog is showing; a dialog still open afterwards is closed with Escape
    // after `Leftover` turns so that a test never hangs.
    std::int32_t ChooseWhile(std::function<void()> act) {
        QTimer::singleShot(0, &Dialog, [this, act] {
            act();
            QTimer::singleShot(0, &Dialog, [this] {
                StillOpenAfterAct = Dialog.isVisible();
                Dialog.reject();
            });
        });
        return Dialog.Choose(kCandidates);
    }

    ScriptedDialogs Dialogs;
    TIDSelect Dialog;
    bool StillOpenAfterAct = false;
};

TEST_F(IDSelectTest, ListsTheFileNamesAndReturnsTheChosenLine) {
    std::int32_t chosen = ChooseWhile([this] {
        EXPECT_EQ(Dialog.windowTitle(), "Multiple Device-IDs found ! Please select ZQ-File");
        ASSERT_EQ(Dialog.ListBox1->count(), 3);
        EXPECT_EQ(Dialog.ListBox1->item(1)->text(), "SingleTurnV2.zq");
        EXPECT_EQ(Dialog.Button1->text(), "OK");
        Dialog.ListBox1->setCurrentRow(1);
        Dialog.Button1->click();
    });
    EXPECT_EQ(chosen, 1);
    EXPECT_FALSE(StillOpenAfterAct);
    EXPECT_TRUE(Dialogs.MessageTexts().isEmpty());

    chosen = ChooseWhile([this] {
        Dialog.ListBox1->setCurrentRow(2);
        Dialog.ListBox1DblClick();
    });
    EXPECT_EQ(chosen, 2);
}

TEST_F(IDSelectTest, OkWithoutSelectionAsksAgainAndDoubleClickWithoutOneDoesNothing) {
    const std::int32_t chosen = ChooseWhile([this] {
        Dialog.Button1->click();
        Dialog.ListBox1DblClick();
    });
    EXPECT_TRUE(StillOpenAfterAct);
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{"Please select ZQ-File"});
    EXPECT_EQ(Dialogs.History.first().Kind, DialogKind::Error);
    // Closed without a choice: the first candidate.
    EXPECT_EQ(chosen, 0);
}

TEST_F(IDSelectTest, EachUseStartsFromTheFirstCandidate) {
    ChooseWhile([this] {
        Dialog.ListBox1->setCurrentRow(2);
        Dialog.Button1->click();
    });
    EXPECT_EQ(ChooseWhile([] {}), 0);
}

} // namespace
