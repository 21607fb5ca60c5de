// The real window opening parameter files and writing them through the real device-link library
// to the device simulator: the steps a user takes (open a file, save, send, store the PC data in
// the changed-parameters dialog, correct a row) and what each must show or send, for the tests
// of file values that the value check refuses.
#pragma once

#include "tests/common/LinkedWindow.h"
#include "tests/common/RowEntry.h"

#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/model/PrmList.h"
#include "app/model/ValueArea.h"
#include "app/online/DeviceLinkApi.h"
#include "app/program/Main.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <string>

// The parameter `number` of the loaded type file.
inline TPrmItem& FileLinkItem(std::uint16_t number) {
    if (PrmList)
        for (TPrmItem* item : *PrmList)
            if (item->PrmNo == number)
                return *item;
    ADD_FAILURE() << "no parameter " << number;
    static TPrmItem none;
    return none;
}

// The row of parameter `number`; none when the page has no such row.
inline TPrmCombo* FileLinkRow(std::uint16_t number) {
    return PrmComboList ? PrmComboList->FindByPrmNo(number) : nullptr;
}

class ParameterFileLinkTest : public LinkedWindowTest {
protected:
    // The messages shown since the history was last cleared, one line each.
    std::string Messages() const { return Dialogs.MessageTexts().join("|").toStdString(); }

    // The device's picture, so that loading its type file shows no message of its own.
    void ProvidePicture(const QString& name) {
        QDir(Dir.Path()).mkpath("Bmp");
        QFile::copy(QStringLiteral(QNTL_FIXTURE_DIR "/bmp/") + name, Dir.File("Bmp/" + name));
    }

    // The window as the program creates it from `commandLine`, shown, its library logging
    // telegrams.
    void OpenShownWindow(const QStringList& commandLine = {QStringLiteral("/opt/zq/Quantrel")}) {
        OpenWindow(commandLine);
        DeviceLinkApi().DLLSetLogFileState(1);
        Window->show();
        QApplication::setActiveWindow(Window.get());
    }

    // The program started as "Quantrel autoprog <file>" and its window activated for the first
    // time, which loads the file and goes online; the changed-parameters dialog, whenever it
    // opens, is answered with "store the PC data".
    void StartAutoProg(const QString& file) {
        OpenWindow({QStringLiteral("/opt/zq/Quantrel"), QStringLiteral("autoprog"), file});
        ASSERT_TRUE(Window->AutoProgMode);
        DeviceLinkApi().DLLSetLogFileState(1);
        StorePcDataWhenAsked();
        Window->show();
        QApplication::setActiveWindow(Window.get());
        Window->FormActivate();
    }

    // The changed-parameters dialog, whenever it opens, is answered with "store the PC data".
    void StorePcDataWhenAsked() {
        AnswerModal(QStringLiteral("ParaChangeForm"), [this](QWidget* modal) {
            ++DialogsAnswered;
            modal->findChild<QPushButton*>(QStringLiteral("TrashButton"))->click();
        });
    }

    // The file is opened through the open button, the file dialog answered with it.
    void OpenFile(const QString& file) {
        Dialogs.History.clear();
        Dialogs.AnswerFile(file);
        Window->OpenFileButton->click();
    }

    // The row of `number` is edited and shows `text`.
    static void ExpectKeptForCorrection(std::uint16_t number, const QString& text) {
        TPrmCombo* row = FileLinkRow(number);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->FrameIsRed());
        EXPECT_EQ(row->ValueBox->currentText(), text) << "shown as the file has it";
    }

    // Saving refuses the value with `refusal` before a file is asked for.
    void ExpectSaveRefused(const QString& refusal) {
        Dialogs.History.clear();
        Window->SaveFileButton->click();
        EXPECT_EQ(Messages(), refusal.toStdString());
        for (const ScriptedDialogs::Shown& shown : Dialogs.History)
            EXPECT_NE(shown.Call, QStringLiteral("SaveFileName"));
    }

    // Going online after the file was opened: the unstored change is warned of (answered:
    // continue), the device differs from the file and the changed-parameters dialog is answered
    // with storing the PC data. The write is refused with `refusal`, and nothing is sent.
    void ExpectStoringThePcDataRefused(const QString& refusal) {
        StorePcDataWhenAsked();
        Dialogs.History.clear();
        GoOnlineAndReadAll();
        ASSERT_TRUE(RunUntil(
            [&] { return DialogsAnswered == 1 && Dialogs.MessageTexts().size() == 2; }, 30))
            << Messages();
        EXPECT_EQ(Messages(), (LanguageText(5) + u'|' + refusal).toStdString());
        EXPECT_FALSE(
            RunUntil([&] { return Window->WriteAllRequest || WriteTelegramsSent() > 0; }, 1));
        EXPECT_EQ(WriteTelegramsSent(), 0);
    }

    // The send button refuses the value with `refusal`; nothing is written.
    void ExpectSendRefused(const QString& refusal) {
        Dialogs.History.clear();
        Window->WriteAllButton->click();
        EXPECT_EQ(Messages(), refusal.toStdString());
        EXPECT_FALSE(Window->WriteAllRequest);
        EXPECT_FALSE(RunUntil([&] { return WriteTelegramsSent() > 0; }, 1));
    }

    // The user types `text` into the row of `number` and sends: the send is taken and ends with
    // the device's answer 0 once `written` holds (the value read back as sent).
    void SendCorrected(std::uint16_t number, const QString& text,
                       const std::function<bool()>& written) {
        Dialogs.History.clear();
        TypeIntoRow(*FileLinkRow(number), text);
        Window->WriteAllButton->click();
        EXPECT_TRUE(Window->WriteAllRequest) << Messages();
        ASSERT_TRUE(RunUntil(
            [&] { return !Window->WriteAllRequest && Window->TickResult == 0 && written(); }, 30))
            << Messages();
        EXPECT_GT(WriteTelegramsSent(), 0);
        EXPECT_EQ(Window->UpdateResult, 0);
        EXPECT_FALSE(FileLinkRow(number)->FrameIsRed());
    }

    // A read of everything finds the device as the PC has it: the changed-parameters dialog does
    // not come back, and nothing more is written.
    void ExpectDeviceAgrees() {
        const int answered = DialogsAnswered;
        const int writes = WriteTelegramsSent();
        Window->ReadAllButtonClick();
        ASSERT_TRUE(RunUntil([&] { return !Window->ReadAllRequest; }, 30));
        EXPECT_FALSE(RunUntil(
            [&] { return DialogsAnswered > answered || WriteTelegramsSent() > writes; }, 1))
            << "nothing differs";
        EXPECT_EQ(DialogsAnswered, answered);
        EXPECT_EQ(WriteTelegramsSent(), writes);
    }

    int DialogsAnswered = 0;
};
