// The graphic options form offscreen: what it lists and enables, the second curve chosen for a
// graphic (a factor that is no number changes nothing), and the sample time clamped and kept in
// the configuration file.
#include "GraphTestWindow.h"

#include "app/files/GrafProgFrm.h"
#include "app/files/GraficOption.h"
#include "app/program/Brands.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace {

TEST(GraficOptionRulesTest, SampleTimeEntryIsClampedIntoItsRange) {
    struct Case {
        const char* Text;
        std::optional<int32_t> Value;
        bool Clamped;
    };
    const Case cases[] = {
        {"20", 20, false},
        {"1", 1, false},
        {"1200", 1200, false},
        {"0", 1, true},
        {"-7", 1, true},
        {"5000", 1200, true},
        {"abc", std::nullopt, false},
        {"", std::nullopt, false},
    };
    for (const Case& c : cases) {
        const auto entry = ReadSampleTimeEntry(QString::fromLatin1(c.Text));
        ASSERT_EQ(entry.has_value(), c.Value.has_value()) << c.Text;
        if (entry) {
            EXPECT_EQ(entry->Value, *c.Value) << c.Text;
            EXPECT_EQ(entry->Clamped, c.Clamped) << c.Text;
        }
    }
}

class GraficOptionTest : public GraphWindowTest {
protected:
    void SetUp() override {
        GraphWindowTest::SetUp();
        Form = GraficOption;
        ASSERT_NE(Form, nullptr);
    }
    // The form as the Graphic menu shows it, without its modal loop.
    void Activate() {
        Form->show();
        Dialogs.History.clear();
    }
    void ChooseListEntry(int row) {
        Form->ListBox1->setCurrentRow(row);
        Form->ListBox1->item(row)->setSelected(true);
    }

    TGraficOption* Form = nullptr;
};

TEST_F(GraficOptionTest, ListsTheDefinedGraphicsAndEnablesTheirButtonsOnly) {
    Record({"Speed", "Position", "Torque"}, 0, [](int, int32_t) { return 0; });
    Config.GraphSampleTime = 7;
    Activate();
    ASSERT_EQ(Form->ListBox1->count(), 3);
    EXPECT_EQ(Form->ListBox1->item(2)->text(), "Torque");
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(Form->RadioButtons[k]->isEnabled(), k < 3) << k;
    EXPECT_EQ(Form->EditGrafSampleTime->text(), "7");
    EXPECT_EQ(Form->Button1->text(), LanguageText(kMsgCurveTwoActivate));
    EXPECT_EQ(Form->Y1Label->text(), LanguageText(kMsgCurveOne) + "Speed");
    EXPECT_EQ(Form->EditScaleFactor->text(), "1");
    Form->close();
}

TEST_F(GraficOptionTest, CurveTwoTakesTheChosenGraphicAndAFactorWithEitherSeparator) {
    Record({"Speed", "Position", "Torque"}, 0, [](int, int32_t) { return 0; });
    Activate();
    Form->Button1Click();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(kMsgSelectCurveTwo)});
    EXPECT_FALSE(Form->Curve2Enabled(1));

    struct Case {
        const char* Factor;
        bool Additive;
        float Expected;
    };
    const Case cases[] = {{"2,5", false, 2.5f}, {"0.25", true, 0.25f}, {" -3 ", false, -3.0f}};
    for (const Case& c : cases) {
        ChooseListEntry(1);
        Form->EditScaleFactor->setText(QString::fromLatin1(c.Factor));
        Form->Addierer->setChecked(c.Additive);
        Form->Multiplier->setChecked(!c.Additive);
        Form->Button1Click();
        EXPECT_TRUE(Form->Curve2Enabled(1)) << c.Factor;
        EXPECT_EQ(Form->Curve2Graphic(1), 2);
        EXPECT_EQ(Form->Curve2Name(1), "Position");
        EXPECT_EQ(Form->ScaleFactor(1), c.Expected) << c.Factor;
        EXPECT_EQ(Form->Additive(1), c.Additive);
        EXPECT_EQ(Form->Y2Label->text(), LanguageText(kMsgCurveTwo) + "Position");
    }

    // Graphic 3's record with a factor that is no number: refused, nothing changes.
    Dialogs.History.clear();
    Form->RadioButtons[2]->setChecked(true);
    Form->RadioButtonClick(3);
    ChooseListEntry(0);
    Form->EditScaleFactor->setText("x1");
    Form->Button1Click();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{NotAFloatText("x1")});
    EXPECT_FALSE(Form->Curve2Enabled(3));
    EXPECT_EQ(Form->Curve2Graphic(3), 0);
    EXPECT_EQ(Form->Curve2Graphic(1), 2) << "graphic 1's record is untouched";
    Form->close();
}

