// Parameter files without the window: the layout a save writes, a load's check and its rules for
// attributes and values, the backup and the replacement of the file, the file-name helpers.
#include "app/files/ParameterFile.h"
#include "app/model/CamTable.h"
#include "app/model/LanguageTable.h"
#include "app/model/PrmList.h"
#include "app/model/ValueArea.h"
#include "app/model/ValueCheck.h"
#include "platform/CodePage.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "tests/common/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kFixtures = QStringLiteral(QNTL_FIXTURE_DIR "/prm/");

TPrmItem* AddItem(TPrmList& list, std::uint16_t number, std::uint8_t type,
                  const char* access = "rw", const char* name = "Item") {
    auto* item = new TPrmItem;
    item->PrmNo = number;
    item->Name = QString::fromUtf8(name);
    item->PrmDataType = type;
    item->AccessType = QString::fromLatin1(access);
    item->Length = type == PrmType::String ? 32 : PrmTypeLength(type);
    item->DisplayFormat = 'D';
    item->Visible = 1;
    item->Min = -100;
    item->Max = 100;
    list.Add(item);
    return item;
}

TPrmItem* Find(TPrmList& list, std::uint16_t number) {
    for (TPrmItem* item : list)
        if (item->PrmNo == number)
            return item;
    return nullptr;
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Records what the load hands to the graph part, and gives curve options to the save.
class RecordingBlocks : public TParameterFileBlocks {
public:
    TCurveOption CurveOption(int record) const override {
        TCurveOption option;
        option.Enabled = true;
        option.Scaler = 0.25 * record;
        option.CurveNo = record + 1;
        option.Additive = record % 2 == 1;
        option.Name = QStringLiteral("Curve %1").arg(record);
        return option;
    }
    void SetCurveOption(int index, const TCurveOption& option) override {
        Curves.append({index, option});
    }
    void AddGraphic(const QString& name, std::uint16_t prmNo) override {
        Graphics.append(name + u'@' + QString::number(prmNo, 16));
    }
    QList<QPair<int, TCurveOption>> Curves;
    QStringList Graphics;
};

class ParameterFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguage(QStringLiteral("ENG"));
        for (TCamRow& row : CamTable)
            row = TCamRow();
    }
    void TearDown() override {
        for (TCamRow& row : CamTable)
            row = TCamRow();
    }
    QString Path(const QString& name) const { return Folder.filePath(name); }

    // One item of each type, with values at the edges of their types.
    void FillEveryType(TPrmList& list) {
        StoreValue8(AddItem(list, 0x0100, PrmType::Byte)->PcValue, 255);
        StoreValue16(AddItem(list, 0x0101, PrmType::Word)->PcValue, 65535);
        StoreValue32(AddItem(list, 0x0102, PrmType::DWord)->PcValue, 4294967295u);
        StoreValue8(AddItem(list, 0x0103, PrmType::Char)->PcValue, static_cast<std::uint8_t>(-128));
        StoreValue16(AddItem(list, 0x0104, PrmType::Short)->PcValue,
                     static_cast<std::uint16_t>(-32768));
        StoreValue32(AddItem(list, 0x0105, PrmType::Long)->PcValue,
                     static_cast<std::uint32_t>(-2147483647 - 1));
        TPrmItem* large = AddItem(list, 0x0106, PrmType::Large);
        StoreValue64(large->PcValue, 0x123456789ABCull);
        large->Default = -0x123456789ABCll;
        StoreValue64(AddItem(list, 0x0107, PrmType::Huge)->PcValue, 0xFFFFFFFFFFFFFFFFull);
        StoreValueFloat(AddItem(list, 0x0108, PrmType::Float)->PcValue, 0.1f);
        StoreValueText(AddItem(list, 0x0109, PrmType::String)->PcValue,
                       QStringLiteral("Förder € Œ"), kValueTextMax);
        TPrmItem* graphic = AddItem(list, 0x010A, PrmType::Long, "cr", "Position");
        graphic->CycleTime = kGraphCycleTime;
        graphic->Cyclic = 1;
    }

    QTemporaryDir Folder;
    ScriptedDialogs Dialogs;
    RecordingBlocks Blocks;
};

