#include "app/files/GraphicValueFile.h"

#include "app/files/GraficOption.h"
#include "app/model/LanguageTable.h"
#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"

#include <QFile>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace {

constexpr QByteArrayView kGraficValues = "GraficValues";
// The sample time of the recorded values, in the section and key the configuration file keeps the
// sample time in.
constexpr QByteArrayView kSampleTimeSection = "GrafikSampleTime";
constexpr QByteArrayView kSampleTimeKey = "SampleTime";
constexpr QByteArrayView kDiagMemory = "DiagMemory";
constexpr int kDiagBlockBytes = 32;
// Longest value text the reader takes; a longer one makes its line malformed.
constexpr qsizetype kMaxValueText = 23;
// Longest graphic line: key, "=", five values of up to 11 characters with their ",", "\r\n".
constexpr qsizetype kMaxGraphicLine = 11 + 1 + 5 * 12 + 2;

// One line of a text held in memory, without its line end.
struct TextLine {
    const char* Begin = nullptr;
    const char* End = nullptr;
    const char* Next = nullptr; // start of the following line
};

TextLine LineAt(const char* at, const char* end) {
    TextLine line;
    line.Begin = at;
    const void* feed = std::memchr(at, '\n', static_cast<size_t>(end - at));
    line.End = feed ? static_cast<const char*>(feed) : end;
    line.Next = feed ? line.End + 1 : end;
    if (line.End > line.Begin && line.End[-1] == '\r')
        --line.End;
    return line;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArrayView Trimmed(const char* begin, const char* end) {
    while (begin < end && IsBlank(*begin))
        ++begin;
    while (end > begin && IsBlank(end[-1]))
        --end;
    return QByteArrayView(begin, end - begin);
}

bool IsHeader(QByteArrayView trimmed) {
    return trimmed.startsWith('[');
}

bool IsHeaderOf(QByteArrayView trimmed, QByteArrayView section) {
    if (!IsHeader(trimmed))
        return false;
    qsizetype close = trimmed.indexOf(']');
    if (close < 0)
        close = trimmed.size();
    const QByteArrayView name = Trimmed(trimmed.data() + 1, trimmed.data() + close);
    return qstrnicmp(name.data(), name.size(), section.data(), section.size()) == 0;
}

// Offset of the line that is the header of `section`, or -1.
qsizetype FindHeader(QByteArrayView text, QByteArrayView section) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* at = begin; at < end;) {
        const TextLine line = LineAt(at, end);
        if (IsHeaderOf(Trimmed(line.Begin, line.End), section))
            return at - begin;
        at = line.Next;
    }
    return -1;
}

// One value text as the class library's integer conversion reads it; decimal is the common form
// and takes the short road.
bool ParseValue(const char* begin, const char* end, int32_t& value) {
    if (end - begin > kMaxValueText)
        return false;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error == std::errc() && stop == end)
        return true;
    const auto parsed = ParseInt32(QString::fromLatin1(begin, end - begin));
    if (!parsed.ok())
        return false;
    value = parsed.Value;
    return true;
}

// The five values of a sample line, from just after its "=" to its end; false when the line is
// malformed. Plain decimal values, as the writer gives them, are read on the spot; any other text
// goes through ParseValue.
bool ParseSampleValues(const char* at, const char* end,
                       std::array<int32_t, kGraphicSlotCount>& values) {
    for (int32_t& value : values) {
        const char* p = at;
        const bool negative = p < end && *p == '-';
        if (negative)
            ++p;
        const char* const digits = p;
        uint64_t magnitude = 0;
        while (p < end && p - digits < 11 && static_cast<unsigned char>(*p - '0') < 10)
            magnitude = magnitude * 10 + static_cast<unsigned>(*p++ - '0');
        const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
        if (p > digits && p < end && *p == ',' && magnitude <= limit) {
            value = static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude)
                                                  : static_cast<int64_t>(magnitude));
            at = p + 1;
            continue;
        }
        const auto* comma =
            static_cast<const char*>(std::memchr(at, ',', static_cast<size_t>(end - at)));
        if (!comma || !ParseValue(at, comma, value))
            return false;
        at = comma + 1;
    }
    return true;
}

// `out` has room for the widest text of the type.
template <typename Integer> char* WriteNumber(char* out, Integer value) {
    return std::to_chars(out, out + 20, value).ptr;
}

