// The device type file reader over the fixture files and over small files that show one rule each.
#include "app/model/TypeFileReader.h"
#include "app/model/DeviceList.h"
#include "app/model/LanguageTable.h"
#include "app/model/PrmCombo.h"
#include "app/model/PrmList.h"
#include "app/model/PrmTabList.h"
#include "app/model/TextLists.h"
#include "app/model/TypeFileIni.h"
#include "platform/CodePage.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

namespace {

const QString kDevices = QStringLiteral(QNTL_FIXTURE_DIR "/devices");
const QString kFaults = QStringLiteral(QNTL_FIXTURE_DIR "/devices/faults");

class RecordingSink : public TypeFileSink {
public:
    QStringList Calls;
    QStringList Traces;
    QString Picture = QStringLiteral("(none)");

    void Trace(const QString& step) override { Traces.append(step); }
    void ShowDevicePicture(const QString& path) override { Picture = path; }
    void ShowFileDate(const QString& date) override { Calls.append("date " + date); }
    void AddGroupPage(const QString& caption, std::uint8_t kind) override {
        Calls.append(QStringLiteral("page %1 %2").arg(caption).arg(kind));
    }
    void AddParameterRow(TPrmItem* item, int row) override {
        Calls.append(QStringLiteral("row %1 0x%2").arg(row).arg(item->PrmNo, 0, 16));
    }
    void OfferFirmwareImage(const TTypeFileSettings&) override { Calls.append("firmware"); }
    void EnableOnlineFunctions() override { Calls.append("online on"); }
    void DisableOnlineFunctions() override { Calls.append("online off"); }
    void ShowSendButtons() override { Calls.append("send buttons"); }
    void ClearGraphics() override { Calls.append("clear"); }

