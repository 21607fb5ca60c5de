// The model lists' common behaviour (order, append at the tail, ownership) and the ownership of
// pages and rows whatever order they are cleared in.
#include "app/model/ModelLists.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A number that tells the elements of a list apart, kept in a field of each element type.
TPrmItem TaggedItems[10];
void SetTag(TPrmItem& item, int tag) {
    item.PrmNo = static_cast<std::uint16_t>(tag);
}
int Tag(const TPrmItem& item) {
    return item.PrmNo;
}
void SetTag(TPrmCombo& row, int tag) {
    row.Item = &TaggedItems[tag];
}
int Tag(const TPrmCombo& row) {
    return static_cast<int>(row.Item - TaggedItems);
}
void SetTag(TDeviceFile& device, int tag) {
    device.FileName = QString::number(tag);
}
int Tag(const TDeviceFile& device) {
    return device.FileName.toInt();
}
void SetTag(TErrorTextItem& text, int tag) {
    text.Number = tag;
}
int Tag(const TErrorTextItem& text) {
    return text.Number;
}
void SetTag(TInfoTextItem& text, int tag) {
    text.Number = tag;
}
int Tag(const TInfoTextItem& text) {
    return text.Number;
}

template <class List> std::vector<int> Tags(const List& list) {
    std::vector<int> tags;
    for (const auto* element : list)
        tags.push_back(Tag(*element));
    return tags;
}

template <class List> class ModelListTest : public ::testing::Test {
protected:
    using Element = std::remove_pointer_t<decltype(std::declval<List>().Head())>;
    static Element* Make(int tag) {
        auto* element = new Element;
        SetTag(*element, tag);
        return element;
    }
};

using AddLists =
    ::testing::Types<TPrmList, TPrmComboList, TDeviceList, TErrorTextList, TInfoTextList>;
TYPED_TEST_SUITE(ModelListTest, AddLists);

// Freeing is watched by the leak checker of the sanitizer build.
TYPED_TEST(ModelListTest, KeepsOrderAndStartsAgainAfterClear) {
    TypeParam list;
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Head(), nullptr);

    for (int tag : {1, 2, 3})
        list.Add(this->Make(tag));
    EXPECT_EQ(Tags(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.Count(), 3);

    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Count(), 0);

    auto* fresh = this->Make(7);
    list.Add(fresh);
    EXPECT_EQ(list.Head(), fresh);
    EXPECT_EQ(fresh->Next, nullptr);
    list.Add(this->Make(8));
    list.Add(this->Make(7));
    EXPECT_EQ(Tags(list), (std::vector<int>{7, 8, 7}));
    // The list's destructor frees what it still holds.
}

TEST(ModelLists, CreatedOnceAndFreedToNone) {
    CreateModelLists();
    TPrmList* const prmList = PrmList;
    ASSERT_NE(PrmList, nullptr);
    ASSERT_NE(PrmTabList, nullptr);
    ASSERT_NE(PrmComboList, nullptr);
    ASSERT_NE(DeviceList, nullptr);
    ASSERT_NE(ErrorTextList, nullptr);
    ASSERT_NE(InfoTextList, nullptr);

    PrmList->Add(new TPrmItem);
    CreateModelLists(); // a second call keeps the lists and what they hold
    EXPECT_EQ(PrmList, prmList);
    EXPECT_EQ(PrmList->Count(), 1);

    FreeModelLists();
    EXPECT_EQ(PrmList, nullptr);
    EXPECT_EQ(PrmTabList, nullptr);
    EXPECT_EQ(PrmComboList, nullptr);
    EXPECT_EQ(DeviceList, nullptr);
    EXPECT_EQ(ErrorTextList, nullptr);
    EXPECT_EQ(InfoTextList, nullptr);
    FreeModelLists(); // nothing left to free
}

// A page with two rows whose controls sit on the page, as the type-file reader builds them.
struct PageWithRows {
    TPrmTabList pages;
    TPrmComboList rows;
    QPointer<QWidget> page;
    std::vector<TPrmCombo*> rowList;