TEST_F(ParameterFileTest, EveryTypeIsWrittenInItsTextFormAndReadBackToTheSameBits) {
    TPrmList saved;
    FillEveryType(saved);
    CamTable[0] = {1, 0, 0, 10, 20};
    CamTable[1] = {1, 1, 0, -5, 4000};
    CamTable[3] = {1, 3, 0, 77, 88}; // behind the first unused row: never written
    TParameterFileTexts texts;
    texts.FileName = QStringLiteral("All.prm");
    texts.DeviceType = QStringLiteral("QSE 58 Singleturn");
    texts.Memo = {QStringLiteral("one"), QString(), QStringLiteral("three")};
    const TSaveResult result =
        SaveParameterFile(Path("All.prm"), texts, saved, TParameterFileKind::Parameters, Blocks);
    ASSERT_TRUE(result.Written) << result.Error.toStdString();

    const QByteArray bytes = ReadFile(Path("All.prm"));
    for (const char* line :
         {"[0100]\r\nName=Item\r\nValue=255\r\n", "[0102]\r\nName=Item\r\nValue=-1\r\n",
          "[0101]\r\nName=Item\r\nValue=65535\r\n", "[0103]\r\nName=Item\r\nValue=-128\r\n",
          "[0106]\r\nName=Item\r\nValue=20015998343868\r\n", "Default=-20015998343868\r\n",
          "[0107]\r\nName=Item\r\nValue=-1\r\n", "Value=0,100000001490116\r\n",
          "Display=68\r\nLength=8\r\nVisible=1\r\nAccessType=rw\r\nCycleTime=0\r\nDefault=0\r\n",
          "[Memo]\r\n0=one\r\n1=\r\n2=three\r\n", "[Nocken0]\r\nStart=10\r\nEnd=20\r\n",
          "[Nocken1]\r\nStart=-5\r\nEnd=4000\r\n"})
        EXPECT_TRUE(bytes.contains(line)) << line;
    EXPECT_TRUE(bytes.contains(EncodeCp1252(QStringLiteral("Value=Förder € Œ\r\n"))));
    EXPECT_FALSE(bytes.contains("[Nocken3]"));
    EXPECT_TRUE(bytes.startsWith("[FileInfo]\r\nFileType=Quantrel Data File\r\nWarning=!!! Do not "
                                 "modify !!!\r\nFilename=All.prm\r\n[Device]\r\n"));
    // A graphic parameter's section names its curve 2, with the options of record 1.
    EXPECT_TRUE(bytes.contains("CycleTime=99999\r\nDefault=0\r\nEnabled=1\r\nScaler=0,25\r\n"
                               "Curve-No=2\r\nOperation=1\r\n"));
    EXPECT_TRUE(bytes.contains("[010A]\r\nName=Curve 1\r\n"));

    // Read into a model whose PC values are the type file's (zero) values.
    TPrmList loaded;
    FillEveryType(loaded);
    for (TPrmItem* item : loaded)
        item->PcValue.fill(0);
    for (TCamRow& row : CamTable)
        row.Start = row.End = 0;
    CamTable[3].Start = 99;
    TPrmIni ini;
    ASSERT_TRUE(ReadParameterIni(Path("All.prm"), ini));
    EXPECT_FALSE(CheckParameterFile(ini));
    EXPECT_EQ(ReadParameterTexts(ini, true).Memo, texts.Memo);
    QList<TFileParameter> parameters;
    ASSERT_FALSE(ReadFileParameters(ini, loaded, parameters));
    const TApplyResult applied = ApplyFileParameters(parameters, Blocks);
    EXPECT_TRUE(applied.Differs);
    EXPECT_FALSE(applied.Missing);
    ReadCamRows(ini);

    for (TPrmItem* item : loaded) {
        const TPrmItem* from = Find(saved, item->PrmNo);
        const int bytesOfValue = item->PrmDataType == PrmType::String ? 64 : 8;
        EXPECT_TRUE(std::equal(item->PcValue.begin(), item->PcValue.begin() + bytesOfValue,
                               from->PcValue.begin()))
            << "parameter " << item->PrmNo;
        EXPECT_EQ(item->Default, from->Default) << item->PrmNo;
    }
    EXPECT_EQ(ReadValueText(Find(loaded, 0x0109)->PcValue), QStringLiteral("Förder € Œ"));
    EXPECT_EQ(Find(loaded, 0x0102)->Changed, 1) << "DWORD read as -1 differs from 0";
    EXPECT_EQ(CamTable[1].End, 4000);
    EXPECT_EQ(CamTable[3].Start, 99) << "behind the first unused row";
    ASSERT_EQ(Blocks.Graphics, QStringList{"Position@10a"})
        << "the item keeps the type file's name";
    ASSERT_EQ(Blocks.Curves.size(), 1);
    EXPECT_EQ(Blocks.Curves[0].first, 0);
    EXPECT_EQ(Blocks.Curves[0].second, Blocks.CurveOption(1));
    EXPECT_EQ(Find(loaded, 0x010A)->Name, "Position");
}

TEST_F(ParameterFileTest, AFileValueEqualToThePcValueMarksNothingAndCopiesNothing) {
    TPrmList items;
    TPrmItem* dword = AddItem(items, 0x0102, PrmType::DWord);
    StoreValue32(dword->PcValue, 4294967295u);
    TPrmItem* readOnly = AddItem(items, 0x0200, PrmType::Long, "ro");
    TPrmItem* text = AddItem(items, 0x0201, PrmType::String);
    StoreValueText(text->PcValue, QStringLiteral("pc"));
    TPrmIni ini;
    ini.Parse("[0102]\r\nValue=-1\r\nTyp=4\r\nVisible=1\r\nAccessType=rw\r\n"
              "[0200]\r\nValue=99\r\nTyp=7\r\nVisible=1\r\nAccessType=ro\r\n"
              "[0201]\r\nValue=file\r\nTyp=11\r\nLength=32\r\nVisible=1\r\nAccessType=rw\r\n");
    QList<TFileParameter> parameters;
    ASSERT_FALSE(ReadFileParameters(ini, items, parameters));
    const TApplyResult applied = ApplyFileParameters(parameters, Blocks);
    EXPECT_FALSE(applied.Differs);
    EXPECT_EQ(dword->Changed, 0);
    EXPECT_EQ(ReadValue32(readOnly->PcValue), 0u) << "a read-only value alone is not taken";
    EXPECT_EQ(ReadValue32(readOnly->DeviceValue), 99u);
    EXPECT_EQ(ReadValueText(text->PcValue), "pc") << "texts are not compared";
}

TEST_F(ParameterFileTest, TheWritableTextsTheFileGovernsAreListedForTheValueCheck) {
    // A text becomes the PC value only when the file governs (a writable value differs); then the
    // writable texts are listed whole, so that the check a typed text passes sees them as written.
    const QString overlong = QStringLiteral("Conveyor line 3, hall 7, north end 12345");
    for (const bool governs : {true, false}) {
        TPrmList items;
        TPrmItem* preset = AddItem(items, 0x0202, PrmType::Long);
        StoreValue32(preset->PcValue, governs ? 0 : 4711);
        TPrmItem* label = AddItem(items, 0x0100, PrmType::String);
        label->Writable = 1;
        StoreValueText(label->PcValue, QStringLiteral("pc"));
        TPrmItem* date = AddItem(items, 0x0104, PrmType::String, "ro");
        TPrmIni ini;
        ini.Parse("[0202]\r\nValue=4711\r\nTyp=7\r\nVisible=1\r\nAccessType=rw\r\n"
                  "[0100]\r\nValue=" +
                  overlong.toLatin1() +
                  "\r\nTyp=11\r\nLength=32\r\nVisible=1\r\nAccessType=rw\r\n"
                  "[0104]\r\nValue=01.02.2024\r\nTyp=11\r\nVisible=1\r\nAccessType=ro\r\n");
        QList<TFileParameter> parameters;
        ASSERT_FALSE(ReadFileParameters(ini, items, parameters));
        const TApplyResult applied = ApplyFileParameters(parameters, Blocks);
        EXPECT_EQ(applied.Differs, governs);
        if (governs) {
            EXPECT_EQ(applied.TakenTexts, QList<TPrmItem*>{label}) << "not the read-only date";
            EXPECT_EQ(ReadValueText(label->PcValue), overlong);
            EXPECT_EQ(ReadValueText(date->PcValue), QStringLiteral("01.02.2024"));
        } else {
            EXPECT_TRUE(applied.TakenTexts.isEmpty());
            EXPECT_EQ(ReadValueText(label->PcValue), QStringLiteral("pc"));
        }
    }
}

