#include "app/files/GraphicBuffers.h"

#include "app/model/LanguageTable.h"
#include "app/model/PrmList.h"
#include "platform/Dialogs.h"

#include <algorithm>

int GraphicBuffers::AddGraphic(const QString& name, int32_t prmNo) {
    if (!Offered)
        return 0;
    // Free slots hold number 0 too, so with a slot in use number 0 never enters.
    if (Count > 0 && std::find(PrmNo.begin(), PrmNo.end(), prmNo) != PrmNo.end())
        return 0;
    if (Count >= kGraphicSlotCount) {
        AppDialogs().Message(DialogKind::Error, LanguageText(kMsgTooManyGraphics), Ok);
        return 0;
    }
    const int slot = ++Count;
    TakeBuffer(slot);
    Name[slot - 1] = name;
    PrmNo[slot - 1] = prmNo;
    return slot;
}

void GraphicBuffers::ClearGraphics(TPrmList* prmList) {
    if (prmList)
        for (TPrmItem* item : *prmList)
            if (item->CycleTime == kGraphCycleTime)
                item->CycleTime = kUnmarkedGraphCycleTime;
    for (auto& buffer : Buffer)
        buffer.reset();
    Count = 0;
    SampleIndex = 0;
    RecordedSampleTime = 0;
    BufferFull = false;
    for (QString& name : Name)
        name.clear();
    PrmNo.fill(0);
}

unsigned GraphicBuffers::DropUnmarkedGraphics(const TPrmList& prmList) {
    unsigned dropped = 0;
    for (const TPrmItem* item : prmList) {
        if (item->CycleTime == kGraphCycleTime)
            continue;
        for (int k = 0; k < kGraphicSlotCount; ++k) {
            if (PrmNo[k] != item->PrmNo)
                continue;
            // A free or already dropped slot holds 0 as well; only a named slot is really dropped.
            if (PrmNo[k] != 0 || !Name[k].isEmpty())
                dropped |= 1u << k;
            PrmNo[k] = 0;
            Name[k].clear();
        }
    }
    return dropped;
}

void GraphicBuffers::StoreGraphicSample(int32_t value, int32_t prmNo) {
    if (BufferFull || Count == 0)
        return;
    for (int slot = 1; slot <= Count; ++slot) {
        if (PrmNo[slot - 1] == prmNo) {
            Buffer[slot - 1][SampleIndex] = value;
            return;
        }
    }
}

void GraphicBuffers::NextGraphicSample(int32_t sampleTime) {
    if (SampleIndex < kGraphicLastIndex)
        ++SampleIndex;
    RecordedSampleTime = sampleTime;
}

void GraphicBuffers::ResetGraphicSamples() {
    SampleIndex = 0;
    RecordedSampleTime = 0;
    BufferFull = false;
}

QString GraphicBuffers::GraphicName(int slot) const {
    return slot >= 1 && slot <= kGraphicSlotCount ? Name[slot - 1] : QString();
}

int32_t GraphicBuffers::GraphicPrmNo(int slot) const {
    return slot >= 1 && slot <= kGraphicSlotCount ? PrmNo[slot - 1] : 0;
}

int GraphicBuffers::RestoreGraphics(
    const std::array<GraphicSlotRecord, kGraphicSlotCount>& records) {
    if (!Offered)
        return Count;
    int count = 0;
    for (int k = 0; k < kGraphicSlotCount; ++k)
        if (!records[k].Name.isEmpty())
            count = k + 1;
    for (int k = count; k < kGraphicSlotCount; ++k)
        Buffer[k].reset();
    Count = count;
    SampleIndex = 0;
    RecordedSampleTime = 0;
    BufferFull = false;
    Name.fill(QString());
    PrmNo.fill(0);
    for (int k = 0; k < count; ++k) {
        TakeBuffer(k + 1);
        const GraphicSlotRecord& record = records[k];
        if (record.Name.isEmpty())
            continue;
        const bool held = record.PrmNo != 0 && std::find(PrmNo.begin(), PrmNo.begin() + k,
                                                         record.PrmNo) != PrmNo.begin() + k;
        if (held)
            continue;
        Name[k] = record.Name;
        PrmNo[k] = record.PrmNo;
    }
    return Count;
}

void GraphicBuffers::TakeBuffer(int slot) {
    auto& buffer = Buffer[slot - 1];
    if (buffer)
        std::fill_n(buffer.get(), kGraphicBufferLength, 0);
    else
        buffer = std::make_unique<int32_t[]>(kGraphicBufferLength);
}
