#include "app/files/GraphicBuffers.h"
#include "app/model/LanguageTable.h"
#include "app/model/PrmList.h"
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

namespace {

// The sample time (in 50 ms steps) the tests record at where the time itself does not matter.
constexpr int32_t kSampleTime = 20;

TPrmItem* AddItem(TPrmList& list, uint16_t prmNo, int32_t cycleTime) {
    auto* item = new TPrmItem;
    item->PrmNo = prmNo;
    item->Name = QStringLiteral("P%1").arg(prmNo);
    item->CycleTime = cycleTime;
    list.Add(item);
    return item;
}

class GraphicBuffersTest : public ::testing::Test {
protected:
    GraphicBuffersTest() { Graphics.SetGraphModeOffered(true); }

    ScriptedDialogs Dialogs;
    GraphicBuffers Graphics;
};

TEST_F(GraphicBuffersTest, AddTakesSlotsInOrderAndRefusesNumbersAlreadyHeld) {
    struct Case {
        const char* Name;
        int32_t PrmNo;
        int ExpectedSlot;
    };
    const Case cases[] = {
        {"Speed", 0x0101, 1},
        {"Speed again", 0x0101, 0},
        // A free slot holds number 0, so once a slot is in use number 0 never enters.
        {"Zero", 0, 0},
        {"Position", 0x0102, 2},
        {"Negative", -5, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Graphics.AddGraphic(c.Name, c.PrmNo), c.ExpectedSlot) << c.Name;
    EXPECT_EQ(Graphics.GraphicCount(), 3);
    EXPECT_EQ(Graphics.GraphicName(1), "Speed");
    EXPECT_EQ(Graphics.GraphicName(2), "Position");
    EXPECT_EQ(Graphics.GraphicPrmNo(3), -5);
    EXPECT_TRUE(Dialogs.History.isEmpty());
}

TEST_F(GraphicBuffersTest, NumberZeroIsAcceptedAsTheFirstGraphic) {
    EXPECT_EQ(Graphics.AddGraphic("Zero", 0), 1);
    EXPECT_EQ(Graphics.AddGraphic("Zero again", 0), 0);
    EXPECT_EQ(Graphics.GraphicCount(), 1);
}

TEST_F(GraphicBuffersTest, NothingIsAddedWhileGraphModeIsNotOffered) {
    Graphics.SetGraphModeOffered(false);
    EXPECT_EQ(Graphics.AddGraphic("Speed", 1), 0);
    EXPECT_FALSE(Graphics.HasGraphics());
    // No buffer exists to take a sample.
    Graphics.SetGraphicSample1(0, 7);
    EXPECT_EQ(Graphics.GraphicSample1(0), 0);
}

TEST_F(GraphicBuffersTest, SixthGraphicShowsMessage100OnEveryAttemptAndKeepsTheFive) {
    for (int n = 1; n <= 5; ++n)
        ASSERT_EQ(Graphics.AddGraphic(QStringLiteral("G%1").arg(n), n), n);
    EXPECT_EQ(Graphics.AddGraphic("Sixth", 6), 0);
    EXPECT_EQ(Graphics.AddGraphic("Seventh", 7), 0);
    // A number already held is refused silently, before the count is looked at.
    EXPECT_EQ(Graphics.AddGraphic("G3 again", 3), 0);

    ASSERT_EQ(Dialogs.History.size(), 2);
    for (const auto& shown : Dialogs.History) {
        EXPECT_EQ(shown.Kind, DialogKind::Error);
        EXPECT_EQ(shown.Text, LanguageText(kMsgTooManyGraphics));
        EXPECT_EQ(shown.Buttons, DialogButtons(Ok));
    }
    EXPECT_EQ(Graphics.GraphicCount(), 5);
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(Graphics.GraphicName(n), QStringLiteral("G%1").arg(n));
        EXPECT_EQ(Graphics.GraphicPrmNo(n), n);
    }
}

TEST_F(GraphicBuffersTest, SamplesGoToTheSlotOfTheirParameterAtTheCommonIndex) {
    Graphics.AddGraphic("A", 10);
    Graphics.AddGraphic("B", 20);
    for (int32_t i = 0; i < 3; ++i) {
        Graphics.StoreGraphicSample(100 + i, 10);
        Graphics.StoreGraphicSample(-200 - i, 20);
        Graphics.StoreGraphicSample(999, 30); // not recorded
        Graphics.NextGraphicSample(kSampleTime);
    }
    EXPECT_EQ(Graphics.GraphicSampleCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Graphics.GraphicSample1(i), 100 + i);
        EXPECT_EQ(Graphics.GraphicSample2(i), -200 - i);
        // Slots above the count read 0 and take nothing.
        Graphics.SetGraphicSample3(i, 5);
        EXPECT_EQ(Graphics.GraphicSample3(i), 0);
    }
    // A new buffer starts filled with zeros.
    EXPECT_EQ(Graphics.GraphicSample1(3), 0);
}