TEST_F(ParameterFileTest, AFloatDifferenceAloneCountsLikeAnyOtherWritableType) {
    TPrmList items;
    TPrmItem* gain = AddItem(items, 0x0204, PrmType::Float);
    StoreValueFloat(gain->PcValue, 1.5f);
    TPrmIni ini;
    ini.Parse("[0204]\r\nValue=2,5\r\nTyp=10\r\nLength=8\r\nVisible=1\r\nAccessType=rw\r\n");
    QList<TFileParameter> parameters;
    ASSERT_FALSE(ReadFileParameters(ini, items, parameters));
    EXPECT_TRUE(ApplyFileParameters(parameters, Blocks).Differs);
    EXPECT_EQ(gain->Changed, 1);
    EXPECT_EQ(ReadValueFloat(gain->PcValue), 2.5f);
}

TEST_F(ParameterFileTest, NumbersTheValueCheckRefusesAreNeitherCutNorTakenAndAreListed) {
    // Each number is checked as a typed one with the limits the file leaves in force (a writable
    // row) or against its type alone (a read-only row); a refused one keeps the item's values
    // while the file's other values govern, and is listed with its text for its row.
    const QString above = LanguageText(40);
    const QString aboveUnsigned = LanguageText(190);
    const QString below = LanguageText(38);
    struct Case {
        const char* What;
        std::uint8_t Type;
        const char* Access; // "ro" rows are not writable
        const char* Keys;   // besides Typ, Value and AccessType
        const char* Value;
        QString Refusal; // empty: the value passes
    };
    const Case cases[] = {
        {"WORD above its limits and its type", PrmType::Word, "rw", "Min=10\r\nMax=10000", "99999",
         FormatText(above, {10, 10000})},
        {"WORD within", PrmType::Word, "rw", "Min=10\r\nMax=10000", "5000", {}},
        {"WORD below", PrmType::Word, "rw", "Min=10\r\nMax=10000", "9",
         FormatText(below, {10, 10000})},
        {"WORD without limits, above its type", PrmType::Word, "rw", "Min=0\r\nMax=0", "65536",
         FormatText(above, {0, 65535})},
        {"read-only WORD above its type", PrmType::Word, "ro", "Min=10\r\nMax=10000", "99999",
         FormatText(above, {0, 65535})},
        {"read-only WORD above its limits only",
         PrmType::Word,
         "ro",
         "Min=10\r\nMax=10000",
         "20000",
         {}},
        {"DWORD above its limits", PrmType::DWord, "rw", "Min=1\r\nMax=8192", "99999",
         FormatText(aboveUnsigned, {1, 8192})},
        {"DWORD in its signed form", PrmType::DWord, "rw", "Min=0\r\nMax=-1", "-1", {}},
        {"read-only BYTE negative", PrmType::Byte, "ro", "Min=0\r\nMax=0", "-1",
         FormatText(below, {0, 255})},
        {"read-only CHAR below its type", PrmType::Char, "ro", "Min=0\r\nMax=0", "-129",
         FormatText(below, {-128, 127})},
        {"read-only LONG above its type", PrmType::Long, "ro", "Min=0\r\nMax=0", "4294967295",
         FormatText(above, {-2147483647 - 1, 2147483647})},
        {"BYTE list, a value outside the list's limits",
         PrmType::Byte,
         "rw",
         "Min=0\r\nMax=1\r\nSelect=2",
         "7",
         {}},
        {"BYTE list, above its type", PrmType::Byte, "rw", "Min=0\r\nMax=1\r\nSelect=2", "300",
         FormatText(above, {0, 255})},
        {"cyclic WORD list, a value outside the list's limits",
         PrmType::Word,
         "cx",
         "Min=10\r\nMax=10000\r\nSelect=2",
         "20000",
         {}},
        {"cyclic WORD list, above its type", PrmType::Word, "cx", "Min=10\r\nMax=10000\r\nSelect=2",
         "99999", FormatText(above, {0, 65535})},
        {"FLOAT beyond the float's range", PrmType::Float, "rw", "Min=0\r\nMax=0", "1E39",
         LanguageText(39) + QStringLiteral("Item")},
        // Not-a-number and infinity are refused where the user edits the row, as typed.
        {"FLOAT not a number", PrmType::Float, "rw", "Min=0\r\nMax=0", "NaN",
         LanguageText(39) + QStringLiteral("Item")},
        {"FLOAT not a number, small letters", PrmType::Float, "rw", "Min=0\r\nMax=0", "nan",
         LanguageText(39) + QStringLiteral("Item")},
        {"FLOAT infinity", PrmType::Float, "rw", "Min=0\r\nMax=0", "inf",
         LanguageText(39) + QStringLiteral("Item")},
        {"FLOAT minus infinity", PrmType::Float, "rw", "Min=0\r\nMax=0", "-inf",
         LanguageText(39) + QStringLiteral("Item")},
        {"cyclic FLOAT infinity", PrmType::Float, "cx", "Min=0\r\nMax=0", "inf",
         LanguageText(39) + QStringLiteral("Item")},
        {"read-only FLOAT not a number", PrmType::Float, "ro", "Min=0\r\nMax=0", "nan", {}},
        {"read-only FLOAT minus infinity", PrmType::Float, "ro", "Min=0\r\nMax=0", "-inf", {}},
        // A DWORD's maximum of -1 is its largest number, and the range names it so.
        {"DWORD below its minimum, Max -1", PrmType::DWord, "rw", "Min=1\r\nMax=-1", "0",
         FormatText(below, {1, 4294967295})},
        {"DWORD far below, Max -1", PrmType::DWord, "rw", "Min=0\r\nMax=-1", "-5000000000",
         FormatText(below, {0, 4294967295})},
        {"DWORD above its type, Max -1", PrmType::DWord, "rw", "Min=1\r\nMax=-1", "4294967296",
         FormatText(aboveUnsigned, {1, 4294967295})},
    };
    for (const Case& c : cases) {
        TPrmList items;
        TPrmItem* preset = AddItem(items, 0x0202, PrmType::Long);
        preset->Writable = 1;
        preset->RangeFlags = kNoRangeCheck;
        const bool writable = QByteArray(c.Access) != "ro";
        TPrmItem* item = AddItem(items, 0x0300, c.Type, c.Access);
        item->Writable = writable ? 1 : 0;
        // "Min=0, Max=0" stands for a type file without limits.
        item->RangeFlags = QByteArray(c.Keys) == "Min=0\r\nMax=0" ? kNoRangeCheck : 0;
        StoreValue64(item->PcValue, 42);
        StoreValue64(item->DeviceValue, 43);
        TPrmIni ini;
        ini.Parse(QByteArray("[0202]\r\nValue=4711\r\nTyp=7\r\nVisible=1\r\nAccessType=rw\r\n"
                             "[0300]\r\nVisible=1\r\nAccessType=") +
                  c.Access + "\r\nTyp=" + QByteArray::number(c.Type) + "\r\nValue=" + c.Value +
                  "\r\n" + c.Keys + "\r\n");
        QList<TFileParameter> parameters;
        ASSERT_FALSE(ReadFileParameters(ini, items, parameters)) << c.What;
        const TApplyResult applied = ApplyFileParameters(parameters, Blocks);
        EXPECT_TRUE(applied.Differs) << c.What;
        EXPECT_EQ(ReadValue32(preset->PcValue), 4711u) << c.What << ": the file governs";
        const auto refusal = FileNumberRefusal(*item, QString::fromLatin1(c.Value), writable);
        EXPECT_EQ(refusal.value_or(QString()), c.Refusal) << c.What;
        if (c.Refusal.isEmpty()) {
            EXPECT_TRUE(applied.RefusedNumbers.isEmpty()) << c.What;
            EXPECT_NE(ReadValue64(item->DeviceValue), 43u) << c.What << ": the file's value taken";
            continue;
        }
        ASSERT_EQ(applied.RefusedNumbers.size(), 1) << c.What;
        EXPECT_EQ(applied.RefusedNumbers[0].Item, item) << c.What;
        EXPECT_EQ(applied.RefusedNumbers[0].Text, QString::fromLatin1(c.Value)) << c.What;
        EXPECT_EQ(applied.RefusedNumbers[0].Editable, writable) << c.What;
        EXPECT_EQ(ReadValue64(item->PcValue), 42u) << c.What << ": not cut, not taken";
        EXPECT_EQ(ReadValue64(item->DeviceValue), 43u) << c.What;
        EXPECT_EQ(item->Changed, 0) << c.What;
    }
    EXPECT_TRUE(Dialogs.History.isEmpty()) << "the load's check shows nothing itself";
}

