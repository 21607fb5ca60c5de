// The library-loading form and the library switch, against the fake device-link libraries, with
// scripted dialogs and a host that stands for the main window.
#include "app/program/LoadDLL.h"
#include "app/model/LanguageTable.h"
#include "app/online/DeviceLinkApi.h"
#include "app/program/NewDLLForm.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "tests/fakelink/FakeLinkControl.h"
#include "tests/fakelink/FakeProgramDir.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <string>

namespace {

class TestHost : public LoadDLLHost {
public:
    void EnableOnlineFunctions() override {
        OnlineFunctions = true;
        ++Enables;
    }
    void DisableOnlineFunctions() override {
        OnlineFunctions = false;
        ++Disables;
    }
    void TraceStep(const QString& text) override {
        Trace << text;
        if (text == QLatin1String("Show LoadDLL-Form"))
            BoundWhenShown = DeviceLinkApi().IsBound();
    }
    bool IsOnline() const override { return Online; }
    TLoadDLLSettings LoadDLLSettings() const override { return Settings; }
    void DllNameChanged(const QString& name) override {
        Settings.DllName = name;
        NameChanges << name;
    }

    TLoadDLLSettings Settings;
    bool Online = false;
    bool OnlineFunctions = false;
    int Enables = 0;
    int Disables = 0;
    bool BoundWhenShown = true;
    QStringList Trace;
    QStringList NameChanges;
};

class LoadDLLTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.IsValid());
        SetLanguage(QStringLiteral("ENG"));
        Host.Settings.ProgramDir = Dir.ProgramDir();
        Host.Settings.DllName = QStringLiteral("QNTLFAKE");
        Host.Settings.BrandTitle = QStringLiteral("Quantrel");
        Host.Settings.ProgVersion = QStringLiteral("V6.01");
        Host.Settings.LinkOption = QStringLiteral("ZQ TCP/IP");
        Host.Settings.PortName = QStringLiteral("192.168.0.5");
        Host.Settings.LanguageCode = QStringLiteral("ENG");
    }
    void TearDown() override {
        DeviceLinkApi().Unload();
        DllLoaded = false;
        LoadLibraryError = 0;
        SetLanguage(QStringLiteral("GER"));
    }

    // The fake bound now, with its calls cleared and a status to recognise it by.
    TFakeLinkControl BoundFake(int32_t status) {
        TFakeLinkControl fake;
        EXPECT_TRUE(fake.Bind(DeviceLinkApi().LibraryHandle()));
        if (fake.Reset) {
            fake.Reset();
            fake.SetStatus(status);
        }
        return fake;
    }

    TFakeProgramDir Dir;
    TestHost Host;
    ScriptedDialogs Dialogs;
};

} // namespace

TEST_F(LoadDLLTest, StartupShowsTheFormAndBindsTheLibraryAfterTheDelay) {
    TLoadDLL loader(Host);
    EXPECT_EQ(Host.Trace, QStringList{"Create LoadDLLForm"});
    EXPECT_FALSE(loader.Timer1->isActive());
    EXPECT_EQ(loader.Timer1->interval(), 2000);
    EXPECT_FALSE(DeviceLinkApi().IsBound());

    loader.SetLoadDelay(20);
    QTimer::singleShot(10000, &loader, [&loader] { loader.reject(); }); // a bound, not a wait
    loader.ShowAndLoad();

    EXPECT_EQ(loader.result(), QDialog::Accepted);
    EXPECT_FALSE(Host.BoundWhenShown);
    EXPECT_TRUE(DeviceLinkApi().IsBound());
    EXPECT_EQ(DeviceLinkApi().LibraryPath(), Dir.LibraryPath("QNTLFAKE"));
    EXPECT_TRUE(DllLoaded);
    EXPECT_TRUE(Host.OnlineFunctions);
    EXPECT_EQ(LoadLibraryError, 0u);
    EXPECT_TRUE(Dialogs.History.isEmpty());
    EXPECT_EQ(Host.Trace, (QStringList{"Create LoadDLLForm", "Show LoadDLL-Form", "Startup LoadAPI",
                                       "Ready LoadAPI"}));
    EXPECT_EQ(loader.windowTitle(), "Quantrel  (V6.01)");
    EXPECT_EQ(loader.DLL_Label->text(), "QNTLFAKE");
    EXPECT_EQ(loader.Label1->text(), "Loaded DLL : ");
    EXPECT_EQ(loader.Label2->text(), "TCP/IP-Address :");
    EXPECT_EQ(loader.ComPortLabel->text(), "192.168.0.5");
    EXPECT_EQ(loader.DLLOptionLabel->text(), "ZQ TCP/IP");
}

