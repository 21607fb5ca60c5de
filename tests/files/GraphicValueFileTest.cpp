#include "app/files/GraphicValueFile.h"
#include "app/model/LanguageTable.h"
#include "app/model/PrmList.h"
#include "app/program/Configuration.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "tests/common/FileSizeLimit.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Records what a transfer showed.
struct RecordedProgress : GraphicFileProgress {
    void Begin(const QString& caption, const QString& label, int32_t maximum) override {
        Caption = caption;
        Label = label;
        Maximum = maximum;
    }
    void Step(int32_t position) override { Steps.push_back(position); }
    void End() override { Ended = true; }

    QString Caption;
    QString Label;
    int32_t Maximum = -1;
    std::vector<int32_t> Steps;
    bool Ended = false;
};

class GraphicValueFileTest : public ::testing::Test {
protected:
    GraphicValueFileTest() {
        Saved.SetGraphModeOffered(true);
        Loaded.SetGraphModeOffered(true);
        // Samples are taken a second apart unless a test says otherwise.
        Config.GraphSampleTime = 20;
    }
    ~GraphicValueFileTest() override { Config.GraphSampleTime = ConfiguredSampleTime; }

    QString PathOf(const QString& name) const { return Folder.filePath(name); }
    static QByteArray Read(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The save of a graph: the ini sections through IniFile, then the values block appended.
    void SaveGraphicFile(const QString& path) {
        IniFile ini(path);
        ini.WriteString("FileInfo", "FileType", "Quantrel Data File");
        ini.WriteString("Device", "DeviceType", "Encoder Ä1");
        ini.EraseSection("GraficValues");
        WriteGraficPrm(ini, Saved);
        ASSERT_TRUE(ini.UpdateFile());
        ASSERT_TRUE(WriteGraphicValues(path, Saved));
    }
    // The load of a graph: the slots from the ini sections, then the values.
    GraphicValuesResult LoadGraphicFile(const QString& path) {
        const IniFile ini(path);
        Loaded.ClearGraphics(nullptr);
        Loaded.RestoreGraphics(ReadGraficPrm(ini));
        return ReadGraphicValues(path, Loaded, Config.GraphSampleTime);
    }
    void ExpectSameGraphics() {
        ASSERT_EQ(Loaded.GraphicCount(), Saved.GraphicCount());
        ASSERT_EQ(Loaded.GraphicSampleCount(), Saved.GraphicSampleCount());
        for (int slot = 1; slot <= kGraphicSlotCount; ++slot) {
            EXPECT_EQ(Loaded.GraphicName(slot), Saved.GraphicName(slot)) << slot;
            EXPECT_EQ(Loaded.GraphicPrmNo(slot), Saved.GraphicPrmNo(slot)) << slot;
            for (int32_t i = 0; i < Saved.GraphicSampleCount(); ++i)
                ASSERT_EQ(Loaded.GraphicSample(slot, i), Saved.GraphicSample(slot, i))
                    << "slot " << slot << " sample " << i;
        }
    }

    ScriptedDialogs Dialogs;
    QTemporaryDir Folder;
    GraphicBuffers Saved;
    GraphicBuffers Loaded;
    const int32_t ConfiguredSampleTime = Config.GraphSampleTime;
};

TEST_F(GraphicValueFileTest, BlockLinesHoldFiveValuesWithZerosForUndefinedGraphics) {
    Saved.AddGraphic("A", 1);
    Saved.AddGraphic("B", 2);
    Saved.SetGraphicSample1(0, 12);
    Saved.SetGraphicSample2(0, -3);
    Saved.SetGraphicSample1(1, INT32_MIN);
    Saved.SetGraphicSample2(1, INT32_MAX);
    Saved.NextGraphicSample(Config.GraphSampleTime);
    Saved.NextGraphicSample(Config.GraphSampleTime);
    // The ini text may end without a line break; the header still gets a line of its own.
    QByteArray bytes = "[Device]\r\nDeviceType=X";
    AppendGraphicValues(bytes, Saved);
    EXPECT_EQ(bytes, "[Device]\r\nDeviceType=X\r\n"
                     "[GrafikSampleTime]\r\nSampleTime=20\r\n"
                     "[GraficValues]\r\n"
                     "0=12,-3,0,0,0,\r\n"
                     "1=-2147483648,2147483647,0,0,0,\r\n");
}

TEST_F(GraphicValueFileTest, FiveGraphicFileLoadsBackIdentical) {
    const QString names[] = {"Position", "Geschwindigkeit µ", "Temp;erature", "Ä", "Last"};
    for (int n = 0; n < 5; ++n)
        ASSERT_EQ(Saved.AddGraphic(names[n], 0x6000 + n), n + 1);
    for (int32_t i = 0; i < 2000; ++i) {
        Saved.StoreGraphicSample(i, 0x6000);
        Saved.StoreGraphicSample(-i * 1000, 0x6001);
        Saved.StoreGraphicSample(i % 2 ? INT32_MAX : INT32_MIN, 0x6002);
        Saved.StoreGraphicSample(i * 7919 % 65536 - 32768, 0x6003);
        Saved.StoreGraphicSample(0, 0x6004);
        Saved.NextGraphicSample(Config.GraphSampleTime);
    }
    const QString path = PathOf("graph.GRF");
    SaveGraphicFile(path);

    const GraphicValuesResult result = LoadGraphicFile(path);
    EXPECT_EQ(result.Result, GraphicValuesResult::Read);
    EXPECT_EQ(result.Samples, 2000);
    EXPECT_EQ(result.StoppedAtLine, 0);
    EXPECT_FALSE(result.Capped);
    ExpectSameGraphics();
    EXPECT_TRUE(Dialogs.History.isEmpty());
}

TEST_F(GraphicValueFileTest, GraphicsReloadInTheirSlotsWhateverOrderOrGapTheyWereSavedWith) {
    // Slot 1 holds the parameter that comes later in the parameter list, slot 2 was dropped
    // before the save, slot 3 holds the first parameter of the list.
    TPrmList list;
    const struct {
        uint16_t Number;
        bool Marked;
    } items[] = {{10, true}, {20, false}, {30, true}};
    for (const auto& entry : items) {
        auto* item = new TPrmItem;
        item->PrmNo = entry.Number;
        item->Name = QStringLiteral("P%1").arg(entry.Number);
        item->CycleTime = entry.Marked ? kGraphCycleTime : 50;
        list.Add(item);
    }
    Saved.AddGraphic("P30", 30);
    Saved.AddGraphic("P20", 20);
    Saved.AddGraphic("P10", 10);
    for (int32_t i = 0; i < 50; ++i) {
        Saved.StoreGraphicSample(3000 + i, 30);
        Saved.StoreGraphicSample(2000 + i, 20);
        Saved.StoreGraphicSample(1000 + i, 10);
        Saved.NextGraphicSample(Config.GraphSampleTime);
    }
    ASSERT_EQ(Saved.DropUnmarkedGraphics(list), 1u << 1);
    const QString path = PathOf("order.GRF");
    SaveGraphicFile(path);

    LoadGraphicFile(path);
    ExpectSameGraphics();
    EXPECT_EQ(Loaded.GraphicName(1), "P30");
    EXPECT_EQ(Loaded.GraphicSample1(49), 3049);
    EXPECT_EQ(Loaded.GraphicName(3), "P10");
    EXPECT_EQ(Loaded.GraphicSample3(49), 1049);
    // The load then adds the file's marked parameters in list order: both are already there.
    for (const TPrmItem* item : list) {
        if (item->CycleTime == kGraphCycleTime) {
            EXPECT_EQ(Loaded.AddGraphic(item->Name, item->PrmNo), 0) << item->PrmNo;
        }
    }
    EXPECT_EQ(Loaded.GraphicCount(), 3);
    EXPECT_TRUE(Dialogs.History.isEmpty());
}

TEST_F(GraphicValueFileTest, SavingAgainLeavesOneValuesBlock) {
    Saved.AddGraphic("A", 1);
    const QString path = PathOf("again.GRF");
    for (int32_t round = 1; round <= 3; ++round) {
        Saved.StoreGraphicSample(round, 1);
        Saved.NextGraphicSample(Config.GraphSampleTime);
        // The key-by-key rewrite of an existing file, here without erasing the old block.
        IniFile ini(path);
        ini.WriteString("Device", "DeviceType", "X");
        WriteGraficPrm(ini, Saved);
        ASSERT_TRUE(ini.UpdateFile());
        ASSERT_TRUE(WriteGraphicValues(path, Saved));
    }
    const QByteArray bytes = Read(path);
    EXPECT_EQ(bytes.count("[GraficValues]"), 1);
    EXPECT_TRUE(bytes.endsWith("[GraficValues]\r\n0=1,0,0,0,0,\r\n1=2,0,0,0,0,\r\n"
                               "2=3,0,0,0,0,\r\n"));
    EXPECT_EQ(IniFile(path).ReadString("Device", "DeviceType", ""), "X");
}

// The values keep the sample time they were recorded at: the file names it, and a load takes it
// whatever sample time is configured then.
TEST_F(GraphicValueFileTest, TheRecordedSampleTimeTravelsWithTheFile) {
    Saved.AddGraphic("Speed", 0x100);
    for (int32_t i = 0; i < 30; ++i) {
        Saved.StoreGraphicSample(i, 0x100);
        Saved.NextGraphicSample(Config.GraphSampleTime);
    }
    ASSERT_EQ(Saved.SampleTime(), 20);
    // Changed after the recording.
    Config.GraphSampleTime = 1;
    EXPECT_EQ(Saved.SampleTime(), 20);
    const QString path = PathOf("step.GRF");
    SaveGraphicFile(path);
    SaveGraphicFile(path);
    const QByteArray bytes = Read(path);
    EXPECT_EQ(bytes.count("[GrafikSampleTime]"), 1) << "saved twice, named once";
    EXPECT_TRUE(bytes.contains("[GrafikSampleTime]\r\nSampleTime=20\r\n[GraficValues]\r\n0="));
    EXPECT_TRUE(bytes.endsWith("29=29,0,0,0,0,\r\n")) << "the values stay the file's last lines";

    ASSERT_EQ(LoadGraphicFile(path).Result, GraphicValuesResult::Read);
    ExpectSameGraphics();
    EXPECT_EQ(Loaded.SampleTime(), 20);

    // A file without the section, or with no sample time the options would take: the values
    // count as taken at the configured time.
    const QByteArray section = "[GrafikSampleTime]\r\nSampleTime=20\r\n";
    const QByteArray replacements[] = {
        "",
        "[GrafikSampleTime]\r\nSampleTime=0\r\n",
        "[GrafikSampleTime]\r\nSampleTime=1201\r\n",
        "[GrafikSampleTime]\r\nSampleTime=x\r\n",
        "[GrafikSampleTime]\r\n",
    };
    for (const QByteArray& replacement : replacements) {
        SCOPED_TRACE(replacement.toStdString());
        Write(path, QByteArray(bytes).replace(section, replacement));
        ASSERT_EQ(LoadGraphicFile(path).Result, GraphicValuesResult::Read);
        EXPECT_EQ(Loaded.GraphicSampleCount(), 30);
        EXPECT_EQ(Loaded.SampleTime(), 1);
    }
    // Blanks and the case of the names as an ini file may hold them.
    Write(path, QByteArray(bytes).replace(section, "[grafiksampletime]\r\n sampletime = 600 \r\n"));
    ASSERT_EQ(LoadGraphicFile(path).Result, GraphicValuesResult::Read);
    EXPECT_EQ(Loaded.SampleTime(), 600);
    EXPECT_TRUE(Dialogs.History.isEmpty());
}

TEST_F(GraphicValueFileTest, MalformedLineEndsTheReadingAndKeepsTheSamplesBeforeIt) {
    struct Case {
        const char* Name;
        QByteArray Line;
    };
    const Case cases[] = {
        {"not a number", "2=1,2,x3,4,5,"},
        {"short of a terminator", "2=1,2,3,4,5"},
        {"empty value", "2=1,,3,4,5,"},
        {"value text of 24 characters", "2=1,2,3,4," + QByteArray(23, ' ') + "5,"},
        {"beyond 32 bits", "2=1,2,3,4,2147483648,"},
        {"another section's entry", "Key=Value"},
    };
    for (const Case& c : cases) {
        Loaded.ClearGraphics(nullptr);
        Loaded.AddGraphic("A", 1);
        Loaded.AddGraphic("B", 2);
        const QByteArray file = "[Device]\r\nDeviceType=X\r\n[GraficValues]\r\n0=10,20,0,0,0,\r\n"
                                "1=11,21,0,0,0,\r\n" +
                                c.Line + "\r\n3=13,23,0,0,0,\r\n";
        const GraphicValuesResult result = ParseGraphicValues(file, Loaded, Config.GraphSampleTime);
        EXPECT_EQ(result.Result, GraphicValuesResult::Read) << c.Name;
        EXPECT_EQ(result.Samples, 2) << c.Name;
        EXPECT_EQ(result.StoppedAtLine, 6) << c.Name;
        EXPECT_EQ(Loaded.GraphicSample1(1), 11) << c.Name;
        EXPECT_EQ(Loaded.GraphicSample2(1), 21) << c.Name;
        // Nothing of the malformed line or after it was stored.
        EXPECT_EQ(Loaded.GraphicSample1(2), 0) << c.Name;
    }
}

TEST_F(GraphicValueFileTest, ValueTextsAreReadAsTheClassLibraryReadsIntegers) {
    Loaded.AddGraphic("A", 1);
    const QByteArray file = "[GraficValues]\r\n"
                            // keys are not used; blanks, signs, hexadecimal and 23 characters
                            "7= 5,+6,$1F,0x10,-" +
                            QByteArray(20, '0') +
                            "42,\n"
                            "\r\n"
                            "garbage without equals\r\n"
                            "x=1,2,3,4,5,6,7,\r\n";
    const GraphicValuesResult result = ParseGraphicValues(file, Loaded, Config.GraphSampleTime);
    EXPECT_EQ(result.Samples, 2);
    EXPECT_EQ(result.StoppedAtLine, 0);
    EXPECT_EQ(Loaded.GraphicSample1(0), 5);
    EXPECT_EQ(Loaded.GraphicSample1(1), 1);
    // Values of graphics that are not defined are dropped.
    EXPECT_EQ(Loaded.GraphicSample2(0), 0);
}

TEST_F(GraphicValueFileTest, MoreLinesThanTheBuffersHoldAreCapped) {
    Loaded.AddGraphic("A", 1);
    QByteArray file = "[GraficValues]\r\n";
    const int32_t lines = kGraphicBufferLength + 2;
    file.reserve(lines * 16);
    for (int32_t i = 0; i < lines; ++i)
        file += QByteArray::number(i) + '=' + QByteArray::number(i) + ",0,0,0,0,\r\n";

    const GraphicValuesResult result = ParseGraphicValues(file, Loaded, Config.GraphSampleTime);
    EXPECT_TRUE(result.Capped);
    EXPECT_EQ(result.StoppedAtLine, 0);
    EXPECT_EQ(result.Samples, kGraphicLastIndex);
    EXPECT_EQ(Loaded.GraphicSample1(kGraphicLastIndex - 1), kGraphicLastIndex - 1);
    // The last place holds the last line that fits, not a later one written over it.
    EXPECT_EQ(Loaded.GraphicSample1(kGraphicLastIndex), kGraphicLastIndex);
}

TEST_F(GraphicValueFileTest, FileWithoutValuesShowsMessage116AndKeepsTheGraphicsEmpty) {
    Loaded.AddGraphic("A", 1);
    Loaded.NextGraphicSample(Config.GraphSampleTime);
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"no block", "[Device]\r\nDeviceType=X\r\n"},
        {"header only", "[Device]\r\n[GraficValues]\r\n"},
        {"header text in a value", "[Memo]\r\n0=[GraficValues]\r\n1=1,2,3,4,5,\r\n"},
    };
    for (const auto& c : cases) {
        const QString path = PathOf("empty.GRF");
        Write(path, c.Bytes);
        Dialogs.History.clear();
        const GraphicValuesResult result = ReadGraphicValues(path, Loaded, Config.GraphSampleTime);
        EXPECT_EQ(result.Result, GraphicValuesResult::NoValuesBlock) << c.Name;
        EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(kMsgNoValidGraphicFile)})
            << c.Name;
        EXPECT_EQ(Loaded.GraphicCount(), 1) << c.Name;
        EXPECT_EQ(Loaded.GraphicSampleCount(), 0) << c.Name;
    }
}