TEST_F(ParameterFileTest, ARowTheUserDoesNotEditKeepsTheFilesNotANumberBitForBit) {
    struct Case {
        const char* Value;
        std::uint32_t Bits;
    };
    const Case cases[] = {{"nan", 0x7FC00000}, {"inf", 0x7F800000}, {"-inf", 0xFF800000}};
    for (const Case& c : cases) {
        TPrmList items;
        TPrmItem* gain = AddItem(items, 0x0202, PrmType::Long);
        gain->Writable = 1;
        gain->RangeFlags = kNoRangeCheck;
        TPrmItem* measured = AddItem(items, 0x0300, PrmType::Float, "ro");
        measured->RangeFlags = kNoRangeCheck;
        TPrmIni ini;
        ini.Parse(QByteArray("[0202]\r\nValue=4711\r\nTyp=7\r\nVisible=1\r\nAccessType=rw\r\n"
                             "[0300]\r\nValue=") +
                  c.Value + "\r\nTyp=10\r\nVisible=1\r\nAccessType=ro\r\n");
        QList<TFileParameter> parameters;
        ASSERT_FALSE(ReadFileParameters(ini, items, parameters)) << c.Value;
        const TApplyResult applied = ApplyFileParameters(parameters, Blocks);
        EXPECT_TRUE(applied.RefusedNumbers.isEmpty()) << c.Value;
        EXPECT_EQ(ReadValue32(measured->DeviceValue), c.Bits) << c.Value;
        EXPECT_EQ(ReadValue32(measured->PcValue), c.Bits) << c.Value << ": the file governs";
        EXPECT_EQ(measured->Changed, 0) << c.Value;
    }
}