    QStringList CallsStartingWith(const QString& prefix) const {
        QStringList found;
        for (const QString& call : Calls)
            if (call.startsWith(prefix))
                found.append(call);
        return found;
    }
};

class TypeFileReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguage(QStringLiteral("ENG"));
        Context.TypeFileFolder = kDevices;
        Context.BmpPath = Temp.filePath("bmp");
        Context.ProgramDir = Temp.path();
        Context.ZQICReadingEnable = true;
        QDir(Temp.path()).mkpath("bmp");
        QDir(Temp.path()).mkpath("OpManuals");
        Touch("bmp/QSE58.bmp");
        Touch("bmp/qse58_v2.BMP");
        Touch("OpManuals/Manual_QSE58_EN.pdf");
    }

    void Touch(const QString& relative) {
        QFile file(Temp.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    TTypeFileModel Model() { return {&Parameters, &Rows, &Pages, &ErrorTexts, &InfoTexts}; }

    bool Read(const QString& folder, const QString& file, const QString& bitmap = {}) {
        Context.TypeFileFolder = folder;
        TTypeFileReader reader(Context, Settings, Model(), Sink);
        return reader.ReadFile(file, bitmap);
    }

    // Writes `text` (lines ending in "\n") as a type file in the temporary folder and reads it.
    bool ReadText(const QString& text) {
        QFile file(Temp.filePath("Small.ZQ"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(
            EncodeCp1252(QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))));
        file.close();
        return Read(Temp.path(), QStringLiteral("Small.ZQ"));
    }

    // `body` follows a valid head with one group of `count` parameters.
    bool ReadSmall(const QString& body, int count = 1) {
        return ReadText(QStringLiteral("[Encoder]\nName=Small\n[FileInfo]\nDate=01.02.2024\n"
                                       "[Group1]\nParameter=%1\n")
                            .arg(count) +
                        body);
    }

    // One parameter 1.0 with the given keys (cyclic unless they name an access type) and further
    // lines after its caption in PrmTextENG.
    const TPrmItem* ReadOne(const QString& keys, const QString& texts = {}) {
        QString body = QStringLiteral("[1.0]\nPrmNo=7\n") + keys;
        if (!keys.contains(u"AccessType"))
            body += QStringLiteral("\nAccessType=cr,100");
        body += QStringLiteral("\n[PrmTextENG]\n1.0=P\n") + texts;
        if (!ReadSmall(body))
            return nullptr;
        return Parameters.Head();
    }

    const TPrmItem* Find(std::uint16_t number) const {
        for (const TPrmItem* item : Parameters)
            if (item->PrmNo == number)
                return item;
        return nullptr;
    }

    QTemporaryDir Temp;
    ScriptedDialogs Dialogs;
    RecordingSink Sink;
    TTypeFileContext Context;
    TTypeFileSettings Settings;
    TPrmList Parameters;
    TPrmComboList Rows;
    TPrmTabList Pages;
    TErrorTextList ErrorTexts;
    TInfoTextList InfoTexts;
};

TEST_F(TypeFileReaderTest, RealisticFileLoadsWithoutMessages) {
    ASSERT_TRUE(Read(kDevices, QStringLiteral("singleturn.zq"), QStringLiteral("QSE58.bmp")));
    EXPECT_TRUE(Dialogs.MessageTexts().isEmpty()) << Dialogs.MessageTexts().join("|").toStdString();
    EXPECT_EQ(Parameters.Count(), 37);
    EXPECT_EQ(Sink.Picture, Temp.filePath("bmp/QSE58.bmp"));
    EXPECT_EQ(Sink.CallsStartingWith("page"),
              (QStringList{"page Identification 2", "page Position 2", "page Diagnostics 2",
                           "page Cams 1"}));
    const QStringList rows = Sink.CallsStartingWith("row");
    EXPECT_EQ(rows.first(), "row 0 0x100");
    EXPECT_EQ(rows[10], "row 0 0x200"); // rows count from 0 on every page
    EXPECT_EQ(rows.last(), "row 4 0x6002");
    EXPECT_TRUE(Sink.Calls.contains("online on"));
    EXPECT_TRUE(Sink.Calls.contains("firmware"));
    EXPECT_EQ(Sink.Traces.first(), "Start new Ini-File for Reading");
    EXPECT_EQ(Sink.Traces.last(), "Load TypeFile Ready");

    EXPECT_EQ(Settings.TypeFileName, kDevices + "/SingleTurn.ZQ");
    EXPECT_EQ(Settings.TypeFileBaseName, "singleturn.zq");
    EXPECT_EQ(Settings.DataBaseName, "QDataBase.exe");
    EXPECT_EQ(Settings.DataBaseOption, "/device /auto");
    EXPECT_EQ(Settings.DeviceManualFile, "Manual_QSE58_EN.pdf");
    EXPECT_EQ(Settings.PinAssignmentFile, ""); // not in OpManuals/
    EXPECT_EQ(Settings.FirmwareLoadState, kFirmFileGiven | kStartAddressGiven | kCheckSumGiven);
    EXPECT_EQ(Settings.FirmFileName, "QSE58_V210.bin");
    EXPECT_EQ(Settings.FirmFilePath, kDevices + "/QSE58_V210.bin");
    EXPECT_EQ(Settings.FirmwareStartAddress, 8192u);
    EXPECT_EQ(Settings.FirmwareCheckSum, 0x3A7Fu);
    EXPECT_TRUE(Settings.SecurityCopyOn);
    EXPECT_TRUE(Settings.DeviceResetEnabled);
    EXPECT_TRUE(Settings.SetDefaultValuesEnabled);
    EXPECT_FALSE(Settings.ReadDiagMemoryEnabled);
    EXPECT_TRUE(Settings.ReadZQICEnabled);
    EXPECT_TRUE(Settings.ReadBuildNumberEnabled);

    EXPECT_EQ(ErrorTexts.GetText(17), "EEPROM checksum wrong");
    EXPECT_EQ(InfoTexts.GetText(1),
              "Counting direction was changed.\nWrite the preset value again.\n");
    EXPECT_EQ(InfoTexts.GetText(2), "Device runs with factory settings.\n");
}

struct ParameterCase {
    std::uint16_t number;
    const char* name;
    const char* unit;
    const char* access;
    int readable, writable, cyclic, cycleTime;
    std::uint8_t type;
    std::uint16_t length;
    char format;
    int isUnsigned;
    std::uint8_t rangeFlags;
    std::int32_t min, max;
    std::int64_t defaultValue;
    int selectCount, selectEntries;
};

TEST_F(TypeFileReaderTest, EveryDataTypeAndAccessOfTheRealisticFile) {
    ASSERT_TRUE(Read(kDevices, QStringLiteral("SingleTurn.ZQ")));
    const ParameterCase cases[] = {
        {0x0100, "Device label", "", "rw", 1, 1, 0, 0, 11, 32, 'D', 0, 3, 0, 0, 0, 0, 0},
        {0x0101, "Serial number", "", "ro", 1, 0, 0, 0, 4, 4, 'H', 0, 3, 0, 0, 0, 0, 0},
        {0x0103, "Operating time", "", "cr", 1, 0, 1, 1000, 4, 4, 'T', 1, 1, 0, 0, 0, 0, 0},
        {0x0104, "Production date", "", "ro", 1, 0, 0, 0, 11, 101, 'D', 0, 3, 0, 0, 0, 0, 0},
        {0x0105, "IP address", "", "rw", 1, 1, 0, 0, 4, 4, 'I', 0, 1, 0, 0, -1062731676, 0, 0},
        {0x0106, "MAC address", "", "ro", 1, 0, 0, 0, 8, 8, 'M', 0, 3, 0, 0, 0, 0, 0},
        {0x0107, "Baud rate", "", "rw", 1, 1, 0, 0, 2, 1, 'D', 0, 3, 0, 0, 1, 5, 5},
        {0x0108, "Node address", "", "rw", 1, 1, 0, 0, 2, 1, 'D', 0, 0, 1, 127, 1, 0, 0},
        {0x0109, "Total revolutions", "rev", "cr", 1, 0, 1, 500, 9, 8, 'D', 0, 3, 0, 0, 4294967296,
         0, 0},
        {0x0200, "Resolution", "steps/rev", "rw", 1, 1, 0, 0, 7, 4, 'D', 0, 0, 1, 65536, 4096, 0,
         0},
        {0x0202, "Preset value", "steps", "rw", 1, 1, 0, 0, 7, 4, 'D', 0, 3, 0, 0, 0, 0, 0},
        {0x0203, "Offset", "steps", "rw", 1, 1, 0, 0, 6, 2, 'D', 0, 0, -1000, 1000, -5, 0, 0},
        {0x0204, "Scaling factor", "", "rw", 1, 1, 0, 0, 10, 8, '3', 0, 3, 0, 0, 0, 0, 0},
        {0x0207, "Position bar", "", "cr", 1, 0, 1, 200, 7, 4, 'A', 0, 1, 0, 4095, 0, 0, 0},
        {0x0208, "Speed gauge", "rpm", "cr", 1, 0, 1, 200, 6, 2, 'L', 0, 1, -3000, 3000, 0, 0, 0},
        {0x0209, "Filter level", "", "rw", 1, 1, 0, 0, 5, 1, 'D', 0, 0, -2, 2, 0, 1, 5},
        {0x020A, "Speed", "rps", "mathc", 0, 0, 0, 0, 10, 8, '2', 0, 3, 0x206, 0, 0, 1002, 0},
        {0x0300, "Temperature", "°C", "cr", 1, 0, 1, 1000, 5, 1, 'D', 0, 3, 0, 0, 0, 0, 0},
        {0x0302, "Error register", "", "cr", 1, 0, 1, 500, 3, 2, 'B', 0, 1, 0, 0, 0, 0, 0},
        {0x0303, "Control word", "", "cx", 1, 1, 1, 500, 4, 4, 'H', 0, 3, 0, 0, 0, 0, 0},
        {0x0304, "Warning mask", "", "rw", 1, 1, 0, 0, 4, 4, 'H', 0, 0, 0, -1, -1, 0, 0},
        {0x0305, "Save parameters", "SendeButton", "wo", 0, 1, 0, 0, 2, 1, 'D', 0, 3, 0, 0, 1, 0,
         0},
        {0x0307, "Mounting angle", "", "ro", 1, 0, 0, 0, 7, 4, 'G', 0, 1, 0, 0, 0, 0, 0},
        {0x0308, "Event counter", "", "rw", 1, 1, 0, 0, 8, 8, 'D', 0, 3, 0, 0, 123456789012, 0, 0},
        {0x6003, "Nocken", "", "rw", 1, 1, 0, 0, 2, 1, 'D', 0, 3, 0, 0, 0, 4, 4},
    };
    for (const ParameterCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TPrmItem* item = Find(c.number);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Name, QString::fromUtf8(c.name));
        EXPECT_EQ(item->Unit, QString::fromUtf8(c.unit));
        EXPECT_EQ(item->AccessType, c.access);
        EXPECT_EQ(item->Readable, c.readable);
        EXPECT_EQ(item->Writable, c.writable);
        EXPECT_EQ(item->Cyclic, c.cyclic);
        EXPECT_EQ(item->CycleTime, c.cycleTime);
        EXPECT_EQ(item->PrmDataType, c.type);
        EXPECT_EQ(item->Length, c.length);
        EXPECT_EQ(item->DisplayFormat, c.format);
        EXPECT_EQ(item->Unsigned, c.isUnsigned);
        EXPECT_EQ(item->RangeFlags, c.rangeFlags);
        EXPECT_EQ(item->Min, c.min);
        EXPECT_EQ(item->Max, c.max);
        EXPECT_EQ(item->Default, c.defaultValue);
        EXPECT_EQ(item->SelectCount, c.selectCount);
        EXPECT_EQ(item->SelectTexts.size(), c.selectEntries);
        EXPECT_EQ(item->SelectValues.size(), c.selectEntries);
        EXPECT_EQ(item->Changed, 0);
    }
}