TEST_F(GraphicValueFileTest, FilesThatCannotBeReadOrWrittenShowMessage19) {
    const QString missing = PathOf("missing.GRF");
    EXPECT_EQ(ReadGraphicValues(missing, Loaded, Config.GraphSampleTime).Result,
              GraphicValuesResult::CannotOpen);
    EXPECT_FALSE(WriteGraphicValues(missing, Saved));
    EXPECT_FALSE(WriteDiagMemory(missing, QByteArray(64, 'x')));
    EXPECT_FALSE(QFile::exists(missing));
    const QPointF point(1, 2);
    EXPECT_FALSE(ExportGraphAscii(PathOf("no/such/folder/a.DAT"), {&point, 1}));
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList(4, LanguageText(kMsgFileNotSaved)));
}

TEST_F(GraphicValueFileTest, WriteThatFailsHalfWayLeavesTheFileAsItWas) {
    Saved.AddGraphic("A", 1);
    for (int32_t i = 0; i < 20000; ++i) {
        Saved.StoreGraphicSample(i, 1);
        Saved.NextGraphicSample(Config.GraphSampleTime);
    }
    const QString path = PathOf("full.GRF");
    const QByteArray before = "[Device]\r\nDeviceType=X\r\n[GraficValues]\r\n0=1,0,0,0,0,\r\n";
    Write(path, before);
    {
        FileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(WriteGraphicValues(path, Saved));
    }
    EXPECT_EQ(Read(path), before);
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(kMsgFileNotSaved)});
}