TEST_F(GraphicBuffersTest, IndexStopsAtTheLastSampleAndOutOfRangeAccessIsIgnored) {
    Graphics.AddGraphic("A", 10);
    for (int32_t i = 0; i < kGraphicBufferLength + 5; ++i)
        Graphics.NextGraphicSample(kSampleTime);
    EXPECT_EQ(Graphics.GraphicSampleCount(), kGraphicLastIndex);
    Graphics.StoreGraphicSample(42, 10);
    EXPECT_EQ(Graphics.GraphicSample1(kGraphicLastIndex), 42);

    for (const int32_t index : {-1, kGraphicBufferLength, INT32_MIN, INT32_MAX}) {
        Graphics.SetGraphicSample1(index, 7);
        EXPECT_EQ(Graphics.GraphicSample1(index), 0) << index;
    }
}

TEST_F(GraphicBuffersTest, FullBufferIgnoresStoresUntilTheSamplesAreReset) {
    Graphics.AddGraphic("A", 10);
    Graphics.StoreGraphicSample(1, 10);
    Graphics.NextGraphicSample(kSampleTime);
    Graphics.StoreGraphicSample(2, 10);
    Graphics.SetGraphBufferFullShown();

    Graphics.StoreGraphicSample(99, 10);
    EXPECT_EQ(Graphics.GraphicSample1(1), 2);

    Graphics.ResetGraphicSamples();
    EXPECT_FALSE(Graphics.GraphBufferFullShown());
    EXPECT_EQ(Graphics.GraphicSampleCount(), 0);
    // Slots and recorded values stay; recording starts again at index 0.
    EXPECT_EQ(Graphics.GraphicCount(), 1);
    EXPECT_EQ(Graphics.GraphicSample1(1), 2);
    Graphics.StoreGraphicSample(77, 10);
    EXPECT_EQ(Graphics.GraphicSample1(0), 77);
}

TEST_F(GraphicBuffersTest, DroppedSlotKeepsItsPlaceAndValuesAndItsParameterCanComeBack) {
    TPrmList list;
    AddItem(list, 10, kGraphCycleTime);
    TPrmItem* second = AddItem(list, 20, kGraphCycleTime);
    AddItem(list, 30, kGraphCycleTime);
    AddItem(list, 40, 50);
    for (const TPrmItem* item : list)
        if (item->CycleTime == kGraphCycleTime)
            Graphics.AddGraphic(item->Name, item->PrmNo);
    Graphics.StoreGraphicSample(222, 20);
    Graphics.NextGraphicSample(kSampleTime);

    second->CycleTime = 50;
    EXPECT_EQ(Graphics.DropUnmarkedGraphics(list), 1u << 1);
    EXPECT_EQ(Graphics.GraphicCount(), 3);
    EXPECT_EQ(Graphics.GraphicSampleCount(), 1);
    EXPECT_EQ(Graphics.GraphicName(2), "");
    EXPECT_EQ(Graphics.GraphicPrmNo(2), 0);
    EXPECT_EQ(Graphics.GraphicSample2(0), 222);
    // The dropped slot no longer records its parameter.
    Graphics.StoreGraphicSample(333, 20);
    EXPECT_EQ(Graphics.GraphicSample2(1), 0);
    // Dropping again reports nothing new.
    EXPECT_EQ(Graphics.DropUnmarkedGraphics(list), 0u);

    // Marked again, the parameter takes the next slot, not its old one.
    second->CycleTime = kGraphCycleTime;
    EXPECT_EQ(Graphics.AddGraphic(second->Name, second->PrmNo), 4);
    EXPECT_EQ(Graphics.GraphicPrmNo(4), 20);
    EXPECT_EQ(Graphics.GraphicSample2(0), 222);
}

TEST_F(GraphicBuffersTest, ClearForgetsEverythingAndUnmarksTheParameters) {
    TPrmList list;
    TPrmItem* marked = AddItem(list, 10, kGraphCycleTime);
    TPrmItem* cyclic = AddItem(list, 20, 50);
    // Slots taken in another order than the list's.
    Graphics.AddGraphic("B", 20);
    Graphics.AddGraphic("A", 10);
    Graphics.StoreGraphicSample(5, 10);
    Graphics.NextGraphicSample(kSampleTime);
    Graphics.SetGraphBufferFullShown();

    Graphics.ClearGraphics(&list);
    EXPECT_EQ(marked->CycleTime, kUnmarkedGraphCycleTime);
    EXPECT_EQ(cyclic->CycleTime, 50);
    EXPECT_FALSE(Graphics.HasGraphics());
    EXPECT_EQ(Graphics.GraphicSampleCount(), 0);
    EXPECT_FALSE(Graphics.GraphBufferFullShown());
    for (int slot = 1; slot <= kGraphicSlotCount; ++slot) {
        EXPECT_EQ(Graphics.GraphicName(slot), "");
        EXPECT_EQ(Graphics.GraphicPrmNo(slot), 0);
    }
    // A graphic added afterwards starts from zeros, not from the released values.
    EXPECT_EQ(Graphics.AddGraphic("A", 10), 1);
    EXPECT_EQ(Graphics.GraphicSample1(0), 0);
    EXPECT_EQ(Graphics.GraphicSample2(0), 0);
}

