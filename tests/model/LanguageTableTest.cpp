#include "app/model/LanguageTable.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <climits>
#include <set>

namespace {

// Language numbers as CurrentLanguage holds them.
constexpr int kGerman = 0;
constexpr int kEnglish = 1;
constexpr int kItalian = 2;
constexpr int kFrench = 3;
constexpr int kSpanish = 4;
constexpr int kTextLanguages[] = {kGerman, kEnglish, kItalian, kFrench, kSpanish};

// Messages that no part of the program uses and that therefore carry no text.
const std::set<int> kUnusedMessages = {145, 222};

// The language is global state; every test leaves it as it found it.
class LanguageTableTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = CurrentLanguage; }
    void TearDown() override { CurrentLanguage = saved_; }

    static QString TextIn(int language, int index) {
        CurrentLanguage = language;
        return LanguageText(index);
    }

private:
    int saved_ = 0;
};

QStringList Placeholders(const QString& text) {
    static const QRegularExpression placeholder(QStringLiteral("%[du]"));
    QStringList found;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text))
        found << match.captured();
    return found;
}

TEST_F(LanguageTableTest, SetLanguageAcceptsOnlyTheExactUpperCaseCodes) {
    struct Case {
        const char* code;
        int language;
    };
    const Case cases[] = {
        {"GER", 0},  {"ENG", 1}, {"ITA", 2}, {"FRA", 3}, {"ESP", 4},
        {"SWE", 5},  {"SOU", 6}, {"eng", 0}, {"Eng", 0}, {"ENG ", 0},
        {" ENG", 0}, {"EN", 0},  {"", 0},    {"DEU", 0}, {"XYZ", 0},
    };
    for (const Case& c : cases) {
        CurrentLanguage = 3; // an unknown code must not leave the previous language in place
        SetLanguage(QString::fromLatin1(c.code));
        EXPECT_EQ(CurrentLanguage, c.language) << "code '" << c.code << "'";
    }
}

TEST_F(LanguageTableTest, LowerCaseEnglishCodeGivesGermanTexts) {
    SetLanguage(QStringLiteral("eng"));
    EXPECT_EQ(LanguageText(38),
              QStringLiteral("Eingabewert < Minimalwert !\nWertebereich %d bis %d"));
}

TEST_F(LanguageTableTest, ValueCheckMessagesInEveryLanguage) {
    struct Case {
        const char* code;
        int index;
        QString text;
    };
    const QString english190 = QStringLiteral("InputValue > MaxValue !\nValueRange %d to %u");
    const Case cases[] = {
        {"ENG", 38, QStringLiteral("InputValue < MinValue !\nValueRange %d to %d")},
        {"GER", 38, QStringLiteral("Eingabewert < Minimalwert !\nWertebereich %d bis %d")},
        {"ENG", 39, QStringLiteral("Please input valid value \n for Parameter : ")},
        {"GER", 39, QStringLiteral("Bitte einen gültigen Wert eingeben \n für Parameter : ")},
        {"ENG", 40, QStringLiteral("InputValue > MaxValue !\nValueRange %d to %d")},
        {"GER", 40, QStringLiteral("Eingabewert > Maximalwert !\nWertebereich %d bis %d")},
        {"ENG", 190, english190},
        {"GER", 190, QStringLiteral("Eingabewert > Maximalwert !\nWertebereich %d bis %u")},
        {"ESP", 190, english190},
        {"XYZ", 190, QStringLiteral("Eingabewert > Maximalwert !\nWertebereich %d bis %u")},
    };
    for (const Case& c : cases) {
        SetLanguage(QString::fromLatin1(c.code));
        EXPECT_EQ(LanguageText(c.index), c.text) << c.code << " message " << c.index;
    }
    // The other translations of 38 and 190 exist and are not the English wording.
    for (int language : {kItalian, kFrench}) {
        for (int index : {38, 190}) {
            EXPECT_NE(TextIn(language, index), TextIn(kEnglish, index))
                << "language " << language << " message " << index;
        }
    }
    EXPECT_NE(TextIn(kSpanish, 38), TextIn(kEnglish, 38));
}

TEST_F(LanguageTableTest, SwedishAndSouthernSlotsAreEmptyEverywhere) {
    for (const char* code : {"SWE", "SOU"}) {
        SetLanguage(QString::fromLatin1(code));
        for (int index = 0; index < kLanguageTextCount; ++index) {
            EXPECT_TRUE(LanguageText(index).isEmpty()) << code << " message " << index;
        }
    }
}