TEST_F(TypeFileReaderTest, ValuesTextsAndHelpOfTheRealisticFile) {
    Context.LanguageCode = QStringLiteral("GER");
    ASSERT_TRUE(Read(kDevices, QStringLiteral("SingleTurn.ZQ")));
    EXPECT_EQ(ReadValueText(Find(0x0100)->PcValue), "QSE58-ST");
    EXPECT_EQ(ReadValueText(Find(0x0100)->DeviceValue), "");
    EXPECT_EQ(ReadValue32(Find(0x0105)->PcValue), 0xC0A80064u);
    EXPECT_EQ(ReadValue32(Find(0x0304)->PcValue), 0xFFFFFFFFu);
    EXPECT_EQ(ReadValue32(Find(0x0304)->DeviceValue), 0xFFFFFFFFu);
    EXPECT_EQ(ReadValue64(Find(0x0109)->PcValue), 4294967296u);
    EXPECT_EQ(ReadValue16(Find(0x0203)->PcValue), 0xFFFBu);
    EXPECT_FLOAT_EQ(ReadValueFloat(Find(0x0204)->PcValue), 1.25f); // written "1,25"
    EXPECT_DOUBLE_EQ(Find(0x020B)->Factor, 0.087890625);           // written "F:0,087890625"
    EXPECT_EQ(Find(0x020B)->HasFactor, 1);
    EXPECT_EQ(Find(0x0309)->Visible, 0);
    EXPECT_EQ(Find(0x0308)->Visible, 1);

    const TPrmItem* baud = Find(0x0107);
    EXPECT_EQ(baud->SelectTexts.first(), "9600 Bd");
    EXPECT_EQ(baud->SelectValues, (QStringList{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(Find(0x0201)->SelectTexts,
              (QStringList{"im Uhrzeigersinn", "gegen den Uhrzeigersinn"}));
    EXPECT_EQ(Find(0x0209)->SelectTexts, (QStringList{"-2", "-1", "0", "1", "2"}));
    EXPECT_EQ(Find(0x0200)->Name, "Auflösung");
    EXPECT_EQ(Find(0x0200)->HelpText,
              "Schritte pro Umdrehung.\nZweierpotenzen sind exakt.\nVorgabe 4096.");
    EXPECT_EQ(Find(0x0201)->HelpText, "");
    EXPECT_EQ(ErrorTexts.GetText(17), "EEPROM-Prüfsumme falsch");
    EXPECT_EQ(InfoTexts.GetText(2), "Gerät läuft mit Werkseinstellungen.\n");
    EXPECT_EQ(Sink.CallsStartingWith("page").last(), "page Nocken 1");
}

TEST_F(TypeFileReaderTest, FaultsOfTheFileAreReportedAndTheRestIsRead) {
    ASSERT_TRUE(Read(kFaults, QStringLiteral("Faults.ZQ"), QStringLiteral("Missing.bmp")));
    const QStringList expected = {
        "BMP-File not found !",
        "Time for cyclic reading  parameter Nr 1.0 wrong !\nCycle-time is set to  100 ms",
        "Access-type for parameter 1.1 is not valid !\nParameter is set to Read-Only !",
        "Access-type for parameter 1.2 is not valid !\nParameter is set to Read-Only !",
        LanguageText(120).replace("%d.%d", "1.3").replace("%d", "1"),
        "Parametercount in File " + kFaults + "/Faults.ZQ group 5 not correct !",
    };
    EXPECT_EQ(Dialogs.MessageTexts(), expected);
    EXPECT_EQ(Dialogs.History[1].Kind, DialogKind::Warning);
    EXPECT_EQ(Dialogs.History[2].Kind, DialogKind::Error);
    EXPECT_EQ(Sink.Picture, "");

    const TPrmItem* noCycleTime = Find(0x0100);
    EXPECT_EQ(noCycleTime->AccessType, "cr");
    EXPECT_EQ(noCycleTime->CycleTime, 100);
    for (std::uint16_t number : {0x0101, 0x0102}) {
        const TPrmItem* invalid = Find(number);
        EXPECT_EQ(invalid->AccessType, "");
        EXPECT_EQ(invalid->Readable, 1);
        EXPECT_EQ(invalid->Writable, 0);
        EXPECT_EQ(invalid->Cyclic, 1);
    }
    EXPECT_EQ(Find(0x0102)->CycleTime, 250);
    EXPECT_EQ(Find(0x0103)->PrmDataType, PrmType::Long);
    EXPECT_EQ(Find(0x0103)->Length, 4);
    EXPECT_NE(Find(0x0500), nullptr); // the part of group 5 before the gap stays
    EXPECT_TRUE(Sink.Calls.contains("online on"));

    // Error texts without a number are dropped; information lines join by the number of their
    // key only ("12.1" does not belong to 1, a value that mentions 3 does not pull 3 in).
    EXPECT_EQ(ErrorTexts.Count(), 1);
    EXPECT_EQ(ErrorTexts.GetText(5), "kept");
    EXPECT_EQ(InfoTexts.Count(), 4);
    EXPECT_EQ(InfoTexts.GetText(1), "one\ntwo\n");
    EXPECT_EQ(InfoTexts.GetText(12), "twelve\n");
    EXPECT_EQ(InfoTexts.GetText(2), "see 3\n");
    EXPECT_EQ(InfoTexts.GetText(3), "three\n");
}

TEST_F(TypeFileReaderTest, FileWithoutCyclicParameterSwitchesOnlineOff) {
    ASSERT_TRUE(Read(kFaults, QStringLiteral("NoCyclic.ZQ")));
    EXPECT_EQ(Dialogs.MessageTexts(),
              QStringList{"No cyclic parameter available !\nOnline functions are disabled !"});
    EXPECT_TRUE(Sink.Calls.contains("online off"));
    EXPECT_FALSE(Sink.Calls.contains("online on"));
}

struct RefusedCase {
    const char* file;
    const char* message; // part of the message shown
};

class RefusedFileTest : public TypeFileReaderTest,
                        public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFileTest, RefusedFileLeavesTheModelEmpty) {
    ASSERT_TRUE(Read(kDevices, QStringLiteral("SingleTurn.ZQ")));
    ASSERT_FALSE(Parameters.IsEmpty());
    Dialogs.History.clear();
    EXPECT_FALSE(Read(kFaults, QString::fromLatin1(GetParam().file)));
    ASSERT_EQ(Dialogs.MessageTexts().size(), 1);
    EXPECT_TRUE(Dialogs.MessageTexts().first().contains(QString::fromLatin1(GetParam().message)))
        << Dialogs.MessageTexts().first().toStdString();
    EXPECT_EQ(Dialogs.History.first().Kind, DialogKind::Error);
    EXPECT_TRUE(Parameters.IsEmpty());
    EXPECT_TRUE(ErrorTexts.IsEmpty());
    EXPECT_TRUE(InfoTexts.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedFileTest,
    ::testing::Values(RefusedCase{"NoFileInfo.ZQ", "Device-file not valid !"},
                      RefusedCase{"OldDate.ZQ", "Device-file not valid !"},
                      RefusedCase{"BadParameterCount.ZQ", "[Group1], key Parameter"},
                      RefusedCase{"BadFloatDefault.ZQ", "\"1.2.3\" is not a valid number.\n"
                                                        "Section [1.1], key Default"},
                      RefusedCase{"BadStringLength.ZQ", "Section [1.1], key Length"},
                      RefusedCase{"BadFactor.ZQ", "Section [1.1], key Max"},
                      RefusedCase{"BadStartAddress.ZQ", "[FirmwareUpdate], key StartAdresse"}));

TEST_F(TypeFileReaderTest, MissingFileLeavesTheModelUnchanged) {
    ASSERT_TRUE(Read(kDevices, QStringLiteral("SingleTurn.ZQ")));
    const int count = Parameters.Count();
    EXPECT_FALSE(Read(kDevices, QStringLiteral("Nowhere.ZQ")));
    // The message names the file that is missing.
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{"File not found !\n" + kDevices + "/Nowhere.ZQ"});
    EXPECT_EQ(Parameters.Count(), count);
}

struct AccessCase {
    const char* text;
    bool locked;
    const char* stored;
    int readable, writable, cyclic, cycleTime;
    int messages;
};

TEST_F(TypeFileReaderTest, AccessTypes) {
    const AccessCase cases[] = {
        {"ro", false, "ro", 1, 0, 0, 0, 0},       {"wo", false, "wo", 0, 1, 0, 0, 0},
        {"rw", false, "rw", 1, 1, 0, 0, 0},       {"rwc", false, "rw", 1, 1, 0, 0, 0},
        {"cr,250", false, "cr", 1, 0, 1, 250, 0}, {"cr", false, "cr", 1, 0, 1, 100, 1},
        {"cx,20", false, "cx", 1, 1, 1, 20, 0},   {"c,250", false, "", 1, 0, 1, 250, 1},
        {"mathc", false, "mathc", 0, 0, 0, 0, 0}, {"mathv", false, "mathv", 0, 0, 0, 0, 0},
        {"", false, "", 1, 0, 1, 0, 1},           {"rw", true, "ro", 0, 0, 0, 0, 0},
        {"wo", true, "ro", 0, 0, 0, 0, 0},        {"cx,20", true, "ro", 0, 0, 0, 20, 0},
        {"ro", true, "ro", 1, 0, 0, 0, 0},        {"cr,50 ; fast", true, "cr", 1, 0, 1, 50, 0},
    };
    for (const AccessCase& c : cases) {
        SCOPED_TRACE(c.text);
        Context.Locked = c.locked;
        Dialogs.History.clear();
        const TPrmItem* item =
            ReadOne(QStringLiteral("AccessType=%1\nType=LONG").arg(QString::fromLatin1(c.text)));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->AccessType, c.stored);
        EXPECT_EQ(item->Readable, c.readable);
        EXPECT_EQ(item->Writable, c.writable);
        EXPECT_EQ(item->Cyclic, c.cyclic);
        EXPECT_EQ(item->CycleTime, c.cycleTime);
        // Files without a cyclic parameter add message 168.
        const QString text = QString::fromLatin1(c.text);
        const bool cyclicSeen = text.contains(u'c') && !text.contains(u"math") &&
                                !text.contains(u"ro") && !text.contains(u"wo") &&
                                !text.contains(u"rw");
        EXPECT_EQ(Dialogs.MessageTexts().size(), c.messages + (cyclicSeen ? 0 : 1));
    }
}

struct TypeTextCase {
    const char* type;
    const char* minimum;
    std::uint8_t code;
    std::uint16_t length;
    char format;
    int isUnsigned;
    std::uint8_t rangeFlags;
};

TEST_F(TypeFileReaderTest, TypeTexts) {
    const TypeTextCase cases[] = {
        {"long,h(u)", "0", PrmType::Long, 4, 'H', 1, 0},
        {"LONG(U),H", "0", PrmType::Long, 4, 'D', 1, 0},
        {"WORD,3", "0", PrmType::Word, 2, '3', 0, 0},
        {"WORD, H", "0", PrmType::Word, 2, 'D', 0, 0},
        {"BYTE", "", PrmType::Byte, 1, 'D', 0, 1},
        {"BYTE,B", "", PrmType::Byte, 1, 'B', 0, 1},
        {"SHORT,T", "0", PrmType::Short, 2, 'T', 0, 1},
        {"FLOAT,B", "0", PrmType::Float, 8, 'B', 0, 3},
        {"FLOAT", "0", PrmType::Float, 8, 'D', 0, 3},
        {"HUGE", "0", PrmType::Huge, 8, 'D', 0, 3},
        {"STRING", "0", PrmType::String, 101, 'D', 0, 3},
        {"string ; label", "0", PrmType::String, 101, 'D', 0, 3},
        {"DOUBLE", "0", PrmType::Long, 4, 'D', 0, 0},
        {"", "0", PrmType::Long, 4, 'D', 0, 0},
    };
    for (const TypeTextCase& c : cases) {
        SCOPED_TRACE(c.type);
        const TPrmItem* item =
            ReadOne(QStringLiteral("Type=%1\nMin=%2\nMax=10")
                        .arg(QString::fromLatin1(c.type), QString::fromLatin1(c.minimum)));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->PrmDataType, c.code);
        EXPECT_EQ(item->Length, c.length);
        EXPECT_EQ(item->DisplayFormat, c.format);
        EXPECT_EQ(item->Unsigned, c.isUnsigned);
        EXPECT_EQ(item->RangeFlags, c.rangeFlags);
    }
}

