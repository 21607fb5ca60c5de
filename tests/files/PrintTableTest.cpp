// The print table and title block: what a print of the loaded device lists, in which groups, and
// the saved report's name.
#include "app/files/PrintTable.h"
#include "app/model/ModelLists.h"
#include "tests/files/PrintFixture.h"

#include <QLabel>
#include <QTabWidget>

using namespace printfixture;

namespace {

TPrintRecord Parameter(const QString& page, const QString& name, const QString& value,
                       const QString& unit) {
    return {name, value, unit, page, QString()};
}

TPrintRecord Cam(const QString& name, const QString& track, const QString& ends) {
    return {name, ends, QString(), QStringLiteral("CamList"), track};
}

class PrintTableTest : public PrintWindowTest {
protected:
    TPrintTable Build() const {
        return BuildPrintTable(CollectPrintPages(*Window->PageControl1, *PrmComboList),
                               FindCamNames(*PrmComboList), std::span<const TCamRow>(CamTable));
    }
};

TEST_F(PrintTableTest, ListsTheCamsThenEveryPageWithItsOwnValuesOnce) {
    LoadDevice();
    FillCams();
    const TPrintTable table = Build();
    const QList<TPrintRecord> expected = {
        Cam("Cam1", "Track1", "Cam-Start = 100  , Cam-End = 200"),
        Cam("Cam2", "Track1", "Cam-Start = 300  , Cam-End = 450"),
        Cam("Cam1", "Track2", "Cam-Start = 1000  , Cam-End = 1200"),
        Cam("Cam2", "Track2", "Cam-Start = 1300  , Cam-End = 1400"),
        // "Offset" stands on both pages: each page prints its own row.
        Parameter("Output", "Offset", "25", "mm"),
        Parameter("Output", "Direction", "Counter-clockwise", ""),
        Parameter("Output", "Resolution", "4096", "Steps/rev"),
        Parameter("Input", "Offset", "-7", "Steps"),
        Parameter("Input", "Filter time", "12", "ms"),
    };
    ASSERT_EQ(table.Records.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const TPrintRecord& got = table.Records[i];
        EXPECT_EQ(got, expected[i])
            << i << ": " << got.HEADER.toStdString() << " | " << got.NOCKENBAHN.toStdString()
            << " | " << got.PRMNAME.toStdString() << " | " << got.PRMTEXT.toStdString() << " | "
            << got.PRMUNIT.toStdString();
    }

    // Group breaks: the cam list, its second track, and each page.
    QList<qsizetype> headers, tracks;
    for (qsizetype i = 0; i < table.Records.size(); ++i) {
        if (table.HeaderBreak(i))
            headers.append(i);
        if (table.TrackBreak(i))
            tracks.append(i);
    }
    EXPECT_EQ(headers, (QList<qsizetype>{0, 4, 7}));
    EXPECT_EQ(tracks, (QList<qsizetype>{0, 2, 4, 7}));
}

TEST_F(PrintTableTest, HiddenRowsAndRowsWithoutNameOnTheirPageAreNotPrinted) {
    LoadDevice();
    // The user's view: a hidden parameter does not appear on its page, so not in the print.
    for (TPrmCombo* row : *PrmComboList) {
        if (row->Item->PrmNo == 0x1002)
            row->NameLabel->hide();
    }
    const TPrintTable table = Build();
    QStringList names;
    for (const TPrintRecord& record : table.Records)
        names.append(record.HEADER + "/" + record.PRMNAME);
    EXPECT_EQ(names.join(" | "), "CamList/Cam1 | CamList/Cam2 | CamList/Cam1 | CamList/Cam2 | "
                                 "Output/Offset | Output/Direction | Input/Offset | "
                                 "Input/Filter time")
        << "the live position's label is hidden, start and end have none on the page";
}

TEST(PrintTableRules, CamsNeedBothCamRowsAndOnlyUsedRowsPrint) {
    TCamRow cams[4] = {
        {1, 0, 0, 5, 6, 0, 0, 0, 0}, {0, 1, 0, 7, 8, 0, 0, 0, 0}, {1, 1, 0, 9, 10, 0, 0, 0, 0}, {}};
    const TPrintPage page{QStringLiteral("General"),
                          {QStringLiteral("Cam"), QStringLiteral("Gain")},
                          {{QStringLiteral("Cam"), 0x6003, QStringLiteral("1"), QString()},
                           {QStringLiteral("Gain"), 0x0100, QStringLiteral("3"), QString()}}};

    const TPrintTable without = BuildPrintTable({page}, std::nullopt, cams);
    ASSERT_EQ(without.Records.size(), 1) << "no cam list without the cam rows; 0x6003 never";
    EXPECT_EQ(without.Records[0].PRMNAME, "Gain");

    const TPrintTable with =
        BuildPrintTable({page}, TCamNames{QStringLiteral("N"), QStringLiteral("B")}, cams);
    QStringList names;
    for (const TPrintRecord& record : with.Records)
        names.append(record.NOCKENBAHN + ":" + record.PRMNAME);
    EXPECT_EQ(names.join(" | "), "B1:N1 | B1:N2 | :Gain");
}

TEST(PrintTableRules, TheLogInLinesBelongToHashDevicesOnly) {
    TPrintTitleSource source;
    source.DeviceComboText = QStringLiteral("QHE 36 Hash");
    source.LogIn = {QStringLiteral("meier"), QStringLiteral("M-07")};
    source.Memo = {QStringLiteral("a"),      QString(),           QStringLiteral("c"),
                   QStringLiteral("d"),      QStringLiteral("e"), QStringLiteral("f"),
                   QStringLiteral("seventh")};
    source.ArtShown = false;
    source.ArtText = QStringLiteral("123");
    source.SerShown = true;
    source.SerText = QStringLiteral("678");

    const TPrintTitle plain = BuildPrintTitle(source);
    EXPECT_FALSE(plain.LogInShown);
    EXPECT_TRUE(plain.LoggedInUser.isEmpty() && plain.MaschNo.isEmpty());
    EXPECT_EQ(plain.HeadLine, "Parameter-Print  QHE 36 Hash");
    EXPECT_EQ(plain.ArtNo, "Art.-No :  ---");
    EXPECT_EQ(plain.SerNo, "Ser.-No :  678");
    EXPECT_EQ(plain.CommentLines.back(), "f") << "six memo lines at most";
    EXPECT_FALSE(plain.BarcodeShown);
    EXPECT_EQ(plain.BarcodeLabel, "ZQIC : ---");
    EXPECT_EQ(plain.ProjectCaption, LanguageText(25));

    source.HashDevice = true;
    source.ZQICText = QStringLiteral("ZQ4711");
    const TPrintTitle hashed = BuildPrintTitle(source);
    EXPECT_TRUE(hashed.LogInShown);
    EXPECT_EQ(hashed.UserCaption, "Logged In User");
    EXPECT_EQ(hashed.LoggedInUser, "meier");
    EXPECT_EQ(hashed.MaschNoCaption, "Masch.No");
    EXPECT_EQ(hashed.MaschNo, "M-07");
    EXPECT_TRUE(hashed.BarcodeShown);
    EXPECT_EQ(hashed.BarcodeLabel, "ZQIC : ZQ4711");
}

TEST(PrintTableRules, SavedReportNamesAreValidFileNamesWithoutDots) {
    struct Case {
        const char* Article;
        const char* Serial;
        const char* Date;
        const char* Time;
        const char* Name;
    };
    const Case cases[] = {
        {"123-45", "678", "01.02.2024", "10:11:12", "123-45_678_01_02_2024_10_11_12.qrp"},
        // Device texts cannot leave the data folder or hide the extension.
        {"../x", "a/b", "2/1/24", "10:11:12", "___x_a_b_2_1_24_10_11_12.qrp"},
        {"---", "---", "01.02.2024", "10:11:12", "---_---_01_02_2024_10_11_12.qrp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SavedReportName(c.Article, c.Serial, c.Date, c.Time), c.Name) << c.Article;
}

} // namespace