TEST_F(GraphicValueFileTest, DiagMemoryWritesWholeBlocksInUpperCaseHex) {
    QByteArray memory(100, 0);
    for (int i = 0; i < memory.size(); ++i)
        memory[i] = static_cast<char>(i * 37 + 250);
    const QString path = PathOf("diag.DMF");
    Write(path, "[Device]\r\nDeviceType=X\r\n[DiagMemory]\r\n1=00\r\n[Later]\r\nKey=1\r\n");
    RecordedProgress progress;
    ASSERT_TRUE(WriteDiagMemory(path, memory, &progress));

    QByteArray expected = "[Device]\r\nDeviceType=X\r\n[Later]\r\nKey=1\r\n[DiagMemory]\r\n";
    for (int n = 1; n <= 3; ++n)
        expected +=
            QByteArray::number(n) + '=' + memory.mid((n - 1) * 32, 32).toHex().toUpper() + "\r\n";
    EXPECT_EQ(Read(path), expected);
    EXPECT_EQ(progress.Caption, "Store DiagMemory-File");
    EXPECT_TRUE(progress.Label.contains("100")) << progress.Label.toStdString();
    EXPECT_EQ(progress.Maximum, 3);
    EXPECT_TRUE(progress.Ended);
}

TEST_F(GraphicValueFileTest, AsciiExportTruncatesBothCoordinates) {
    const QPointF points[] = {{2.7, -1.5}, {-0.9, 0.99}, {1e12, -1e12}, {1e300, -1e300}};
    const QString path = PathOf("chart.DAT");
    Write(path, "old content that goes\r\n");
    ASSERT_TRUE(ExportGraphAscii(path, points));
    EXPECT_EQ(Read(path), "2 , -1\r\n"
                          "0 , 0\r\n"
                          "1000000000000 , -1000000000000\r\n"
                          "9223372036854775807 , -9223372036854775808\r\n");
}