TEST_F(TypeFileReaderTest, StringLengthBoundsAndDefaultText) {
    const TPrmItem* item = ReadOne(QStringLiteral("Type=STRING\nLength=255\nDefault=a;b  "));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Length, 255);
    EXPECT_EQ(ReadValueText(item->PcValue), "a;b"); // raw: the comment cut does not apply
    item = ReadOne(QStringLiteral("Type=STRING\nDefault=") + QString(300, u'x'));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(ReadValueText(item->PcValue), QString(255, u'x'));
    for (const char* length : {"0", "256", "-1"}) {
        SCOPED_TRACE(length);
        EXPECT_EQ(ReadOne(QStringLiteral("Type=STRING\nLength=") + QString::fromLatin1(length)),
                  nullptr);
        EXPECT_TRUE(Parameters.IsEmpty());
    }
}

struct SelectCase {
    const char* keys;
    int count;
    QStringList texts;
    const char* captions = "";
};

TEST_F(TypeFileReaderTest, SelectRanges) {
    const SelectCase cases[] = {
        {"Select=1\nMin=-2\nMax=2", 1, {"-2", "-1", "0", "1", "2"}},
        {"Select=1\nMin=3\nMax=2", 1, {}},
        {"Select=1\nMin=0\nMax=998", 1, {}}, // 999 entries: listed, checked by size below
        {"Select=1\nMin=0\nMax=999", 1, {}}, // 1000 entries: none
        {"Select=1\nMin=-2147483648\nMax=2147483647", 1, {}},
        {"Select=1000\nMin=0\nMax=2", 1000, {}},
        {"Select=-3", -3, {}},
        {"Select=0x2",
         2,
         {"off", "on"},
         "1.0.0=off\n1.0.1=on\n[1.0.0]\nValue=0\n[1.0.1]\nValue=1 ; on"},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.keys);
        const TPrmItem* item = ReadOne(QStringLiteral("Type=LONG\n") + QString::fromLatin1(c.keys),
                                       QString::fromLatin1(c.captions));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->SelectCount, c.count);
        if (QString::fromLatin1(c.keys).endsWith(u"998")) {
            EXPECT_EQ(item->SelectTexts.size(), 999);
            EXPECT_EQ(item->SelectValues.last(), "998");
            continue;
        }
        EXPECT_EQ(item->SelectTexts, c.texts);
        EXPECT_EQ(item->SelectValues.size(), c.texts.size());
    }
    EXPECT_EQ(Parameters.Head()->SelectValues, (QStringList{"0", "1"}));
}

