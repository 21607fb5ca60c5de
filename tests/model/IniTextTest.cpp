#include "app/model/IniText.h"

#include <gtest/gtest.h>

namespace {

struct CutCase {
    const char* input;
    const char* expected;
};

class CutIniCommentTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutIniCommentTest, CutsAtTheFirstSemicolonAndRightTrims) {
    EXPECT_EQ(CutIniComment(QString::fromUtf8(GetParam().input)),
              QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Table, CutIniCommentTest,
                         ::testing::Values(CutCase{"  12 ; comment", "  12"}, CutCase{"abc", "abc"},
                                           CutCase{";x", ""}, CutCase{"", ""},
                                           CutCase{"a;b;c", "a"},
                                           CutCase{"Encoder 5 \t\r\n", "Encoder 5"},
                                           CutCase{"  lead", "  lead"}, CutCase{"x\t;y", "x"},
                                           CutCase{"   ", ""},
                                           CutCase{"Gr\xc3\xbc\xc3\x9f", "Gr\xc3\xbc\xc3\x9f"},
                                           CutCase{"0x1F\x01;", "0x1F"}));

} // namespace