// A number the file brings and the same number typed are refused with the same text, the range
// named as the check compares it: a DWORD's `Max` of -1 is 4294967295.
TEST_F(ParameterFileTest, AFileNumberIsRefusedWithTheTextOfTheSameNumberTyped) {
    struct Case {
        std::uint8_t Type;
        std::int32_t Min;
        std::int32_t Max;
        const char* Text;
        const char* Refusal;
    };
    const Case cases[] = {
        {PrmType::DWord, 1, -1, "0", "InputValue < MinValue !\nValueRange 1 to 4294967295"},
        {PrmType::DWord, 1, -1, "4294967296",
         "InputValue > MaxValue !\nValueRange 1 to 4294967295"},
        {PrmType::DWord, 10, 8192, "9", "InputValue < MinValue !\nValueRange 10 to 8192"},
        {PrmType::Word, 10, 100, "101", "InputValue > MaxValue !\nValueRange 10 to 100"},
        {PrmType::Long, -5, 5, "-6", "InputValue < MinValue !\nValueRange -5 to 5"},
        {PrmType::Float, 0, 0, "nan", "Please input valid value \n for Parameter : Item"},
        {PrmType::Float, 0, 0, "-inf", "Please input valid value \n for Parameter : Item"},
    };
    for (const Case& c : cases) {
        TPrmList items;
        TPrmItem* item = AddItem(items, 0x0300, c.Type);
        item->Writable = 1;
        item->Min = c.Min;
        item->Max = c.Max;
        item->RangeFlags = c.Type == PrmType::Float ? kNoRangeCheck : 0;
        const QString text = QString::fromLatin1(c.Text);
        EXPECT_EQ(FileNumberRefusal(*item, text, true).value_or(QString()),
                  QString::fromUtf8(c.Refusal))
            << c.Text;
        Dialogs.History.clear();
        EXPECT_EQ(ValidateRowValue(*item, text), kValueRefused) << c.Text;
        EXPECT_EQ(Dialogs.MessageTexts(), QStringList{QString::fromUtf8(c.Refusal)}) << c.Text;
    }
}

TEST(FileNumberText, TheRowShowsTheFileNumberInItsFormWhereTheTypeHoldsItElseAsWritten) {
    TPrmItem item;
    item.PrmDataType = PrmType::DWord;
    item.DisplayFormat = 'H';
    EXPECT_EQ(FileNumberText(item, QStringLiteral("-1")), QStringLiteral("0xFFFFFFFF"));
    EXPECT_EQ(FileNumberText(item, QStringLiteral("99999")), QStringLiteral("0x0001869F"));
    item.PrmDataType = PrmType::Word;
    item.DisplayFormat = 'D';
    EXPECT_EQ(FileNumberText(item, QStringLiteral("99999")), QStringLiteral("99999"))
        << "never 34463";
    item.PrmDataType = PrmType::Float;
    EXPECT_EQ(FileNumberText(item, QStringLiteral("1E39")), QStringLiteral("1E39"));
}

TEST_F(ParameterFileTest, OnlyValidTypeSelectAndLengthReplaceTheTypeFilesOnes) {
    struct Case {
        const char* Keys;
        std::uint8_t Type;
        std::int32_t Select;
        std::uint16_t Length;
    };
    // The type file's item: LONG, Select 0, Length 4.
    const Case cases[] = {
        {"Typ=0\r\nSelect=0\r\nLength=0", PrmType::Long, 0, 4},
        {"Typ=12\r\nSelect=-1\r\nLength=4", PrmType::Long, 0, 4},
        {"Typ=3\r\nSelect=2\r\nLength=2", PrmType::Word, 2, 2},
        {"Typ=11\r\nSelect=1005\r\nLength=255", PrmType::String, 1005, 255},
        {"Typ=11\r\nSelect=1006\r\nLength=256", PrmType::String, 0, 4},
        {"Typ=11\r\nLength=0", PrmType::String, 0, 4},
    };
    for (const Case& c : cases) {
        TPrmList items;
        TPrmItem* item = AddItem(items, 0x0300, PrmType::Long);
        TPrmIni ini;
        ini.Parse(QByteArray("[0300]\r\nValue=1\r\nVisible=1\r\n") + c.Keys + "\r\n");
        QList<TFileParameter> parameters;
        ASSERT_FALSE(ReadFileParameters(ini, items, parameters)) << c.Keys;
        ApplyFileParameters(parameters, Blocks);
        EXPECT_EQ(item->PrmDataType, c.Type) << c.Keys;
        EXPECT_EQ(item->SelectCount, c.Select) << c.Keys;
        EXPECT_EQ(item->Length, c.Length) << c.Keys;
    }
}

TEST_F(ParameterFileTest, AParameterWithoutSectionKeepsItsAttributesAndValuesAndIsListed) {
    TPrmList items;
    TPrmItem* described = AddItem(items, 0x0200, PrmType::Long, "rw", "Described");
    TPrmItem* absent = AddItem(items, 0x0201, PrmType::Long, "rw", "Absent");
    TPrmItem* noVisible = AddItem(items, 0x0A0B, PrmType::Word, "rw", "Old layout");
    absent->Min = -7;
    absent->Max = 7;
    absent->CycleTime = 100;
    StoreValue32(absent->PcValue, 5);
    StoreValue32(absent->DeviceValue, 6);
    TPrmIni ini;
    ini.Parse("[0200]\r\nValue=42\r\nMin=-100\r\nMax=100\r\nSelect=0\r\nTyp=7\r\nDisplay=68\r\n"
              "Length=4\r\nVisible=1\r\nAccessType=rw\r\nCycleTime=0\r\nDefault=0\r\n"
              "[0A0B]\r\nValue=3\r\nTyp=3\r\nAccessType=rw\r\n");
    QList<TFileParameter> parameters;
    ASSERT_FALSE(ReadFileParameters(ini, items, parameters));
    const TApplyResult applied = ApplyFileParameters(parameters, Blocks);
    EXPECT_TRUE(applied.Missing);
    EXPECT_EQ(applied.MissingParameterList, "Absent (Prm-No = 0201)\nOld layout (Prm-No = 0A0B)\n");
    EXPECT_EQ(ReadValue32(described->PcValue), 42u);
    EXPECT_EQ(absent->Min, -7);
    EXPECT_EQ(absent->Max, 7);
    EXPECT_EQ(absent->AccessType, "rw");
    EXPECT_EQ(absent->CycleTime, 100);
    EXPECT_EQ(ReadValue32(absent->PcValue), 5u) << "the copy of the file's values passes it by";
    EXPECT_EQ(ReadValue32(absent->DeviceValue), 6u);
    EXPECT_EQ(noVisible->Visible, 1) << "a section without Visible counts as visible";
    EXPECT_EQ(ReadValue16(noVisible->PcValue), 3u);
}