TEST_F(LanguageTableTest, IndexesPastTheMessagesAreEmptyInEveryLanguage) {
    for (int language : kTextLanguages) {
        for (int index = kMessageCount; index < kLanguageTextCount; ++index) {
            EXPECT_TRUE(TextIn(language, index).isEmpty())
                << "language " << language << " message " << index;
        }
    }
}

TEST_F(LanguageTableTest, IndexOutsideTheTableGivesAnEmptyText) {
    for (int language : kTextLanguages) {
        for (int index :
             {-1, -240, kLanguageTextCount, kLanguageTextCount + 1, 100000, INT_MIN, INT_MAX}) {
            EXPECT_TRUE(TextIn(language, index).isEmpty())
                << "language " << language << " index " << index;
        }
    }
}

TEST_F(LanguageTableTest, LanguageNumberOutsideTheSlotsReadsGerman) {
    const QString german0 = TextIn(kGerman, 0);
    for (int language : {7, 8, -1, INT_MAX}) {
        EXPECT_EQ(TextIn(language, 0), german0) << "language " << language;
        EXPECT_TRUE(TextIn(language, 300).isEmpty()) << "language " << language;
    }
}

TEST_F(LanguageTableTest, EnglishListHasEveryMessage) {
    for (int index = 0; index < kMessageCount; ++index) {
        const QString text = TextIn(kEnglish, index);
        EXPECT_EQ(text.isEmpty(), kUnusedMessages.count(index) == 1) << "message " << index;
    }
}

TEST_F(LanguageTableTest, EnglishTextsKeepBlanksAndLineBreaksExactly) {
    struct Case {
        int index;
        QString text;
    };
    const Case cases[] = {
        {0, QStringLiteral("File not found !")},
        {2, QStringLiteral(
                "Time for cyclic reading  parameter Nr %d.%d wrong !\nCycle-time is set to  "
                "100 ms")},
        {24, QStringLiteral("Parameter-table for device :  ")},
        {26, QStringLiteral("Worker    :   ")},
        {41, QStringLiteral("  Device : ")},
        {51, QStringLiteral(" not available !\nOnline functions are disabled !")},
        {95, QStringLiteral(
                 "Device-file not available !\nPlease ask Fa.Zequent for following file :\n")},
        {139, QStringLiteral("    Restore Security-copy")},
        {144, QStringLiteral("File could not be stored !!")},
        {146, QStringLiteral("Remote-connection established !")},
        {181, QStringLiteral("ZQ USB-Adapter not available or driver\nnot  correct installed !!")},
        {218, QStringLiteral(
                  "This Prm-File was created with an older version of the device.\nYou can use "
                  "the data (press OK),but the following parameters didn't exist or were "
                  "changed : ")},
        {221, QStringLiteral("Only Address-Range from 0xA360 - 0xA367 allowed !")},
        {223, QStringLiteral("Hash-Section corrupt !\nFile could not be loaded !")},
        {230, QStringLiteral(" would be created.\nPlease send or mail it to Fa. Tramvik !")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextIn(kEnglish, c.index), c.text) << "message " << c.index;
    }

    const QStringList bde = TextIn(kEnglish, 231).split(u'\n');
    ASSERT_EQ(bde.size(), 3);
    EXPECT_TRUE(bde[0].contains(QStringLiteral("Borland Database Engine")));
    EXPECT_EQ(bde[2], QStringLiteral("Install now ?"));
}

TEST_F(LanguageTableTest, MissingTranslationsShowTheEnglishWording) {
    struct Translation {
        int language;
        std::set<int> englishWording;
    };
    Translation translations[] = {
        {kItalian, {167}},
        {kFrench, {54, 58, 63, 148, 149, 162, 163}},
        {kSpanish, {33, 92, 190}},
    };
    for (int index = 218; index < kMessageCount; ++index)
        translations[0].englishWording.insert(index);
    for (const Translation& translation : translations) {
        for (int index : translation.englishWording) {
            EXPECT_EQ(TextIn(translation.language, index), TextIn(kEnglish, index))
                << "language " << translation.language << " message " << index;
        }
    }
}

TEST_F(LanguageTableTest, EveryMessageTranslatedIntoGerman) {
    int sameAsEnglish = 0;
    for (int index = 0; index < kMessageCount; ++index) {
        const QString german = TextIn(kGerman, index);
        EXPECT_EQ(german.isEmpty(), kUnusedMessages.count(index) == 1) << "message " << index;
        if (!german.isEmpty() && german == TextIn(kEnglish, index))
            ++sameAsEnglish;
    }
    // Words such as "Parameter" are the same in both languages; whole slots are not.
    EXPECT_LT(sameAsEnglish, 5);
}