TEST_F(GraphicValueFileTest, ProgressMovesEveryTenthItem) {
    Saved.AddGraphic("A", 1);
    for (int32_t i = 0; i < 25; ++i)
        Saved.NextGraphicSample(Config.GraphSampleTime);
    QByteArray bytes;
    RecordedProgress writing;
    AppendGraphicValues(bytes, Saved, &writing);
    EXPECT_EQ(writing.Caption, "Display Grafic-Values");
    EXPECT_EQ(writing.Label, FormatText(LanguageText(kMsgGraphicValuesCount), {25}));
    EXPECT_EQ(writing.Maximum, 25);
    EXPECT_EQ(writing.Steps, (std::vector<int32_t>{0, 10, 20}));
    EXPECT_TRUE(writing.Ended);

    Loaded.AddGraphic("A", 1);
    RecordedProgress reading;
    ParseGraphicValues(bytes, Loaded, Config.GraphSampleTime, &reading);
    EXPECT_EQ(reading.Caption, "Load Grafic-Values");
    // The bar runs to the key of the last line.
    EXPECT_EQ(reading.Maximum, 24);
    EXPECT_EQ(reading.Steps, (std::vector<int32_t>{10, 20}));
    EXPECT_TRUE(reading.Ended);

    RecordedProgress exporting;
    const std::vector<QPointF> points(11);
    bytes.clear();
    AppendGraphAscii(bytes, points, &exporting);
    EXPECT_EQ(exporting.Caption, "Save Grafic-Values");
    EXPECT_EQ(exporting.Maximum, 11);
    EXPECT_EQ(exporting.Steps, (std::vector<int32_t>{0, 10}));
}

} // namespace