TEST_F(GraphicBuffersTest, RestoreLaysOutTheSlotsAsRecorded) {
    Graphics.AddGraphic("Old", 99);
    Graphics.NextGraphicSample(kSampleTime);
    std::array<GraphicSlotRecord, kGraphicSlotCount> records;
    records[0] = {"B", 20};
    records[1] = {"", 0}; // dropped before the file was saved
    records[2] = {"A", 10};
    records[3] = {"A2", 10}; // a number held twice cannot take a second slot
    EXPECT_EQ(Graphics.RestoreGraphics(records), 4);
    EXPECT_EQ(Graphics.GraphicSampleCount(), 0);
    const QString names[] = {"B", "", "A", "", ""};
    const int32_t numbers[] = {20, 0, 10, 0, 0};
    for (int slot = 1; slot <= kGraphicSlotCount; ++slot) {
        EXPECT_EQ(Graphics.GraphicName(slot), names[slot - 1]) << slot;
        EXPECT_EQ(Graphics.GraphicPrmNo(slot), numbers[slot - 1]) << slot;
    }
    // Every counted slot has a buffer, so each column of a file finds its place.
    for (int slot = 1; slot <= 4; ++slot) {
        Graphics.SetGraphicSample(slot, 0, slot);
        EXPECT_EQ(Graphics.GraphicSample(slot, 0), slot);
    }
    // The recorded parameters are held: adding them again changes nothing.
    EXPECT_EQ(Graphics.AddGraphic("A", 10), 0);
    EXPECT_EQ(Graphics.AddGraphic("B", 20), 0);
    EXPECT_EQ(Graphics.GraphicCount(), 4);
}

// The recording's sample time is the one its recorder gave with the last completed sample, also
// once the index stays at the end; the configured sample time plays no part. A new recording,
// a reset and a cleared store know none until their first sample.
TEST_F(GraphicBuffersTest, TheRecordingTakesTheSampleTimeItsRecorderGives) {
    EXPECT_EQ(Graphics.SampleTime(), 0);
    Graphics.AddGraphic("A", 10);
    EXPECT_EQ(Graphics.SampleTime(), 0) << "nothing recorded yet";
    Graphics.StoreGraphicSample(1, 10);
    Graphics.NextGraphicSample(7);
    EXPECT_EQ(Graphics.SampleTime(), 7);
    Graphics.NextGraphicSample(1200);
    EXPECT_EQ(Graphics.SampleTime(), 1200);
    Graphics.SetSampleTime(600); // as a graphic file names it
    EXPECT_EQ(Graphics.SampleTime(), 600);

    Graphics.ResetGraphicSamples();
    EXPECT_EQ(Graphics.SampleTime(), 0);
    for (int32_t i = 0; i < kGraphicBufferLength; ++i)
        Graphics.NextGraphicSample(3);
    ASSERT_EQ(Graphics.GraphicSampleCount(), kGraphicLastIndex);
    Graphics.NextGraphicSample(5);
    EXPECT_EQ(Graphics.GraphicSampleCount(), kGraphicLastIndex);
    EXPECT_EQ(Graphics.SampleTime(), 5);

    Graphics.ClearGraphics(nullptr);
    EXPECT_EQ(Graphics.SampleTime(), 0);
    Graphics.AddGraphic("A", 10);
    std::array<GraphicSlotRecord, kGraphicSlotCount> records;
    records[0] = {"B", 20};
    Graphics.NextGraphicSample(9);
    Graphics.RestoreGraphics(records);
    EXPECT_EQ(Graphics.SampleTime(), 0) << "a restored layout waits for the file's samples";
}

TEST_F(GraphicBuffersTest, RestoreDoesNothingWhileGraphModeIsNotOffered) {
    Graphics.SetGraphModeOffered(false);
    std::array<GraphicSlotRecord, kGraphicSlotCount> records;
    records[0] = {"A", 10};
    EXPECT_EQ(Graphics.RestoreGraphics(records), 0);
    EXPECT_EQ(Graphics.GraphicName(1), "");
}

} // namespace