// A section cut off inside (a file cut short, or written by a tool that leaves keys out) keeps the
// type file's value of every key it lacks, and the parameter is listed; a complete one is not.
TEST_F(ParameterFileTest, ACutOffSectionKeepsTheTypeFilesValuesOfItsMissingKeysAndIsListed) {
    struct Case {
        const char* Section;
        bool Listed;
        std::int32_t Min;
        std::int32_t Max;
        const char* Access;
        std::int32_t CycleTime;
        std::int64_t Default;
        std::uint32_t PcValue;
        std::uint32_t DeviceValue;
    };
    // The type file's item: LONG "rw", -100..100, default 7, cycle 100 ms, hidden; PC value 5,
    // device value 6.
    const Case cases[] = {
        {"Name=Gain\r\n", true, -100, 100, "rw", 100, 7, 5, 6},
        {"Name=Gain\r\nValue=42\r\nMin=1\r\n", true, 1, 100, "rw", 100, 7, 42, 42},
        {"Name=Gain\r\nValue=9\r\nMin=0\r\nMax=9\r\nSelect=0\r\nTyp=7\r\nDisplay=68\r\n"
         "Length=4\r\nVisible=0\r\nAccessType=ro\r\n",
         true, 0, 9, "ro", 100, 7, 5, 9},
        {"Name=Gain\r\nValue=9\r\nMin=0\r\nMax=9\r\nSelect=0\r\nTyp=7\r\nDisplay=68\r\n"
         "Length=4\r\nVisible=0\r\nAccessType=rw\r\nCycleTime=0\r\nDefault=3\r\n",
         false, 0, 9, "rw", 0, 3, 9, 9},
    };
    for (const Case& c : cases) {
        TPrmList items;
        TPrmItem* item = AddItem(items, 0x0300, PrmType::Long, "rw", "Gain");
        item->Default = 7;
        item->CycleTime = 100;
        item->Cyclic = 1;
        item->Visible = 0;
        StoreValue32(item->PcValue, 5);
        StoreValue32(item->DeviceValue, 6);
        TPrmIni ini;
        ini.Parse(QByteArray("[0300]\r\n") + c.Section);
        EXPECT_FALSE(CheckParameterFile(ini)) << c.Section;
        QList<TFileParameter> parameters;
        ASSERT_FALSE(ReadFileParameters(ini, items, parameters)) << c.Section;
        const TApplyResult applied = ApplyFileParameters(parameters, Blocks);
        EXPECT_EQ(applied.Missing, c.Listed) << c.Section;
        EXPECT_EQ(applied.MissingParameterList,
                  c.Listed ? QStringLiteral("Gain (Prm-No = 0300)\n") : QString())
            << c.Section;
        EXPECT_EQ(item->Min, c.Min) << c.Section;
        EXPECT_EQ(item->Max, c.Max) << c.Section;
        EXPECT_EQ(item->AccessType, c.Access) << c.Section;
        EXPECT_EQ(item->CycleTime, c.CycleTime) << c.Section;
        EXPECT_EQ(item->Cyclic, c.CycleTime > 0 ? 1 : 0) << c.Section;
        EXPECT_EQ(item->Default, c.Default) << c.Section;
        EXPECT_EQ(item->Visible, 0) << c.Section;
        EXPECT_EQ(item->PrmDataType, PrmType::Long) << c.Section;
        EXPECT_EQ(item->Length, 4) << c.Section;
        EXPECT_EQ(ReadValue32(item->PcValue), c.PcValue) << c.Section;
        EXPECT_EQ(ReadValue32(item->DeviceValue), c.DeviceValue) << c.Section;
    }

    // A STRING item's default is 0 whether or not the section has the key; its value may be
    // missing like any other.
    TPrmList items;
    TPrmItem* text = AddItem(items, 0x0302, PrmType::String, "rw", "Label");
    text->Default = 4;
    StoreValueText(text->PcValue, QStringLiteral("pc"));
    TPrmIni ini;
    ini.Parse("[0302]\r\nName=Label\r\nMin=0\r\nMax=0\r\nSelect=0\r\nTyp=11\r\nDisplay=68\r\n"
              "Length=32\r\nVisible=1\r\nAccessType=rw\r\nCycleTime=0\r\n");
    QList<TFileParameter> parameters;
    ASSERT_FALSE(ReadFileParameters(ini, items, parameters));
    const TApplyResult applied = ApplyFileParameters(parameters, Blocks);
    EXPECT_EQ(applied.MissingParameterList, "Label (Prm-No = 0302)\n") << "its Value is missing";
    EXPECT_EQ(text->Default, 0);
    EXPECT_EQ(ReadValueText(text->PcValue), "pc");
}

