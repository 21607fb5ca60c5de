// The recording store of graph mode: up to five recorded parameters, each with its own buffer of
// signed 32-bit samples, all written at one common sample index so that sample i of every graphic
// belongs to the same moment. Slots are numbered 1 to 5; slots 1..GraphicCount() are in use.
//
// The store knows no widgets: the main window mirrors what the operations report (tool buttons,
// the Graphic menu, curve options, chart extremes).
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

class TPrmList;

inline constexpr int kGraphicSlotCount = 5;
// Values each buffer holds; indexes run 0..kGraphicLastIndex.
inline constexpr int32_t kGraphicBufferLength = 500001;
inline constexpr int32_t kGraphicLastIndex = kGraphicBufferLength - 1;
// The cycle time a marked parameter gets back when the graphics are cleared.
inline constexpr int32_t kUnmarkedGraphCycleTime = 150;
// "maximum count of graphic displayable parameter is 5 !!"
inline constexpr int kMsgTooManyGraphics = 100;

// One slot as a graphic file keeps it: the parameter name and number.
struct GraphicSlotRecord {
    QString Name;
    int32_t PrmNo = 0;
};

class GraphicBuffers {
public:
    GraphicBuffers() = default;
    GraphicBuffers(const GraphicBuffers&) = delete;
    GraphicBuffers& operator=(const GraphicBuffers&) = delete;

    // Whether graph mode is offered (the Graphic menu is visible); without it nothing is added.
    void SetGraphModeOffered(bool offered) { Offered = offered; }
    bool GraphModeOffered() const { return Offered; }

    // Takes the next slot for the parameter and returns its number 1..5, or 0 when nothing was
    // added: graph mode not offered, the number already held by a slot (used, dropped or free,
    // once a slot is in use), or all five slots taken, which also shows message 100.
    int AddGraphic(const QString& name, int32_t prmNo);
    // Forgets every graphic and releases the buffers; every parameter of `prmList` (when given)
    // marked for recording gets the cycle time 150 ms.
    void ClearGraphics(TPrmList* prmList);
    // Drops each slot whose parameter is in `prmList` but no longer marked: number 0, empty name.
    // The count, the sample index and the buffer stay, so a dropped slot is reused only after
    // ClearGraphics. Returns the dropped slots as bits (bit 0 = slot 1).
    unsigned DropUnmarkedGraphics(const TPrmList& prmList);

    // Writes `value` at the sample index into the first valid slot holding `prmNo`; nothing while
    // the buffer is full or no slot is in use. Never allocates.
    void StoreGraphicSample(int32_t value, int32_t prmNo);
    int32_t GraphicSampleCount() const { return SampleIndex; }
    // Advances the sample index, but not past the last index. The recorder says at which sample
    // time (in 50 ms steps) the sample just completed was taken; that becomes the recording's.
    void NextGraphicSample(int32_t sampleTime);
    // Sample index 0 and buffer-full cleared; slots and buffers stay. The recording's sample time
    // is unknown again until its first sample.
    void ResetGraphicSamples();

    // The time between two recorded samples in 50 ms steps: the sample time the last sample was
    // taken at (or that the graphic file the samples came from names), whatever is configured
    // since. 0 while nothing has been recorded.
    int32_t SampleTime() const { return RecordedSampleTime; }
    // A graphic file's samples: the sample time they were recorded at.
    void SetSampleTime(int32_t sampleTime) { RecordedSampleTime = sampleTime; }

    bool HasGraphics() const { return Count != 0; }
    int32_t GraphicCount() const { return Count; }

    // The full buffer's flag: set once the recording reached the end and the user was told so.
    bool GraphBufferFullShown() const { return BufferFull; }
    void SetGraphBufferFullShown() { BufferFull = true; }

    // Sample `index` of slot 1..5; 0 for a slot above the count or an index outside 0..500,000.
    // Inline: the graphic files read and write half a million samples per graphic in one pass.
    int32_t GraphicSample(int slot, int32_t index) const {
        return SlotValid(slot) && IndexValid(index) ? Buffer[slot - 1][index] : 0;
    }
    // Writes sample `index` of slot 1..5 when the slot is within the count and the index in range.
    void SetGraphicSample(int slot, int32_t index, int32_t value) {
        if (SlotValid(slot) && IndexValid(index))
            Buffer[slot - 1][index] = value;
    }

    int32_t GraphicSample1(int32_t index) const { return GraphicSample(1, index); }
    int32_t GraphicSample2(int32_t index) const { return GraphicSample(2, index); }
    int32_t GraphicSample3(int32_t index) const { return GraphicSample(3, index); }
    int32_t GraphicSample4(int32_t index) const { return GraphicSample(4, index); }
    int32_t GraphicSample5(int32_t index) const { return GraphicSample(5, index); }
    void SetGraphicSample1(int32_t index, int32_t value) { SetGraphicSample(1, index, value); }
    void SetGraphicSample2(int32_t index, int32_t value) { SetGraphicSample(2, index, value); }
    void SetGraphicSample3(int32_t index, int32_t value) { SetGraphicSample(3, index, value); }
    void SetGraphicSample4(int32_t index, int32_t value) { SetGraphicSample(4, index, value); }
    void SetGraphicSample5(int32_t index, int32_t value) { SetGraphicSample(5, index, value); }

    // Name and parameter number of slot 1..5 (empty and 0 for a free or dropped slot).
    QString GraphicName(int slot) const;
    int32_t GraphicPrmNo(int slot) const;

    // Lays the slots out again as a graphic file recorded them, replacing whatever the store held:
    // slot k takes record k's name and number, so that column k of the file's values belongs to
    // it. A record without a name below the last named one becomes a dropped slot (it keeps its
    // place and its column); a number that an earlier slot already holds is dropped the same way.
    // The sample index starts at 0. Nothing happens while graph mode is not offered. Returns the
    // graphic count.
    int RestoreGraphics(const std::array<GraphicSlotRecord, kGraphicSlotCount>& records);

private:
    bool SlotValid(int slot) const { return slot >= 1 && slot <= Count; }
    static bool IndexValid(int32_t index) { return index >= 0 && index <= kGraphicLastIndex; }
    // A zero-filled buffer for slot 1..5, reusing the one it has.
    void TakeBuffer(int slot);

    bool Offered = false;
    int32_t Count = 0;
    int32_t SampleIndex = 0;
    int32_t RecordedSampleTime = 0;
    bool BufferFull = false;
    std::array<std::unique_ptr<int32_t[]>, kGraphicSlotCount> Buffer;
    std::array<QString, kGraphicSlotCount> Name;
    std::array<int32_t, kGraphicSlotCount> PrmNo{};
};
