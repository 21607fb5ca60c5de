// The device's error and information texts: first match in file order, the fallback texts.
#include "app/model/TextLists.h"
#include "app/model/LanguageTable.h"

#include <gtest/gtest.h>

namespace {

template <class List, class Item> void AddText(List& list, int number, const QString& text) {
    auto* item = new Item;
    item->Number = number;
    item->Text = text;
    list.Add(item);
}

class TextListsTest : public ::testing::Test {
protected:
    void SetUp() override { SetLanguage(QStringLiteral("ENG")); }
};

TEST_F(TextListsTest, ErrorTextIsTheFirstOfItsNumber) {
    TErrorTextList list;
    AddText<TErrorTextList, TErrorTextItem>(list, 5, QStringLiteral("Overtemperature"));
    AddText<TErrorTextList, TErrorTextItem>(list, 3, QStringLiteral("Supply low"));
    AddText<TErrorTextList, TErrorTextItem>(list, 5, QStringLiteral("second five"));

    EXPECT_EQ(list.GetText(5), QStringLiteral("Overtemperature"));
    EXPECT_EQ(list.GetText(3), QStringLiteral("Supply low"));
}

TEST_F(TextListsTest, InfoTextIsTheFirstOfItsNumber) {
    TInfoTextList list;
    AddText<TInfoTextList, TInfoTextItem>(list, 9, QStringLiteral("Line one\nLine two"));
    AddText<TInfoTextList, TInfoTextItem>(list, 9, QStringLiteral("later"));

    EXPECT_EQ(list.GetText(9), QStringLiteral("Line one\nLine two"));
}

TEST_F(TextListsTest, UnknownNumbersGiveTheMessageTexts) {
    TErrorTextList errors;
    TInfoTextList infos;
    AddText<TErrorTextList, TErrorTextItem>(errors, 1, QStringLiteral("one"));
    AddText<TInfoTextList, TInfoTextItem>(infos, 1, QStringLiteral("one"));

    EXPECT_EQ(errors.GetText(2), LanguageText(122));
    EXPECT_EQ(infos.GetText(12), LanguageText(200) + QStringLiteral("  12") + LanguageText(122));
    EXPECT_EQ(infos.GetText(-4), LanguageText(200) + QStringLiteral("  -4") + LanguageText(122));
    EXPECT_EQ(TInfoTextList().GetText(0),
              LanguageText(200) + QStringLiteral("  0") + LanguageText(122));
}

TEST_F(TextListsTest, UnknownNumbersInEnglish) {
    EXPECT_EQ(TErrorTextList().GetText(12), QStringLiteral("Unknown !"));
    EXPECT_EQ(TInfoTextList().GetText(12), QStringLiteral("Message-No :   12Unknown !"));
    EXPECT_EQ(TInfoTextList().GetText(7), QStringLiteral("Message-No :   7Unknown !"));
}

} // namespace