TEST_F(ParameterFileTest, AKeyThatIsNotANumberIsNamedWithItsSection) {
    struct Case {
        const char* Text;
        const char* Section;
        const char* Key;
    };
    const Case cases[] = {
        {"[0100]\r\nMin=1O\r\n", "0100", "Min"},
        {"[0100]\r\nTyp=7\r\nValue=12x\r\n", "0100", "Value"},
        {"[0100]\r\nTyp=10\r\nValue=1;5\r\n", "0100", "Value"},
        {"[0100]\r\nDefault=\r\n", "0100", "Default"},
        {"[0100]\r\nCycleTime=99999\r\nScaler=big\r\n", "0100", "Scaler"},
        {"[Nocken4]\r\nEnd=--3\r\n", "Nocken4", "End"},
        {"[GraficPrm]\r\nGPNr3=x\r\n", "GraficPrm", "GPNr3"},
        {"[0100]\r\nMax=4294967296\r\n", "0100", "Max"},
    };
    for (const Case& c : cases) {
        TPrmIni ini;
        ini.Parse(QByteArray("[Device]\r\nDeviceType=X\r\n") + c.Text);
        const auto fault = CheckParameterFile(ini);
        ASSERT_TRUE(fault) << c.Text;
        EXPECT_EQ(fault->Section, c.Section);
        EXPECT_EQ(fault->Key, c.Key);
    }
    // Texts, hexadecimal numbers and STRING values are fine; so are keys the load never reads
    // as numbers.
    TPrmIni ini;
    ini.Parse("[0100]\r\nTyp=11\r\nValue=abc\r\nMin=0x10\r\nAccessType=rw\r\nName=x\r\n"
              "[Comments]\r\nProject=12x\r\n[Nocken]\r\nStart=x\r\n");
    EXPECT_FALSE(CheckParameterFile(ini));
    // A value that does not fit the type file's type is found before the model changes.
    TPrmList items;
    TPrmItem* item = AddItem(items, 0x0100, PrmType::Long);
    item->Min = 3;
    ini.Parse("[0100]\r\nValue=abc\r\nMin=9\r\nVisible=1\r\n");
    QList<TFileParameter> parameters;
    const auto fault = ReadFileParameters(ini, items, parameters);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->Key, "Value");
    EXPECT_EQ(item->Min, 3);
}

TEST_F(ParameterFileTest, TheMemoEndsOnlyAtItsFirstMissingKey) {
    TPrmIni ini;
    ASSERT_TRUE(ReadParameterIni(kFixtures + "Small.prm", ini));
    const TParameterFileTexts texts = ReadParameterTexts(ini, true);
    EXPECT_EQ(texts.Memo, (QStringList{"first line", "", "after an empty line"}));
    EXPECT_EQ(texts.Project, QStringLiteral("Förderband Halle 3"));
    EXPECT_EQ(texts.Owner, QStringLiteral("Müller €"));
    EXPECT_TRUE(texts.NumbersShown);
    EXPECT_EQ(texts.IdentCode, "EB123456");
    // Without the user's request the online texts keep "---".
    const TParameterFileTexts automatic = ReadParameterTexts(ini, false);
    EXPECT_EQ(automatic.Device, "---");
    EXPECT_FALSE(automatic.NumbersShown);
}

TEST_F(ParameterFileTest, BackupsAreKeptAndAStaleHashNeverSurvivesASave) {
    TPrmList items;
    StoreValue32(AddItem(items, 0x0200, PrmType::Long)->PcValue, 7);
    TParameterFileTexts texts;
    texts.DeviceType = QStringLiteral("QSE 58 Singleturn");
    const QString file = Path("Plant.prm");
    const QByteArray original = ReadFile(kFixtures + "Small.prm");
    WriteFile(file, original);

    // The existing file becomes the backup; the new one is written whole, without its sections.
    ASSERT_TRUE(
        SaveParameterFile(file, texts, items, TParameterFileKind::Parameters, Blocks).Written);
    EXPECT_EQ(ReadFile(Path("Plant.BAK")), original);
    QByteArray saved = ReadFile(file);
    EXPECT_FALSE(saved.contains("[Hash]"));
    EXPECT_FALSE(saved.contains("[0100]"));

    // With a backup there already, the backup stays and the file is rewritten key by key:
    // sections of the old file that this save does not write stay, the hash goes.
    WriteFile(file, original);
    StoreValue32(Find(items, 0x0200)->PcValue, 8);
    ASSERT_TRUE(
        SaveParameterFile(file, texts, items, TParameterFileKind::Parameters, Blocks).Written);
    EXPECT_EQ(ReadFile(Path("Plant.BAK")), original);
    saved = ReadFile(file);
    EXPECT_TRUE(saved.contains("[0100]\r\nName=Device label\r\n"));
    EXPECT_TRUE(saved.contains("[0200]\r\nName=Item\r\nValue=8\r\n"));
    EXPECT_FALSE(saved.contains("[Hash]"));
    EXPECT_FALSE(saved.contains("Hash=0123"));
    EXPECT_FALSE(saved.contains("[Memo]")) << "an empty memo erases the old one";
}

TEST_F(ParameterFileTest, AFullDiskLeavesTheOldFileWholeAndNoBackupBehind) {
    TPrmList items;
    for (int n = 0; n < 400; ++n)
        AddItem(items, static_cast<std::uint16_t>(0x1000 + n), PrmType::Long);
    TParameterFileTexts texts;
    const QByteArray original = ReadFile(kFixtures + "Small.prm");

    // A full disk: writes beyond 2 KiB fail.
    const QString file = Path("Full.prm");
    WriteFile(file, original);
    {
        const FileSizeLimit limit(2048);
        const TSaveResult result =
            SaveParameterFile(file, texts, items, TParameterFileKind::Parameters, Blocks);
        EXPECT_FALSE(result.Written);
        EXPECT_FALSE(result.Error.isEmpty());
    }
    EXPECT_EQ(ReadFile(file), original);
    EXPECT_FALSE(QFileInfo::exists(Path("Full.BAK")));
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), QStringList{"Full.prm"});
}

// A parameter file reached through a symbolic link (a shared folder linked into the data folder)
// stays a link; the target takes the new content and the backup keeps the old one.
TEST_F(ParameterFileTest, ASaveThroughALinkKeepsTheLinkAndBacksUpTheOldContent) {
    TPrmList items;
    StoreValue32(AddItem(items, 0x1000, PrmType::Long)->PcValue, 77);
    TParameterFileTexts texts;
    ASSERT_TRUE(QDir(Folder.path()).mkdir("shared"));
    const QByteArray original = ReadFile(kFixtures + "Small.prm");
    WriteFile(Path("shared/Line.prm"), original);
    ASSERT_EQ(symlink("shared/Line.prm", QFile::encodeName(Path("Line.prm")).constData()), 0);
    const TSaveResult result =
        SaveParameterFile(Path("Line.prm"), texts, items, TParameterFileKind::Parameters, Blocks);
    ASSERT_TRUE(result.Written) << result.Error.toStdString();
    EXPECT_TRUE(QFileInfo(Path("Line.prm")).isSymLink());
    EXPECT_TRUE(ReadFile(Path("shared/Line.prm")).contains("[1000]\r\nName=Item\r\nValue=77\r\n"));
    EXPECT_EQ(ReadFile(Path("Line.BAK")), original);
    EXPECT_FALSE(QFileInfo(Path("Line.BAK")).isSymLink());
    EXPECT_EQ(QDir(Path("shared")).entryList(QDir::Files), QStringList{"Line.prm"});
}

