#include "app/program/StartSwitches.h"

#include <gtest/gtest.h>

namespace {

StartSwitches Evaluate(std::initializer_list<const char*> words, uint8_t remote = 0) {
    QStringList arguments{QStringLiteral("/opt/zq/Quantrel")};
    for (const char* word : words)
        arguments.append(QString::fromUtf8(word));
    return EvaluateStartSwitches(arguments, remote);
}

TEST(StartSwitches, EveryWordSetsItsBitWhateverItsCase) {
    const struct {
        const char* Word;
        uint16_t Bit;
    } cases[] = {
        {"graf", 0x1},     {"HEX", 0x2},          {"Tab", 0x4},
        {"visa", 0x20},    {"dbe", 0x40},         {"AUTOPROG", 0x100},
        {"devadr", 0x400}, {"remote_lan", 0x800}, {"Remote_Inet", 0x1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Word);
        EXPECT_EQ(Evaluate({c.Word}).Flags, c.Bit);
    }
}

TEST(StartSwitches, WordsMustMatchWhole) {
    EXPECT_EQ(Evaluate({"hex2", "xgraf", "tab ", "-hex", "noie", "test_dll"}).Flags, 0);
}

TEST(StartSwitches, ParameterFileAndServiceWordKeepThePathsCase) {
    const StartSwitches s = Evaluate({"/home/Anna/Encoders/X.PRM", "HEX"});
    EXPECT_EQ(s.Flags, 0x80 | 0x2);
    EXPECT_EQ(s.PrmFile, QStringLiteral("/home/Anna/Encoders/X.PRM"));
    EXPECT_TRUE(s.GrfFile.isEmpty());
}

TEST(StartSwitches, GraphicFileAndCombinations) {
    const StartSwitches s = Evaluate({"Run1.Grf", "graf", "autoprog", "a.prm"});
    EXPECT_EQ(s.Flags, 0x200 | 0x1 | 0x100 | 0x80);
    EXPECT_EQ(s.GrfFile, QStringLiteral("Run1.Grf"));
    EXPECT_EQ(s.PrmFile, QStringLiteral("a.prm"));
    // The extension counts, not a name that merely contains it.
    EXPECT_EQ(Evaluate({"x.prm.bak", "prm", "grf"}).Flags, 0);
}

TEST(StartSwitches, RemoteFlagsMergeFirst) {
    EXPECT_EQ(Evaluate({}, 1).Flags, 0x1);
    EXPECT_EQ(Evaluate({}, 2).Flags, 0x4);
    EXPECT_EQ(Evaluate({}, 4).Flags, 0x2);
    EXPECT_EQ(Evaluate({"dbe"}, 7).Flags, 0x1 | 0x2 | 0x4 | 0x40);
}

TEST(StartSwitches, EachCheckStartsFromScratchAndKeepsFilesWhenNoneIsGiven) {
    StartPrmFile = QStringLiteral("earlier.prm");
    StartGrfFile.clear();
    RemoteEnableFlags = 4;
    SetCommandLine({QStringLiteral("Quantrel"), QStringLiteral("graf")});
    EXPECT_EQ(CheckStartSwitches(), 0x1 | 0x2);
    EXPECT_EQ(StartPrmFlags, 0x1 | 0x2);
    EXPECT_EQ(StartPrmFile, QStringLiteral("earlier.prm"));

    RemoteEnableFlags = 0;
    SetCommandLine(
        {QStringLiteral("Quantrel"), QStringLiteral("Next.PRM"), QStringLiteral("g.grf")});
    EXPECT_EQ(CheckStartSwitches(), 0x80 | 0x200);
    EXPECT_EQ(StartPrmFile, QStringLiteral("Next.PRM"));
    EXPECT_EQ(StartGrfFile, QStringLiteral("g.grf"));
}

} // namespace