TEST_F(LoadDLLTest, TheFormShowsTheLinkTheWayItsOptionNeeds) {
    struct Case {
        const char* LinkOption;
        int BrandIndex;
        bool PortShown;
        const char* PortCaption;
        int PortWidth;
        bool NameShown;
    };
    const Case cases[] = {
        {"ZQ TCP/IP", 0, true, "TCP/IP-Address :", 120, true},
        {"USB-HID", 0, false, "", 0, true},
        {"RS232", 0, true, "COM-Port :", 80, true},
        {"RS232", 5, true, "COM-Port :", 80, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.LinkOption + std::string(" brand ") + std::to_string(c.BrandIndex));
        Host.Settings.LinkOption = QString::fromLatin1(c.LinkOption);
        Host.Settings.BrandIndex = c.BrandIndex;
        TLoadDLL loader(Host);
        loader.show();
        EXPECT_EQ(loader.ComPortLabel->isVisible(), c.PortShown);
        EXPECT_EQ(loader.Label2->isVisible(), c.PortShown);
        if (c.PortShown) {
            EXPECT_EQ(loader.Label2->text(), c.PortCaption);
            EXPECT_EQ(loader.ComPortLabel->width(), c.PortWidth);
        }
        EXPECT_EQ(loader.DLL_Label->isVisible(), c.NameShown);
        EXPECT_EQ(loader.Label1->isVisible(), c.NameShown);
        loader.hide();
    }

    TLoadDLL loader(Host);
    const qreal points = loader.font().pointSizeF();
    loader.ScaleForDpi(120);
    EXPECT_NEAR(loader.font().pointSizeF(), points * 96 / 120, 0.01);
}

// Every way a load fails with no library bound before: the error box, the error code, the
// loader's text in the trace, and online functions off for good.
TEST_F(LoadDLLTest, AFailedLoadShowsItsMessageAndKeepsOnlineFunctionsDisabled) {
    const QString notAvailable = "Dynamic Link Library %1 not available !\n"
                                 "Online functions are disabled !";
    const QString notFound =
        "One ore more function(s) not found in the DLL !\nOnline-functions are disabled !";
    struct Case {
        QString Name;
        QString Message;
        uint32_t ErrorCode;
    };
    const Case cases[] = {
        {"QNTLDLL", notAvailable.arg("QNTLDLL"), 126},
        {"QNTLJUNK", notAvailable.arg("QNTLJUNK"), 193},
        {"QNTLFAKE30x", notFound, 0},
        {"qntlfake", notFound, 0},
        // The file exists through the folder in the name, but libraries come from "DLLs" only.
        {"../DLLs/QNTLFAKE", notAvailable.arg("../DLLs/QNTLFAKE"), 126},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        Dialogs.History.clear();
        Host.OnlineFunctions = true;
        Host.Enables = 0;
        DllLoaded = true;
        TLoadDLL loader(Host);
        Host.Trace.clear();

        EXPECT_FALSE(loader.LoadAPI(c.Name));
        EXPECT_EQ(Dialogs.MessageTexts(), QStringList{c.Message});
        ASSERT_EQ(Dialogs.History.size(), 1);
        EXPECT_EQ(Dialogs.History[0].Kind, DialogKind::Error);
        EXPECT_EQ(Dialogs.History[0].Buttons, DialogButtons(Ok));
        EXPECT_EQ(LoadLibraryError, c.ErrorCode);
        EXPECT_FALSE(DeviceLinkApi().IsBound());
        EXPECT_FALSE(DllLoaded);
        EXPECT_FALSE(Host.OnlineFunctions);
        ASSERT_GE(Host.Trace.size(), 1);
        EXPECT_EQ(Host.Trace[0], "Startup LoadAPI");
        EXPECT_FALSE(Host.Trace.contains("Ready LoadAPI"));
        // The loader's own text follows when the file could not be loaded at all.
        EXPECT_EQ(Host.Trace.size(), c.ErrorCode ? 2 : 1);
        if (c.ErrorCode) {
            EXPECT_FALSE(Host.Trace[1].isEmpty());
        }

        // A type file with cyclic parameters asks for online functions: nothing is bound, so no.
        loader.EnableOnlineFunctions();
        EXPECT_EQ(Host.Enables, 0);
        EXPECT_FALSE(DllLoaded);
    }
}

TEST_F(LoadDLLTest, SwitchingBindsTheNewLibraryFromTheProgramFolderAndRemembersIt) {
    ASSERT_TRUE(Dir.CopyFake("QNTLFAKE2"));
    TLoadDLL loader(Host);
    ASSERT_TRUE(loader.LoadAPI("QNTLFAKE"));
    TNewDLLForm form(loader);
    form.show();
    EXPECT_EQ(form.ActDLL->text(), "QNTLFAKE");
    EXPECT_TRUE(form.Button1->isEnabled());

    // Picked elsewhere: only the name counts.
    Dialogs.AnswerFile("/somewhere/else/QNTLFAKE2.so");
    form.Button1->click();

    EXPECT_EQ(DeviceLinkApi().LibraryPath(), Dir.LibraryPath("QNTLFAKE2"));
    EXPECT_TRUE(DllLoaded);
    EXPECT_TRUE(Host.OnlineFunctions);
    EXPECT_EQ(Host.NameChanges, QStringList{"QNTLFAKE2"});
    EXPECT_EQ(loader.DLL_Label->text(), "QNTLFAKE2");
    EXPECT_EQ(IniFile(Dir.ProgramDir() + "Quantrel.ini").ReadString("Libraries", "DLL", {}),
              "QNTLFAKE2");
    ASSERT_EQ(Dialogs.History.size(), 1);
    EXPECT_EQ(Dialogs.History[0].Call, "OpenFileName");
    EXPECT_EQ(Dialogs.History[0].Text, Dir.ProgramDir() + "DLLs");
    EXPECT_EQ(Dialogs.History[0].Extra, "Quantrel-DLL (*.so)");
    EXPECT_FALSE(form.isVisible());
}