TEST_F(TypeFileReaderTest, NumbersAtTheWidthOfTheirType) {
    struct Case {
        const char* keys;
        std::int32_t min, max;
        std::int64_t defaultValue;
        std::uint64_t pcValue;
    } cases[] = {
        {"Type=DWORD\nMin=0\nMax=4294967295\nDefault=4294967295", 0, -1, -1, 0xFFFFFFFFu},
        {"Type=DWORD\nMin=0\nMax=$FFFFFFFF\nDefault=-1", 0, -1, -1, 0xFFFFFFFFu},
        {"Type=DWORD\nMin=0\nMax=4294967296\nDefault=3000000000", 0, 0, -1294967296, 3000000000u},
        {"Type=LARGE\nDefault=-9000000000", 0, 0, -9000000000, 0xFFFFFFFDE78EE600u},
        {"Type=HUGE\nDefault=x10", 0, 0, 16, 16},
        {"Type=LONG\nMin=-5\nMax=4294967295\nDefault=3000000000", -5, 0, 0, 0},
        {"Type=BYTE\nDefault=0x1FF", 0, 0, 511, 0xFF},
        {"Type=CHAR\nDefault=-1 ; all bits", 0, 0, -1, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const TPrmItem* item = ReadOne(QString::fromLatin1(c.keys));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Min, c.min);
        EXPECT_EQ(item->Max, c.max);
        EXPECT_EQ(item->Default, c.defaultValue);
        EXPECT_EQ(ReadValue64(item->PcValue) & (item->Length == 8 ? ~0ull : 0xFFFFFFFFull),
                  c.pcValue);
    }
    const TPrmItem* real = ReadOne(QStringLiteral("Type=FLOAT\nDefault=-2.5"));
    ASSERT_NE(real, nullptr);
    EXPECT_FLOAT_EQ(ReadValueFloat(real->PcValue), -2.5f);
    EXPECT_FLOAT_EQ(ReadValueFloat(real->DeviceValue), -2.5f);
}