TEST_F(ParameterFileTest, ASaveIntoAReadOnlyFolderLeavesTheOldFileWhole) {
    TPrmList items;
    AddItem(items, 0x1000, PrmType::Long);
    TParameterFileTexts texts;
    const QByteArray original = ReadFile(kFixtures + "Small.prm");
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    QDir(Folder.path()).mkdir("locked");
    const QString locked = Path("locked/Plant.prm");
    WriteFile(locked, original);
    ASSERT_EQ(chmod(QFile::encodeName(Path("locked")).constData(), 0555), 0);
    const TSaveResult result =
        SaveParameterFile(locked, texts, items, TParameterFileKind::Parameters, Blocks);
    chmod(QFile::encodeName(Path("locked")).constData(), 0755);
    EXPECT_FALSE(result.Written);
    EXPECT_EQ(ReadFile(locked), original);
    EXPECT_FALSE(QFileInfo::exists(Path("locked/Plant.BAK")));
}

TEST_F(ParameterFileTest, GraphicAndDiagnosticSavesReplaceTheirValueBlocks) {
    TPrmList items;
    AddItem(items, 0x0200, PrmType::Long);
    TParameterFileTexts texts;
    const QString file = Path("Chart.GRF");
    WriteFile(Path("Chart.BAK"), "old backup");
    WriteFile(file, "[GraficValues]\r\n0=1,2,3,4,5,\r\n[DiagMemory]\r\n1=00\r\n");
    ASSERT_TRUE(SaveParameterFile(file, texts, items, TParameterFileKind::Graphic, Blocks).Written);
    const QByteArray saved = ReadFile(file);
    EXPECT_FALSE(saved.contains("[GraficValues]"));
    EXPECT_TRUE(saved.contains("[DiagMemory]"));
    EXPECT_TRUE(saved.contains("[GraficPrm]\r\nGPNr1=0\r\nGPName1=\r\nGPNr2=0\r\n"));
    ASSERT_TRUE(
        SaveParameterFile(file, texts, items, TParameterFileKind::DiagMemory, Blocks).Written);
    EXPECT_FALSE(ReadFile(file).contains("[DiagMemory]"));
}

TEST_F(ParameterFileTest, AnUnknownTypeCodeWritesNoValueButEveryOtherKey) {
    TPrmList items;
    AddItem(items, 0x0200, 0, "rw", "Odd");
    TParameterFileTexts texts;
    const TSaveResult result =
        SaveParameterFile(Path("Odd.prm"), texts, items, TParameterFileKind::Parameters, Blocks);
    ASSERT_TRUE(result.Written);
    ASSERT_EQ(result.IllegalTypes.size(), 1);
    EXPECT_TRUE(ReadFile(Path("Odd.prm")).contains("[0200]\r\nName=Odd\r\nMin=-100\r\n"));
}

TEST(ParameterFileNames, CleaningExtensionsAndBackupNames) {
    EXPECT_EQ(MakeValidFileName(QStringLiteral("QSE 58/A:B*\"?<>|\\x")), "QSE 58_A_B______\\x");
    const struct {
        const char* Name;
        const char* Extension;
        bool Has;
    } extensions[] = {{"a.prm", "PRM", true},
                      {"a.GRF", "grf", true},
                      {"grf", "GRF", true},
                      {"a.prmx", "PRM", false},
                      {"ab", "AB", false}};
    for (const auto& c : extensions)
        EXPECT_EQ(HasExtension(QString::fromLatin1(c.Name), QString::fromLatin1(c.Extension)),
                  c.Has)
            << c.Name;
    EXPECT_EQ(BackupFileName("/data/Plant.v2.prm"), "/data/Plant.v2.BAK");
    EXPECT_EQ(BackupFileName("/da.ta/Plant"), "/da.ta/Plant.BAK");
    EXPECT_EQ(ParameterSectionName(0x0a0b), "0A0B");
    EXPECT_FALSE(DateForFileName().contains(u'.'));
}

TEST(ParameterFileNames, RenameToBackupNeverReplacesAnExistingBackup) {
    QTemporaryDir folder;
    const QString file = folder.filePath("A.prm");
    WriteFile(file, "new");
    WriteFile(folder.filePath("A.BAK"), "kept");
    RenameToBackup(file);
    EXPECT_EQ(ReadFile(folder.filePath("A.BAK")), "kept");
    EXPECT_EQ(ReadFile(file), "new");
    QFile::remove(folder.filePath("A.BAK"));
    RenameToBackup(file);
    EXPECT_EQ(ReadFile(folder.filePath("A.BAK")), "new");
    EXPECT_FALSE(QFileInfo::exists(file));
    RenameToBackup(folder.filePath("none.prm")); // nothing to rename: ignored
}

TEST(ParameterFileHooks, WithoutTheHashCheckOnlyNonHashDevicesLoad) {
    ScriptedDialogs dialogs;
    SetLanguage(QStringLiteral("ENG"));
    TParameterFileBlocks blocks;
    EXPECT_TRUE(blocks.CheckParameterFileHash("a.prm", false));
    EXPECT_TRUE(dialogs.History.isEmpty());
    EXPECT_FALSE(blocks.CheckParameterFileHash("a.prm", true));
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{LanguageText(226)});
}

} // namespace