    PageWithRows() {
        auto* sheet = new TPrmTabSheet;
        page = sheet->TabSheet;
        pages.AddTabSheet(sheet, sheet->TabSheet, kPlainPage);
        for (int i = 0; i < 2; ++i) {
            auto* row = new TPrmCombo;
            row->NameLabel = new QLabel(QStringLiteral("Name"), page);
            row->ValueBox = new QComboBox(page);
            row->UnitLabel = new QLabel(QStringLiteral("mm"), page);
            rows.Add(row);
            rowList.push_back(row);
        }
    }
};

TEST(ModelListsOwnership, RowsClearedBeforePagesFreeTheirControlsOnly) {
    PageWithRows model;
    QPointer<QLabel> name = model.rowList[0]->NameLabel;
    QPointer<QComboBox> box = model.rowList[1]->ValueBox;

    model.rows.Clear();
    EXPECT_TRUE(name.isNull());
    EXPECT_TRUE(box.isNull());
    ASSERT_FALSE(model.page.isNull());
    EXPECT_TRUE(model.page->findChildren<QWidget*>().isEmpty());

    model.pages.Clear();
    EXPECT_TRUE(model.page.isNull());
}

TEST(ModelListsOwnership, PagesClearedBeforeRowsLeaveRowsWithoutControls) {
    PageWithRows model;
    model.pages.Clear();
    EXPECT_TRUE(model.page.isNull());
    for (TPrmCombo* row : model.rows) {
        EXPECT_TRUE(row->NameLabel.isNull());
        EXPECT_TRUE(row->ValueBox.isNull());
        EXPECT_TRUE(row->UnitLabel.isNull());
    }
    // Freeing the rows now must not touch the controls the page already freed.
    model.rows.Clear();
    EXPECT_TRUE(model.rows.IsEmpty());
}

TEST(ModelListsOwnership, PagesWhoseOwnerWentFirstAreNotFreedTwice) {
    auto owner = std::make_unique<QWidget>();
    TPrmTabList pages(owner.get());
    auto* sheet = new TPrmTabSheet(owner.get());
    pages.AddTabSheet(sheet, sheet->TabSheet, kCamPage);
    EXPECT_EQ(sheet->TabSheet->parent(), owner.get());

    owner.reset(); // the main window frees its children
    EXPECT_TRUE(sheet->TabSheet.isNull());
    pages.Clear();
    EXPECT_TRUE(pages.IsEmpty());
}

TEST(ModelListsOwnership, FreeModelListsWithRowsAndCamPage) {
    CreateModelLists();
    auto* sheet = new TPrmTabSheet;
    QPointer<QWidget> page = sheet->TabSheet;
    PrmTabList->AddTabSheet(sheet, sheet->TabSheet, kCamPage);
    auto* item = new TPrmItem;
    PrmList->Add(item);
    auto* row = new TPrmCombo;
    row->Item = item;
    row->ValueBox = new QComboBox(page);
    PrmComboList->Add(row);

    FreeModelLists();
    EXPECT_TRUE(page.isNull());
}

} // namespace

namespace {

TEST(PrmComboListLookup, FindsTheFirstRowOfANumberAndForgetsRowsOnClear) {
    TPrmItem first, second, other;
    first.PrmNo = second.PrmNo = 0x0205;
    other.PrmNo = 0x0300;
    TPrmComboList rows;
    auto* a = new TPrmCombo;
    a->Item = &first;
    auto* b = new TPrmCombo;
    b->Item = &second;
    auto* late = new TPrmCombo; // given its item only after it joined the list
    rows.Add(a);
    rows.Add(b);
    rows.Add(late);
    late->Item = &other;
    EXPECT_EQ(rows.FindByPrmNo(0x0205), a);
    EXPECT_EQ(rows.FindByPrmNo(0x0300), late);
    EXPECT_EQ(rows.FindByPrmNo(0x0999), nullptr);
    rows.Clear();
    EXPECT_EQ(rows.FindByPrmNo(0x0205), nullptr);
}

} // namespace