TEST_F(TypeFileReaderTest, VisibleAndHelpTexts) {
    struct Case {
        const char* visible;
        int expected;
    } cases[] = {{"0", 0}, {"1", 1}, {"FALSE", 0}, {"True", 1}, {"maybe", 1}, {"", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visible);
        const TPrmItem* item = ReadOne(QStringLiteral("Visible=") + QString::fromLatin1(c.visible));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Visible, c.expected);
    }
    const TPrmItem* item =
        ReadOne({}, QStringLiteral("[HelpTextENG.1.0]\n1=first ; kept\n2=second\n4=x"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->HelpText, "first ; kept\nsecond");
    item = ReadOne({}, QStringLiteral("[HelpTextENG.1.0]\n2=second"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->HelpText, "");
}

TEST_F(TypeFileReaderTest, GroupsInFileOrderAndMissingParameterSections) {
    ASSERT_TRUE(ReadText(QStringLiteral(
        "[FileInfo]\nDate=01.02.2024\n[Group2]\nParameter=1\n[Group1]\nParameter=3\n"
        "[PrmTextENG]\n1=First\n2=Second ; comment\n[2.0]\nPrmNo=0x20\nAccessType=cr,100\n"
        "Type=LONG\n[1.0]\nPrmNo=0x10\nAccessType=ro\nType=LONG\n[1.2]\nPrmNo=0x12\n")));
    // Group 1 stops at its missing 1.1; its 1.2 is not read.
    EXPECT_EQ(Sink.CallsStartingWith("page"), (QStringList{"page Second 2", "page First 2"}));
    EXPECT_EQ(Sink.CallsStartingWith("row"), (QStringList{"row 0 0x20", "row 0 0x10"}));
    ASSERT_EQ(Dialogs.MessageTexts().size(), 1) << Dialogs.MessageTexts().join("|").toStdString();
    EXPECT_TRUE(Dialogs.MessageTexts().first().endsWith("Small.ZQ group 1 not correct !"));

    // ",N" anywhere makes the cam page and costs the caption its last two characters.
    ASSERT_TRUE(ReadSmall(QStringLiteral("[Group3]\nParameter=0\n[PrmTextENG]\n3=Cams,N x\n"), 0));
    EXPECT_EQ(Sink.CallsStartingWith("page").last(), "page Cams,N 1");
}

TEST_F(TypeFileReaderTest, BlankDateIsRefusedLikeAMissingOne) {
    QFile file(Temp.filePath("Blank.ZQ"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[FileInfo]\r\nDate=\r\n[Group1]\r\nParameter=0\r\n");
    file.close();
    EXPECT_FALSE(Read(Temp.path(), QStringLiteral("Blank.ZQ")));
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{"Device-file not valid !"});
    EXPECT_EQ(Sink.CallsStartingWith("date"), QStringList{"date "});
}

TEST_F(TypeFileReaderTest, HeldFirmwareImageKeepsItsData) {
    Settings.FirmwareLoadState = kFirmwareImageHeld;
    Settings.FirmFileName = QStringLiteral("image.bin");
    ASSERT_TRUE(Read(kDevices, QStringLiteral("SingleTurn.ZQ")));
    EXPECT_EQ(Settings.FirmwareLoadState, kFirmwareImageHeld);
    EXPECT_EQ(Settings.FirmFileName, "image.bin");
    EXPECT_FALSE(Sink.Calls.contains("firmware"));

    Settings.FirmwareLoadState = 0;
    ASSERT_TRUE(Read(kDevices, QStringLiteral("HashDevice.ZQ")));
    EXPECT_EQ(Settings.FirmwareLoadState, 0);
    EXPECT_EQ(Settings.FirmFileName, "");
    EXPECT_TRUE(Settings.ReadDiagMemoryEnabled);
}

TEST_F(TypeFileReaderTest, ZqicNeedsTheConfigurationAndVisaShowsAll) {
    Context.ZQICReadingEnable = false;
    Context.ShowAllParameters = true;
    ASSERT_TRUE(Read(kDevices, QStringLiteral("SingleTurn.ZQ")));
    EXPECT_FALSE(Settings.ReadZQICEnabled);
    EXPECT_EQ(Find(0x0309)->Visible, 1);
    EXPECT_TRUE(Sink.Calls.contains("send buttons"));
}

TEST_F(TypeFileReaderTest, DeviceNameChoosesAmongTheFilesOfOneName) {
    TDeviceList devices;
    auto add = [&devices](const char* file, const char* name, const char* bitmap) {
        auto* device = new TDeviceFile;
        device->FileName = QString::fromLatin1(file);
        device->DeviceName = QString::fromLatin1(name);
        device->BitmapName = QString::fromLatin1(bitmap);
        devices.Add(device);
    };
    add("SingleTurn.ZQ", "QSE 58 Singleturn", "QSE58.bmp");
    add("HashDevice.ZQ", "QHE 36 Hash", "QHE36.bmp");
    add("SingleTurnV2.zq", "QSE 58 Singleturn", "QSE58_V2.bmp");

    QList<TTypeFileCandidate> offered;
    int asked = 0;
    auto chooseSecond = [&](const QList<TTypeFileCandidate>& candidates) {
        ++asked;
        offered = candidates;
        return 1;
    };
    TTypeFileReader reader(Context, Settings, Model(), Sink);
    ASSERT_TRUE(reader.LoadDevice(devices, QStringLiteral("QSE 58 Singleturn"), chooseSecond));
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered[0].FileName, "SingleTurn.ZQ");
    EXPECT_EQ(offered[1].FileName, "SingleTurnV2.zq");
    EXPECT_EQ(Settings.TypeFileBaseName, "SingleTurnV2.zq");
    EXPECT_EQ(Sink.Picture, Temp.filePath("bmp/qse58_v2.BMP"));
    EXPECT_NE(Find(0x030A), nullptr);
    EXPECT_FALSE(Settings.SecurityCopyOn);
    EXPECT_EQ(Settings.FirmwareCheckSum, 0x1B2C4u);

    // One file of a name: no choice.
    ASSERT_TRUE(reader.LoadDevice(devices, QStringLiteral("QHE 36 Hash"), chooseSecond));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Settings.TypeFileBaseName, "HashDevice.ZQ");

    // Names are matched exactly; the model stays as it was.
    Dialogs.History.clear();
    const int count = Parameters.Count();
    EXPECT_FALSE(reader.LoadDevice(devices, QStringLiteral("qhe 36 hash"), chooseSecond));
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{"File not found !"});
    EXPECT_EQ(Parameters.Count(), count);
}