void AppendLineBreakIfNeeded(QByteArray& fileBytes) {
    if (!fileBytes.isEmpty() && !fileBytes.endsWith('\n'))
        fileBytes += "\r\n";
}

QString CountLabel(int64_t count) {
    return FormatText(LanguageText(kMsgGraphicValuesCount), {count});
}

void ShowFileNotSaved() {
    AppDialogs().Message(DialogKind::Error, LanguageText(kMsgFileNotSaved), Ok);
}

bool ReadWholeFile(const QString& path, QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// Whole-number part of a chart value, kept inside the 64-bit range.
int64_t Truncated(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 9.2233720368547758e18)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// The index the last line of the block names: the bar's maximum while the values load.
int32_t LastKey(QByteArrayView text) {
    const char* const begin = text.data();
    const char* end = begin + text.size();
    while (end > begin && (end[-1] == '\n' || end[-1] == '\r' || IsBlank(end[-1])))
        --end;
    const char* lineStart = end;
    while (lineStart > begin && lineStart[-1] != '\n')
        --lineStart;
    const QByteArrayView line(lineStart, end - lineStart);
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return 0;
    const QByteArrayView key = Trimmed(line.data(), line.data() + equals);
    int32_t value = 0;
    if (!ParseValue(key.data(), key.data() + key.size(), value))
        return 0;
    return std::clamp(value, 0, kGraphicLastIndex);
}

// The sample time the "[GrafikSampleTime]" section names with its "SampleTime" key; nothing
// when the file has none or it is no sample time the options form would take.
std::optional<int32_t> RecordedSampleTime(QByteArrayView text) {
    const qsizetype header = FindHeader(text, kSampleTimeSection);
    if (header < 0)
        return std::nullopt;
    const char* const end = text.data() + text.size();
    for (const char* at = LineAt(text.data() + header, end).Next; at < end;) {
        const TextLine line = LineAt(at, end);
        at = line.Next;
        const QByteArrayView trimmed = Trimmed(line.Begin, line.End);
        if (IsHeader(trimmed))
            break;
        const qsizetype equals = trimmed.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArrayView key = Trimmed(trimmed.data(), trimmed.data() + equals);
        if (qstrnicmp(key.data(), key.size(), kSampleTimeKey.data(), kSampleTimeKey.size()) != 0)
            continue;
        const QByteArrayView value =
            Trimmed(trimmed.data() + equals + 1, trimmed.data() + trimmed.size());
        int32_t sampleTime = 0;
        if (!ParseValue(value.data(), value.data() + value.size(), sampleTime) ||
            sampleTime < kMinGraphSampleTime || sampleTime > kMaxGraphSampleTime)
            return std::nullopt;
        return sampleTime;
    }
    return std::nullopt;
}

} // namespace

void WriteGraficPrm(IniFile& ini, const GraphicBuffers& graphics) {
    const QString section = QStringLiteral("GraficPrm");
    for (int slot = 1; slot <= kGraphicSlotCount; ++slot) {
        const QString n = QString::number(slot);
        ini.WriteInteger(section, QStringLiteral("GPNr") + n, graphics.GraphicPrmNo(slot));
        ini.WriteString(section, QStringLiteral("GPName") + n, graphics.GraphicName(slot));
    }
}

std::array<GraphicSlotRecord, kGraphicSlotCount> ReadGraficPrm(const IniFile& ini) {
    const QString section = QStringLiteral("GraficPrm");
    std::array<GraphicSlotRecord, kGraphicSlotCount> records;
    for (int slot = 1; slot <= kGraphicSlotCount; ++slot) {
        const QString n = QString::number(slot);
        records[slot - 1].PrmNo = ini.ReadInteger(section, QStringLiteral("GPNr") + n, 0);
        records[slot - 1].Name = ini.ReadString(section, QStringLiteral("GPName") + n, QString());
    }
    return records;
}

void RemoveValuesBlock(QByteArray& fileBytes, QByteArrayView section) {
    for (qsizetype header = FindHeader(fileBytes, section); header >= 0;
         header = FindHeader(fileBytes, section)) {
        const char* const end = fileBytes.constData() + fileBytes.size();
        const char* at = LineAt(fileBytes.constData() + header, end).Next;
        while (at < end) {
            const TextLine line = LineAt(at, end);
            if (IsHeader(Trimmed(line.Begin, line.End)))
                break;
            at = line.Next;
        }
        fileBytes.remove(header, (at - fileBytes.constData()) - header);
    }
}