TEST_F(GraficOptionTest, ClosingClampsTheSampleTimeAndKeepsItInTheConfiguration) {
    struct Case {
        const char* Text;
        int32_t Value;
        const char* Message; // nothing when not clamped
    };
    const Case cases[] = {
        {"0", 1, "Grafic-Sample-Time is set to 1 !!"},
        {"-4", 1, "Grafic-Sample-Time is set to 1 !!"},
        {"5000", 1200, "Grafic-Sample-Time is set to 1200 !!"},
        {"40", 40, nullptr},
    };
    const QString iniPath = ConfigFileName(Config.ProgramDir, BrandTitle);
    for (const Case& c : cases) {
        Activate();
        Form->EditGrafSampleTime->setText(QString::fromLatin1(c.Text));
        Form->Button2->click();
        EXPECT_FALSE(Form->isVisible()) << c.Text;
        EXPECT_EQ(Config.GraphSampleTime, c.Value) << c.Text;
        const QStringList expected =
            c.Message ? QStringList{QString::fromLatin1(c.Message)} : QStringList{};
        EXPECT_EQ(Dialogs.MessageTexts(), expected) << c.Text;
        if (c.Message) {
            EXPECT_EQ(Dialogs.History.back().Caption, "Grafic-Sample-Time");
        }
        IniFile ini(iniPath);
        EXPECT_EQ(ini.ReadString("GrafikSampleTime", "SampleTime", ""), QString::number(c.Value));
    }

    // A text that is no integer keeps the form open and the sample time as it was.
    Activate();
    Form->EditGrafSampleTime->setText("12a");
    Form->Button2->click();
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{NotAnIntegerText("12a")});
    EXPECT_EQ(Config.GraphSampleTime, 40);
    Form->EditGrafSampleTime->setText("40");
    Form->close();
}

TEST_F(GraficOptionTest, RecordsResetAndSetByIndex) {
    Form->SetCurveOption(4, true, 3, 2.0f, "Torque", true);
    Form->SetCurveOption(5, true, 1, 9.0f, "Out", true);
    Form->SetCurveOption(-1, true, 1, 9.0f, "Out", true);
    EXPECT_TRUE(Form->Curve2Enabled(5));
    EXPECT_EQ(Form->Curve2Name(5), "Torque");
    EXPECT_FALSE(Form->Curve2Enabled(1)) << "an index outside 0..4 is ignored";
    Form->ResetCurveOptions();
    for (int n = 1; n <= 5; ++n) {
        EXPECT_FALSE(Form->Curve2Enabled(n));
        EXPECT_EQ(Form->ScaleFactor(n), 1.0f);
        EXPECT_EQ(Form->Curve2Graphic(n), 0);
        EXPECT_TRUE(Form->Curve2Name(n).isEmpty());
        EXPECT_FALSE(Form->Additive(n));
    }
}

TEST_F(GraficOptionTest, ProgressFormShowsAFileTransfer) {
    ASSERT_NE(GrafProgFrm, nullptr);
    GraphicFileProgress& progress = *GrafProgFrm;
    progress.Begin("Graphic-File", "Saving ...", 500000);
    EXPECT_TRUE(GrafProgFrm->isVisible());
    EXPECT_EQ(GrafProgFrm->windowTitle(), "Graphic-File");
    EXPECT_EQ(GrafProgFrm->Label1->text(), "Saving ...");
    progress.Step(250000);
    EXPECT_EQ(GrafProgFrm->ProgressBar1->value(), 250000);
    progress.Step(600000);
    EXPECT_EQ(GrafProgFrm->ProgressBar1->value(), 500000);
    progress.End();
    EXPECT_FALSE(GrafProgFrm->isVisible());
    EXPECT_TRUE(TraceList().join('\n').contains("Show GrafProgress-Form"));
}

} // namespace