// A switch that fails keeps the library bound before, its state and the online functions; the
// message says what failed, without the line that online functions are disabled.
TEST_F(LoadDLLTest, AFailedSwitchKeepsTheLibraryBoundBefore) {
    struct Case {
        const char* Picked;
        const char* Message;
    };
    const Case cases[] = {
        {"/other/QNTLFAKE30x.so", "One ore more function(s) not found in the DLL !"},
        {"/other/qntlfake.so", "One ore more function(s) not found in the DLL !"},
        {"/other/QNTLGONE.so", "Dynamic Link Library QNTLGONE not available !"},
    };
    TLoadDLL loader(Host);
    ASSERT_TRUE(loader.LoadAPI("QNTLFAKE"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Picked);
        TFakeLinkControl fake = BoundFake(77);
        Dialogs.History.clear();
        Host.Disables = 0;
        TNewDLLForm form(loader);
        form.show();
        Dialogs.AnswerFile(c.Picked);
        form.Button1->click();

        EXPECT_EQ(Dialogs.MessageTexts(), QStringList{c.Message});
        EXPECT_EQ(DeviceLinkApi().LibraryPath(), Dir.LibraryPath("QNTLFAKE"));
        EXPECT_EQ(DeviceLinkApi().DLLGetStatus(), 77);
        EXPECT_EQ(std::string(fake.Calls()), "DLLGetStatus()\n");
        EXPECT_TRUE(DllLoaded);
        EXPECT_TRUE(Host.OnlineFunctions);
        EXPECT_EQ(Host.Disables, 0);
        EXPECT_TRUE(Host.NameChanges.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(Dir.ProgramDir() + "Quantrel.ini"));
    }
}

TEST_F(LoadDLLTest, NoSwitchWhileOnlineOrWhenNothingIsPicked) {
    ASSERT_TRUE(Dir.CopyFake("QNTLFAKE2"));
    TLoadDLL loader(Host);
    ASSERT_TRUE(loader.LoadAPI("QNTLFAKE"));
    TFakeLinkControl fake = BoundFake(6);

    Host.Online = true;
    {
        TNewDLLForm form(loader);
        form.show();
        EXPECT_FALSE(form.Button1->isEnabled());
        form.Button1Click();
        EXPECT_FALSE(form.isVisible());
    }
    // Nor through the loader itself.
    EXPECT_FALSE(loader.LoadAPI("QNTLFAKE2"));
    EXPECT_TRUE(Dialogs.History.isEmpty());
    EXPECT_EQ(DeviceLinkApi().LibraryPath(), Dir.LibraryPath("QNTLFAKE"));
    EXPECT_EQ(std::string(fake.Calls()), ""); // the link was left alone

    Host.Online = false;
    {
        TNewDLLForm form(loader);
        form.show();
        Dialogs.AnswerFile(QString()); // cancelled
        form.Button1->click();
    }
    EXPECT_EQ(Dialogs.History.size(), 1);
    EXPECT_TRUE(Dialogs.MessageTexts().isEmpty());
    EXPECT_EQ(DeviceLinkApi().LibraryPath(), Dir.LibraryPath("QNTLFAKE"));
    EXPECT_TRUE(Host.NameChanges.isEmpty());
}

TEST_F(LoadDLLTest, TheFormHoldingTheLibraryFreesItWhenDestroyed) {
    auto holder = std::make_unique<TLoadDLL>(Host);
    ASSERT_TRUE(holder->LoadAPI("QNTLFAKE"));
    {
        TLoadDLL other(Host); // the start-up list's instance never loads
    }
    EXPECT_TRUE(DeviceLinkApi().IsBound());
    holder.reset();
    EXPECT_FALSE(DeviceLinkApi().IsBound());
    EXPECT_EQ(DeviceLinkApi().DLLGetStatus, nullptr);

    TLoadDLL loader(Host);
    ASSERT_TRUE(loader.LoadAPI("QNTLFAKE"));
    loader.UnloadAPI();
    EXPECT_FALSE(DeviceLinkApi().IsBound());
    EXPECT_FALSE(DllLoaded);
}
