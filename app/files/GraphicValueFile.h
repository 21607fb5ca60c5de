// The value blocks that graphic and diagnostic-memory files carry after their ini sections, the
// ASCII export of the chart's points, and the graphic slots of a graphic file.
//
// A graphic file (".GRF") is a parameter file whose save appends, as plain text:
//   [GrafikSampleTime]      the time between two samples in 50 ms steps, as they were recorded
//   SampleTime=20           (left out for a recording without a sample)
//   [GraficValues]
//   0=12,-3,0,0,0,          one line per sample i: i, "=", the sample of graphics 1..5, each
//   1=13,-2,0,0,0,          followed by ","; a graphic that is not defined gives 0
// A diagnostic-memory file (".DMF") appends "[DiagMemory]" and one line per whole 32-byte block n
// (from 1): n, "=", the 32 bytes as 64 upper-case hexadecimal digits. An ASCII file (".DAT") holds
// one line per chart point: x, " , ", y, both truncated to whole numbers. Every line ends "\r\n".
//
// The blocks are plain ASCII. They are not written through IniFile: a block is appended after the
// ini sections in one pass, which keeps half a million lines cheap.
#pragma once

#include "app/files/GraphicBuffers.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QPointF>
#include <QString>
#include <array>
#include <cstdint>
#include <span>

class IniFile;

// "File not saved  !!", "no valid graphic-file !!", "there are %d graphic-values for loading ..."
inline constexpr int kMsgFileNotSaved = 19;
inline constexpr int kMsgNoValidGraphicFile = 116;
inline constexpr int kMsgGraphicValuesCount = 117;

// What a long transfer shows while it works; the main window lends its progress form. The bar
// runs from 0 to `maximum` and moves every tenth item.
class GraphicFileProgress {
public:
    virtual ~GraphicFileProgress() = default;
    virtual void Begin(const QString& caption, const QString& label, int32_t maximum) = 0;
    virtual void Step(int32_t position) = 0;
    virtual void End() = 0;
};

// The graphic slots of a graphic file: section "GraficPrm", keys GPNr1, GPName1 .. GPNr5, GPName5
// in this order, every slot written (0 and "" for a free one).
void WriteGraficPrm(IniFile& ini, const GraphicBuffers& graphics);
std::array<GraphicSlotRecord, kGraphicSlotCount> ReadGraficPrm(const IniFile& ini);

// Removes the block that starts with the line "[`section`]" (name compared without case) up to
// the next section header or the end, so that appending it again leaves exactly one block.
void RemoveValuesBlock(QByteArray& fileBytes, QByteArrayView section);

// Appends the "[GrafikSampleTime]" section of the recording's sample time and the
// "[GraficValues]" block of every recorded sample to `fileBytes`.
void AppendGraphicValues(QByteArray& fileBytes, const GraphicBuffers& graphics,
                         GraphicFileProgress* progress = nullptr);
// Appends the "[DiagMemory]" block; a remainder of less than 32 bytes is left out.
void AppendDiagMemory(QByteArray& fileBytes, QByteArrayView memory,
                      GraphicFileProgress* progress = nullptr);
// Appends one line per point.
void AppendGraphAscii(QByteArray& fileBytes, std::span<const QPointF> points,
                      GraphicFileProgress* progress = nullptr);

struct GraphicValuesResult {
    enum Outcome { Read, CannotOpen, NoValuesBlock } Result = Read;
    int32_t Samples = 0;       // the sample count afterwards
    int64_t StoppedAtLine = 0; // 1-based file line that was malformed and ended the reading
    bool Capped = false;       // lines beyond the buffers' length were left out
};

// Fills the graphics from the "[GraficValues]" block of a whole graphic file: the sample index
// restarts at 0, each line gives the next sample of graphics 1..5 in line order (its key is not
// used; a value for a graphic that is not defined is dropped). A malformed line (a value that is
// no integer or longer than 23 characters, fewer than five "," terminators) ends the reading; the
// samples before it stay. At most 500,001 lines are read. The samples take the sample time the
// "[GrafikSampleTime]" section names (1 to 1200); without one, `configuredSampleTime`.
GraphicValuesResult ParseGraphicValues(QByteArrayView fileBytes, GraphicBuffers& graphics,
                                       int32_t configuredSampleTime,
                                       GraphicFileProgress* progress = nullptr);

// The file operations of the save and the load. Each shows message 19 when its file cannot be
// read or written and leaves a file it cannot complete as it was.
//
// Appends the graphic block to the parameter file the save has just written, replacing the block
// and sample-time section the file already carried.
bool WriteGraphicValues(const QString& path, const GraphicBuffers& graphics,
                        GraphicFileProgress* progress = nullptr);
// The same for the diagnostic memory.
bool WriteDiagMemory(const QString& path, QByteArrayView memory,
                     GraphicFileProgress* progress = nullptr);
// Writes the ASCII file anew.
bool ExportGraphAscii(const QString& path, std::span<const QPointF> points,
                      GraphicFileProgress* progress = nullptr);
// Reads the values of a graphic file whose graphics the load has defined again (RestoreGraphics
// with ReadGraficPrm, before any other graphic is added); a file without values block shows
// message 116 and keeps the graphics without samples. Values of a file that names no sample time
// take `configuredSampleTime`.
GraphicValuesResult ReadGraphicValues(const QString& path, GraphicBuffers& graphics,
                                      int32_t configuredSampleTime,
                                      GraphicFileProgress* progress = nullptr);