// Callers pass the English text's arguments and put texts side by side, so a translation must keep
// the placeholders and the leading and trailing blanks and line breaks of the English text.
TEST_F(LanguageTableTest, TranslationsKeepPlaceholdersAndEdges) {
    const std::set<std::pair<int, int>> fewerPlaceholders = {{kItalian, 3}, {kFrench, 117}};
    for (int language : {kGerman, kItalian, kFrench, kSpanish}) {
        for (int index = 0; index < kMessageCount; ++index) {
            const QString english = TextIn(kEnglish, index);
            const QString text = TextIn(language, index);
            const QString where = QStringLiteral("language %1 message %2").arg(language).arg(index);
            EXPECT_FALSE(text.contains(u'\\')) << where.toStdString();
            if (english.isEmpty()) {
                EXPECT_TRUE(text.isEmpty()) << where.toStdString();
                continue;
            }
            ASSERT_FALSE(text.isEmpty()) << where.toStdString();
            if (!fewerPlaceholders.count({language, index})) {
                EXPECT_EQ(Placeholders(text), Placeholders(english)) << where.toStdString();
            }
            EXPECT_EQ(text.front().isSpace(), english.front().isSpace()) << where.toStdString();
            EXPECT_EQ(text.back().isSpace(), english.back().isSpace()) << where.toStdString();
            EXPECT_EQ(text.front() == u'\n', english.front() == u'\n') << where.toStdString();
            EXPECT_EQ(text.back() == u'\n', english.back() == u'\n') << where.toStdString();
        }
    }
}

TEST_F(LanguageTableTest, ShorterTranslationsDropPlaceholdersTheCallerStillFills) {
    EXPECT_EQ(Placeholders(TextIn(kItalian, 3)), QStringList{QStringLiteral("%d")});
    EXPECT_TRUE(Placeholders(TextIn(kFrench, 117)).isEmpty());
    // The caller passes the English text's arguments; the surplus is dropped, not misread.
    const QString italian = FormatText(TextIn(kItalian, 3), {12, 34});
    EXPECT_TRUE(italian.contains(QStringLiteral("12")));
    EXPECT_FALSE(italian.contains(QStringLiteral("34")));
    EXPECT_FALSE(italian.contains(u'%'));
    EXPECT_EQ(FormatText(TextIn(kFrench, 117), {5000}), TextIn(kFrench, 117));
}

TEST_F(LanguageTableTest, FormatTextFillsOnlyDecimalPlaceholders) {
    struct Case {
        QString text;
        std::initializer_list<qint64> args;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("ValueRange %d to %d"), {-5, 100}, QStringLiteral("ValueRange -5 to 100")},
        {QStringLiteral("ValueRange %d to %u"),
         {0, 4294967295LL},
         QStringLiteral("ValueRange 0 to 4294967295")},
        {QStringLiteral("%u"), {-1}, QStringLiteral("4294967295")},
        {QStringLiteral("%d"), {-1}, QStringLiteral("-1")},
        {QStringLiteral("Nr %d.%d"), {3, 17}, QStringLiteral("Nr 3.17")},
        {QStringLiteral(" group %d not correct !"),
         {2, 9, 11},
         QStringLiteral(" group 2 not correct !")},
        {QStringLiteral("Read cyclic"), {1, 2}, QStringLiteral("Read cyclic")},
        {QStringLiteral("Nr %d.%d"), {3}, QStringLiteral("Nr 3.%d")},
        {QStringLiteral("Nr %d"), {}, QStringLiteral("Nr %d")},
        {QStringLiteral("%s and %d"), {7}, QStringLiteral("%s and 7")},
        {QStringLiteral("100%% done, %d left"), {4}, QStringLiteral("100%% done, 4 left")},
        {QStringLiteral("%n%x%p%ld %d"), {8}, QStringLiteral("%n%x%p%ld 8")},
        {QStringLiteral("trailing %"), {1}, QStringLiteral("trailing %")},
        {QStringLiteral("%d%d"), {1, 2}, QStringLiteral("12")},
        {QString(), {1}, QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatText(c.text, c.args), c.expected) << c.text.toStdString();
    }
}

TEST_F(LanguageTableTest, FormatTextFillsTheTableTexts) {
    SetLanguage(QStringLiteral("ENG"));
    EXPECT_EQ(FormatText(LanguageText(190), {-100, 3000000000LL}),
              QStringLiteral("InputValue > MaxValue !\nValueRange -100 to 3000000000"));
    SetLanguage(QStringLiteral("GER"));
    EXPECT_EQ(FormatText(LanguageText(38), {1, 10}),
              QStringLiteral("Eingabewert < Minimalwert !\nWertebereich 1 bis 10"));
}

} // namespace