void AppendGraphicValues(QByteArray& fileBytes, const GraphicBuffers& graphics,
                         GraphicFileProgress* progress) {
    const int32_t count = graphics.GraphicSampleCount();
    if (progress)
        progress->Begin(QStringLiteral("Display Grafic-Values"), CountLabel(count), count);
    AppendLineBreakIfNeeded(fileBytes);
    // The step of the values comes first, so that the values block stays the file's last.
    if (graphics.SampleTime() > 0)
        fileBytes += "[" + kSampleTimeSection.toByteArray() + "]\r\n" +
                     kSampleTimeKey.toByteArray() + '=' +
                     QByteArray::number(graphics.SampleTime()) + "\r\n";
    fileBytes += "[GraficValues]\r\n";
    const qsizetype start = fileBytes.size();
    // Room for the longest lines, and for the widest number text past the last one.
    fileBytes.resize(start + count * kMaxGraphicLine + 20);
    char* out = fileBytes.data() + start;
    for (int32_t i = 0; i < count; ++i) {
        out = WriteNumber(out, i);
        *out++ = '=';
        for (int slot = 1; slot <= kGraphicSlotCount; ++slot) {
            out = WriteNumber(out, graphics.GraphicSample(slot, i));
            *out++ = ',';
        }
        *out++ = '\r';
        *out++ = '\n';
        if (progress && i % 10 == 0)
            progress->Step(i);
    }
    fileBytes.resize(out - fileBytes.constData());
    if (progress)
        progress->End();
}

void AppendDiagMemory(QByteArray& fileBytes, QByteArrayView memory, GraphicFileProgress* progress) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const qsizetype blocks = memory.size() / kDiagBlockBytes;
    if (progress)
        progress->Begin(QStringLiteral("Store DiagMemory-File"), CountLabel(memory.size()),
                        static_cast<int32_t>(blocks));
    AppendLineBreakIfNeeded(fileBytes);
    fileBytes += "[DiagMemory]\r\n";
    for (qsizetype n = 1; n <= blocks; ++n) {
        char line[20 + 1 + 2 * kDiagBlockBytes + 2];
        char* out = WriteNumber(line, n);
        *out++ = '=';
        const char* block = memory.data() + (n - 1) * kDiagBlockBytes;
        for (int b = 0; b < kDiagBlockBytes; ++b) {
            const auto byte = static_cast<unsigned char>(block[b]);
            *out++ = kHex[byte >> 4];
            *out++ = kHex[byte & 0x0F];
        }
        *out++ = '\r';
        *out++ = '\n';
        fileBytes.append(line, out - line);
        if (progress && n % 10 == 0)
            progress->Step(static_cast<int32_t>(n));
    }
    if (progress)
        progress->End();
}

void AppendGraphAscii(QByteArray& fileBytes, std::span<const QPointF> points,
                      GraphicFileProgress* progress) {
    if (progress)
        progress->Begin(QStringLiteral("Save Grafic-Values"), CountLabel(qsizetype(points.size())),
                        static_cast<int32_t>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        char line[20 + 3 + 20 + 2];
        char* out = WriteNumber(line, Truncated(points[i].x()));
        std::memcpy(out, " , ", 3);
        out = WriteNumber(out + 3, Truncated(points[i].y()));
        *out++ = '\r';
        *out++ = '\n';
        fileBytes.append(line, out - line);
        if (progress && i % 10 == 0)
            progress->Step(static_cast<int32_t>(i));
    }
    if (progress)
        progress->End();
}