// The file a device name would load is chosen as the load chooses it and read, and a file that
// would not load is refused with the load's message, while the loaded model, the settings and the
// view stay as they were. The load of the choice then reads what the choice read.
TEST_F(TypeFileReaderTest, ChoosingAFileTellsWhetherItLoadsAndTouchesNothing) {
    for (const char* file : {"SingleTurn.ZQ", "SingleTurnV2.zq"})
        ASSERT_TRUE(QFile::copy(kDevices + "/" + file, Temp.filePath(file)));
    auto write = [this](const char* file, const QByteArray& bytes) {
        QFile out(Temp.filePath(QString::fromLatin1(file)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    write("Picture.ZQ", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20));
    write("Empty.ZQ", {});
    write("Values.ZQ", "[Device]\r\nDeviceType=QHE 36 Hash\r\n[0200]\r\nValue=5\r\n");
    write("OldDate.ZQ", "[Encoder]\r\nName=Old\r\n[FileInfo]\r\nDate=01.01.1900\r\n");
    TDeviceList devices;
    auto add = [&devices](const char* file, const char* name, const char* bitmap = "") {
        auto* device = new TDeviceFile;
        device->FileName = QString::fromLatin1(file);
        device->DeviceName = QString::fromLatin1(name);
        device->BitmapName = QString::fromLatin1(bitmap);
        devices.Add(device);
    };
    add("SingleTurn.ZQ", "QSE 58 Singleturn", "QSE58.bmp");
    add("SingleTurnV2.zq", "QSE 58 Singleturn", "QSE58_V2.bmp");
    add("Picture.ZQ", "Picture");
    add("Empty.ZQ", "Empty");
    add("Values.ZQ", "Values");
    add("OldDate.ZQ", "Old");
    add("Gone.ZQ", "Gone");

    // A device is loaded.
    ASSERT_TRUE(Read(kDevices, QStringLiteral("HashDevice.ZQ")));
    Context.TypeFileFolder = Temp.path();
    const int parameters = Parameters.Count();
    const TTypeFileSettings before = Settings;
    const QStringList calls = Sink.Calls;
    const QStringList traces = Sink.Traces;
    const QString picture = Sink.Picture;
    Dialogs.History.clear();

    const QString notValid = QStringLiteral("Device-file not valid !");
    const struct {
        const char* Name;
        QString Message; // empty: it loads
    } cases[] = {
        {"QSE 58 Singleturn", {}},
        {"Nobody", QStringLiteral("File not found !")},
        {"Gone", "File not found !\n" + Temp.filePath("Gone.ZQ")},
        {"Picture", notValid},
        {"Empty", notValid},
        {"Values", notValid},
        {"Old", notValid},
    };
    int asked = 0;
    auto chooseSecond = [&asked](const QList<TTypeFileCandidate>&) {
        ++asked;
        return 1;
    };
    TTypeFileReader reader(Context, Settings, Model(), Sink);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Dialogs.History.clear();
        const TTypeFileChoice choice =
            reader.ChooseFile(devices, QString::fromLatin1(c.Name), chooseSecond);
        EXPECT_EQ(choice.Loads(), c.Message.isEmpty());
        EXPECT_EQ(Dialogs.MessageTexts(),
                  c.Message.isEmpty() ? QStringList() : QStringList{c.Message});
        // A choice that does not load is not loaded either.
        if (!choice.Loads()) {
            EXPECT_FALSE(reader.LoadChosen(choice));
        }
        EXPECT_EQ(Parameters.Count(), parameters);
        EXPECT_EQ(Settings.TypeFileName, before.TypeFileName);
        EXPECT_EQ(Settings.TypeFileBaseName, before.TypeFileBaseName);
        EXPECT_EQ(Sink.Calls, calls);
        EXPECT_EQ(Sink.Picture, picture);
        Sink.Traces = traces;
    }
    EXPECT_EQ(asked, 1) << "only the shared name asks";

    // The choice is loaded from what was read, without asking again, even after the file is gone.
    const TTypeFileChoice choice =
        reader.ChooseFile(devices, QStringLiteral("QSE 58 Singleturn"), chooseSecond);
    ASSERT_TRUE(choice.Loads());
    EXPECT_EQ(choice.Index, 1);
    EXPECT_EQ(choice.Candidate.FileName, "SingleTurnV2.zq");
    EXPECT_EQ(choice.Path, Temp.filePath("SingleTurnV2.zq"));
    ASSERT_TRUE(QFile::remove(choice.Path));
    asked = 0;
    Dialogs.History.clear();
    Sink.Traces.clear();
    ASSERT_TRUE(reader.LoadChosen(choice));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(Dialogs.History.isEmpty()) << Dialogs.MessageTexts().join('|').toStdString();
    EXPECT_EQ(Settings.TypeFileName, choice.Path);
    EXPECT_EQ(Settings.TypeFileBaseName, "SingleTurnV2.zq");
    EXPECT_EQ(Sink.Picture, Temp.filePath("bmp/qse58_v2.BMP"));
    EXPECT_NE(Find(0x030A), nullptr);
    EXPECT_EQ(Sink.Traces.first(), "Start Load TypeFile");
    EXPECT_EQ(Sink.Traces.last(), "Load TypeFile Ready");
}

TEST(TypeFileCandidates, AtMostAHundredInListOrder) {
    TDeviceList devices;
    for (int i = 0; i < 120; ++i) {
        auto* device = new TDeviceFile;
        device->FileName = QStringLiteral("F%1.ZQ").arg(i);
        device->DeviceName = i % 2 ? QStringLiteral("Other") : QStringLiteral("Same");
        devices.Add(device);
    }
    auto* last = new TDeviceFile;
    last->DeviceName = QStringLiteral("Same");
    devices.Add(last);
    const auto candidates = CollectTypeFileCandidates(devices, QStringLiteral("Same"));
    EXPECT_EQ(candidates.size(), 61);
    for (int i = 0; i < 130; ++i) {
        auto* device = new TDeviceFile;
        device->FileName = QStringLiteral("G%1.ZQ").arg(i);
        device->DeviceName = QStringLiteral("Same");
        devices.Add(device);
    }
    const auto capped = CollectTypeFileCandidates(devices, QStringLiteral("Same"));
    ASSERT_EQ(capped.size(), kMaxTypeFileCandidates);
    EXPECT_EQ(capped.first().FileName, "F0.ZQ");
    EXPECT_EQ(capped.last().FileName, "G38.ZQ");
}

// The indexed view must answer as the platform's ini class does.
TEST(TypeFileIni, AnswersLikeTheIniClass) {
    QTemporaryDir temp;
    const QString path = temp.filePath("odd.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("stray=before any section\r\n[One]\r\n a = 1 ; c\r\nA=2\r\n  ; comment\r\n"
               "=novalue\r\nb=\"quoted\"\r\n[two]\r\nx=1\r\n[ONE]\r\nhidden=1\r\n[Three\r\n"
               "k='v'\r\n[Long]\r\n");
    for (int i = 0; i < 40; ++i)
        file.write(QStringLiteral("Key%1=%2\r\nkey%1=dup\r\n").arg(i).arg(i).toLatin1());
    file.close();
    const QStringList files = {path, kDevices + "/SingleTurn.ZQ", kFaults + "/Faults.ZQ"};
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        IniFile ini(name);
        TypeFileIni view;
        ASSERT_TRUE(view.Load(name));
        EXPECT_EQ(view.ReadSections(), ini.ReadSections());
        for (const QString& section : ini.ReadSections()) {
            EXPECT_EQ(view.ReadSectionValues(section), ini.ReadSectionValues(section));
            EXPECT_EQ(view.ReadSectionValues(section.toUpper()), ini.ReadSectionValues(section));
            for (const QString& key : ini.ReadSection(section) + QStringList{"missing"}) {
                EXPECT_EQ(view.ReadString(section.toLower(), key.toUpper(), "-"),
                          ini.ReadString(section, key, "-"));
            }
        }
    }
}

} // namespace