GraphicValuesResult ParseGraphicValues(QByteArrayView fileBytes, GraphicBuffers& graphics,
                                       int32_t configuredSampleTime,
                                       GraphicFileProgress* progress) {
    GraphicValuesResult result;
    const int32_t lastKey = LastKey(fileBytes);
    graphics.ResetGraphicSamples();
    const qsizetype header = FindHeader(fileBytes, kGraficValues);
    const char* const end = fileBytes.data() + fileBytes.size();
    const char* at = nullptr;
    if (header >= 0) {
        // The first line of the block that holds an "=".
        for (at = LineAt(fileBytes.data() + header, end).Next; at < end;) {
            const TextLine line = LineAt(at, end);
            if (IsHeader(Trimmed(line.Begin, line.End))) {
                at = end;
                break;
            }
            if (std::memchr(line.Begin, '=', static_cast<size_t>(line.End - line.Begin)))
                break;
            at = line.Next;
        }
    }
    if (header < 0 || at >= end) {
        result.Result = GraphicValuesResult::NoValuesBlock;
        return result;
    }
    if (progress)
        progress->Begin(QStringLiteral("Load Grafic-Values"), CountLabel(lastKey), lastKey);
    int64_t lineNumber = QByteArrayView(fileBytes.data(), at - fileBytes.data()).count('\n') + 1;
    int32_t linesRead = 0;
    // Files written before the step was kept name none: their values count as taken at the
    // configured sample time.
    const std::optional<int32_t> namedSampleTime = RecordedSampleTime(fileBytes);
    const int32_t sampleTime = namedSampleTime.value_or(configuredSampleTime);
    for (; at < end; ++lineNumber) {
        const TextLine line = LineAt(at, end);
        at = line.Next;
        if (IsHeader(Trimmed(line.Begin, line.End)))
            break;
        const auto* equals = static_cast<const char*>(
            std::memchr(line.Begin, '=', static_cast<size_t>(line.End - line.Begin)));
        // A line without "=" is no sample line (blank lines, a stray end of file).
        if (!equals)
            continue;
        if (linesRead == kGraphicBufferLength) {
            result.Capped = true;
            break;
        }
        std::array<int32_t, kGraphicSlotCount> values{};
        if (!ParseSampleValues(equals + 1, line.End, values)) {
            result.StoppedAtLine = lineNumber;
            break;
        }
        const int32_t index = graphics.GraphicSampleCount();
        for (int slot = 1; slot <= kGraphicSlotCount; ++slot)
            graphics.SetGraphicSample(slot, index, values[slot - 1]);
        graphics.NextGraphicSample(sampleTime);
        ++linesRead;
        if (progress && linesRead % 10 == 0)
            progress->Step(linesRead);
    }
    result.Samples = graphics.GraphicSampleCount();
    if (namedSampleTime)
        graphics.SetSampleTime(*namedSampleTime);
    if (progress)
        progress->End();
    return result;
}

bool WriteGraphicValues(const QString& path, const GraphicBuffers& graphics,
                        GraphicFileProgress* progress) {
    QByteArray bytes;
    if (!ReadWholeFile(path, bytes)) {
        ShowFileNotSaved();
        return false;
    }
    RemoveValuesBlock(bytes, kSampleTimeSection);
    RemoveValuesBlock(bytes, kGraficValues);
    AppendGraphicValues(bytes, graphics, progress);
    if (!WriteFileAtomically(path, bytes)) {
        ShowFileNotSaved();
        return false;
    }
    return true;
}

bool WriteDiagMemory(const QString& path, QByteArrayView memory, GraphicFileProgress* progress) {
    QByteArray bytes;
    if (!ReadWholeFile(path, bytes)) {
        ShowFileNotSaved();
        return false;
    }
    RemoveValuesBlock(bytes, kDiagMemory);
    AppendDiagMemory(bytes, memory, progress);
    if (!WriteFileAtomically(path, bytes)) {
        ShowFileNotSaved();
        return false;
    }
    return true;
}

bool ExportGraphAscii(const QString& path, std::span<const QPointF> points,
                      GraphicFileProgress* progress) {
    QByteArray bytes;
    AppendGraphAscii(bytes, points, progress);
    if (!WriteFileAtomically(path, bytes)) {
        ShowFileNotSaved();
        return false;
    }
    return true;
}

GraphicValuesResult ReadGraphicValues(const QString& path, GraphicBuffers& graphics,
                                      int32_t configuredSampleTime, GraphicFileProgress* progress) {
    QByteArray bytes;
    if (!ReadWholeFile(path, bytes)) {
        AppDialogs().Message(DialogKind::Error, LanguageText(kMsgFileNotSaved), Ok);
        GraphicValuesResult result;
        result.Result = GraphicValuesResult::CannotOpen;
        return result;
    }
    const GraphicValuesResult result =
        ParseGraphicValues(bytes, graphics, configuredSampleTime, progress);
    if (result.Result == GraphicValuesResult::NoValuesBlock)
        AppDialogs().Message(DialogKind::Error, LanguageText(kMsgNoValidGraphicFile), Ok);
    return result;
}
