// Hashed parameter files against hashes that md5sum made (tests/fixtures/hash/make_fixtures.py),
// the load gate's decisions and boxes, and the programming report.
#include "app/files/HashCalc.h"
#include "app/model/LanguageTable.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

// Readable failure output; internal linkage, so other suites may print texts their own way.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

const QString kFixtures = QStringLiteral(QNTL_FIXTURE_DIR "/hash/");

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class HashFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        SetLanguage(QStringLiteral("ENG"));
    }
    // The fixture `fixture` stored as `name`, its bytes changed by `change`.
    QString Place(const QString& fixture, const QString& name,
                  const std::function<void(QByteArray&)>& change = {}) {
        QByteArray bytes = ReadAll(kFixtures + fixture);
        EXPECT_FALSE(bytes.isEmpty()) << fixture.toStdString();
        if (change)
            change(bytes);
        const QString path = Dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir Dir;
    THashCalc Calc;
};

TEST_F(HashFiles, HashesExactlyThePartBeforeTheHashLine) {
    for (const char* name : {"Encoder.PRM", "Exact1024.PRM", "Exact2048.PRM"}) {
        const QString path = kFixtures + name;
        const QByteArray bytes = ReadAll(path);
        const int hashLine = 5 + 32 + 2; // "Hash=", the digits, the line end
        ASSERT_TRUE(Calc.CheckHashedFile(path)) << name;
        EXPECT_EQ(Calc.HashedLength, bytes.size() - hashLine) << name;
        EXPECT_TRUE(bytes.mid(Calc.HashedLength).startsWith("Hash=" + Calc.ComputedHash.toLatin1()))
            << name << ": the computed hash is md5sum's";
        EXPECT_EQ(Calc.StoredHash, Calc.ComputedHash);
        EXPECT_FALSE(Calc.FileNameRefused);
    }
    EXPECT_EQ(ReadAll(kFixtures + "Exact1024.PRM").indexOf("Hash="), 1024);
    EXPECT_EQ(ReadAll(kFixtures + "Exact2048.PRM").indexOf("Hash="), 2048);
    EXPECT_EQ(THashCalc::ByteToHex(0x0A), "0A");
}

TEST_F(HashFiles, GateDecidesEveryLoad) {
    auto replace = [](const char* from, const char* to) {
        return [=](QByteArray& bytes) {
            ASSERT_TRUE(bytes.contains(from));
            bytes.replace(from, to);
        };
    };
    struct GateCase {
        const char* What;
        QString Fixture;
        QString StoredAs;
        std::function<void(QByteArray&)> Change;
        bool HashDevice;
        bool Load;
        bool HashFileLoaded;
        bool FileNameRefused;
        int Message;
    };
    const GateCase cases[] = {
        {"valid", "Encoder.PRM", "Encoder.PRM", {}, true, true, true, false, 0},
        {"valid on any device", "Encoder.PRM", "Encoder.PRM", {}, false, true, true, false, 0},
        {"name in another case", "Encoder.PRM", "eNCODER.prm", {}, true, true, true, false, 0},
        {"stored under another name", "Encoder.PRM", "Other.PRM", {}, true, false, true, true, 223},
        {"stored hash in lower case",
         "LowerCase.PRM",
         "LowerCase.PRM",
         {},
         true,
         false,
         true,
         false,
         223},
        {"a changed value", "Encoder.PRM", "Encoder.PRM", replace("Value=4096", "Value=4097"), true,
         false, true, false, 223},
        {"a changed byte of the FileName line", "Encoder.PRM", "Encoder.PRM",
         replace("FileName=Encoder", "FileName=encoder"), true, false, true, false, 223},
        {"a changed hash digit", "Encoder.PRM", "Encoder.PRM", replace("Hash=6C", "Hash=6D"), true,
         false, true, false, 223},
        {"bytes after the hash digits are not covered", "Encoder.PRM", "Encoder.PRM",
         [](QByteArray& bytes) { bytes += "; signed off\r\n"; }, true, true, true, false, 0},
        {"a section after the hash",
         "Appended.PRM",
         "Appended.PRM",
         {},
         true,
         false,
         true,
         false,
         223},
        {"a section after a zero byte", "Encoder.PRM", "Encoder.PRM",
         [](QByteArray& bytes) { bytes += QByteArray("\0\r\n  [0202]\r\nValue=1\r\n", 22); }, true,
         false, true, false, 223},
        {"plain file on a hash device",
         "Plain.PRM",
         "Plain.PRM",
         {},
         true,
         false,
         false,
         false,
         226},
        {"plain file on another device",
         "Plain.PRM",
         "Plain.PRM",
         {},
         false,
         true,
         false,
         false,
         0},
        {"hash line before the section", "Encoder.PRM", "Encoder.PRM",
         replace("[Comments]", "[Comments]\r\nHash=0"), true, false, true, false, 223},
    };
    for (const GateCase& c : cases) {
        const QString path = Place(c.Fixture, c.StoredAs, c.Change);
        const THashGateResult result = JudgeParameterFileHash(Calc, path, c.HashDevice, true);
        EXPECT_EQ(result.Load, c.Load) << c.What;
        EXPECT_EQ(result.HashFileLoaded, c.HashFileLoaded) << c.What;
        EXPECT_EQ(result.FileNameRefused, c.FileNameRefused) << c.What;
        EXPECT_EQ(result.Message, c.Message) << c.What;
        QFile::remove(path);
    }
}

TEST_F(HashFiles, GateNeedsTheSerialNumberReadOnline) {
    const QString hashed = kFixtures + "Encoder.PRM";
    THashGateResult result = JudgeParameterFileHash(Calc, hashed, true, false);
    EXPECT_FALSE(result.Load);
    EXPECT_EQ(result.Message, 224);

    result = JudgeParameterFileHash(Calc, Dir.filePath("Missing.PRM"), false, false);
    EXPECT_TRUE(result.Load) << "a file that cannot be opened counts as plain";
    EXPECT_FALSE(result.HashFileLoaded);
}

TEST_F(HashFiles, RefusalShowsTheNameBoxFirst) {
    ScriptedDialogs dialogs;
    const QString path = Place("Encoder.PRM", "Other.PRM");
    const THashGateResult result = JudgeParameterFileHash(Calc, path, true, true);
    ShowHashGateMessages(result);
    ASSERT_EQ(dialogs.History.size(), 2);
    EXPECT_EQ(dialogs.History[0].Text, "HashFileName not correct !! ");
    EXPECT_EQ(dialogs.History[0].Caption, "Serial No");
    EXPECT_EQ(dialogs.History[1].Text, "Hash-Section corrupt !\nFile could not be loaded !");
    EXPECT_EQ(dialogs.History[1].Kind, DialogKind::Error);
    EXPECT_TRUE(Calc.StoredFileName.isEmpty());

    dialogs.History.clear();
    ShowHashGateMessages(JudgeParameterFileHash(Calc, kFixtures + "Plain.PRM", true, true));
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{"Non-Valid Parameter-File (No Hash-Section included)!\nFile could not be "
                          "loaded !"});
}

TProgInfoRecord Record() {
    TProgInfoRecord record;
    record.When = QDateTime(QDate(2026, 12, 17), QTime(9, 36, 5));
    record.WinUserName = "operator";
    record.LoggedInUser = "Anna";
    record.PrmFile = "Encoder.PRM";
    record.Project = "Line 4 press";
    record.Remarks = {"after the gear change", "checked"};
    record.MachineNo = "M-7";
    record.DeviceId = "QSE 58 Singleturn";
    record.SerialNo = "4711";
    record.FirmwareVersion = "V1.00";
    record.FirmwareDate = "14.03.2024";
    return record;
}

const QRegularExpression kDateAndTime(QStringLiteral("^Date=[^,\r\n]+,Time=[^,\r\n]+,"));

TEST(ProgInfoLog, RecordLineHasEveryFieldEachEndedByAComma) {
    QString line = QString::fromLatin1(ProgInfoLine(Record()));
    const QRegularExpressionMatch start = kDateAndTime.match(line);
    ASSERT_TRUE(start.hasMatch()) << line.toStdString();
    EXPECT_EQ(line.mid(start.capturedLength()),
              "WinUserName=operator,LoggedInUser=Anna,PrmFile=Encoder.PRM,Project=Line 4 press,"
              "Rem_0=after the gear change,Rem_1=checked,M-No=M-7,DevID=QSE 58 Singleturn,"
              "SerialNo=4711,FW_Version=V1.00,FW_Date=14.03.2024,\r\n");

    TProgInfoRecord record = Record();
    record.Remarks.clear();
    record.DeviceId = "QSE\r\nDate=forged";
    line = QString::fromLatin1(ProgInfoLine(record));
    EXPECT_FALSE(line.contains("Rem_"));
    EXPECT_EQ(line.count("\r\n"), 1) << "a record stays one line";
    EXPECT_TRUE(line.contains("DevID=QSE  Date=forged,"));
}

// A reader of the report splits a line at its commas and a field at its first "=": whatever the
// user typed into a field (commas, line breaks, a zero byte), the line splits into exactly the
// fields it was written with, and each value keeps its text with the separators replaced.
TEST(ProgInfoLog, ValuesNeverCarryTheRecordsSeparators) {
    const QString typed = QStringLiteral("Hans, Rem_0=evil Date=1,\r\nDate=2\rA\nB") + QChar(0) +
                          QStringLiteral("C") + QChar(0x2028) + QStringLiteral("D,");
    const QString cleaned = QStringLiteral("Hans; Rem_0=evil Date=1;  Date=2 A B C D;");
    struct Field {
        const char* Name;
        QString TProgInfoRecord::*Member;
    };
    const Field fields[] = {
        {"WinUserName", &TProgInfoRecord::WinUserName},
        {"LoggedInUser", &TProgInfoRecord::LoggedInUser},
        {"PrmFile", &TProgInfoRecord::PrmFile},
        {"Project", &TProgInfoRecord::Project},
        {"M-No", &TProgInfoRecord::MachineNo},
        {"DevID", &TProgInfoRecord::DeviceId},
        {"SerialNo", &TProgInfoRecord::SerialNo},
        {"FW_Version", &TProgInfoRecord::FirmwareVersion},
        {"FW_Date", &TProgInfoRecord::FirmwareDate},
    };
    const QStringList names = {"Date",     "Time",       "WinUserName", "LoggedInUser", "PrmFile",
                               "Project",  "Rem_0",      "Rem_1",       "M-No",         "DevID",
                               "SerialNo", "FW_Version", "FW_Date"};
    // The fields of `line` by the reader's rule, checked against the names written.
    const auto split = [&names](const QByteArray& bytes) {
        QMap<QString, QString> values;
        const QString line = QString::fromLatin1(bytes);
        EXPECT_EQ(line.count(u'\n'), 1) << "one record, one line";
        EXPECT_EQ(line.count(u'\r'), 1);
        EXPECT_FALSE(bytes.contains('\0'));
        EXPECT_TRUE(line.endsWith(QLatin1String(",\r\n")));
        QStringList parts = line.chopped(2).split(u',');
        EXPECT_TRUE(parts.takeLast().isEmpty());
        QStringList written;
        for (const QString& part : parts) {
            written << part.section(u'=', 0, 0);
            values[written.back()] = part.section(u'=', 1);
        }
        EXPECT_EQ(written, names);
        return values;
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.Name);
        TProgInfoRecord record = Record();
        record.*field.Member = typed;
        const QMap<QString, QString> values = split(ProgInfoLine(record));
        EXPECT_EQ(values.value(field.Name), cleaned);
        EXPECT_EQ(values.value("Rem_0"), "after the gear change");
    }
    TProgInfoRecord record = Record();
    record.Remarks = {typed, QStringLiteral("a, b")};
    const QMap<QString, QString> values = split(ProgInfoLine(record));
    EXPECT_EQ(values.value("Rem_0"), cleaned);
    EXPECT_EQ(values.value("Rem_1"), "a; b");
    EXPECT_EQ(values.value("Project"), "Line 4 press");
}

TEST(ProgInfoLog, AppendsOneLinePerHashedProgrammingAndKeepsEarlierRecords) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath("Data"));
    const QString log = dir.filePath(kProgInfoLogName);

    EXPECT_TRUE(THashCalc::WriteProgInfoLog(false, log, Record()));
    EXPECT_FALSE(QFile::exists(log)) << "a plain file leaves no record";

    const QByteArray earlier = "Date=01.01.26,Time=08:00:00,WinUserName=x,earlier record,\r\n";
    {
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    const QByteArray line = ProgInfoLine(Record());
    EXPECT_TRUE(THashCalc::WriteProgInfoLog(true, log, Record()));
    EXPECT_EQ(ReadAll(log), earlier + line);
    EXPECT_TRUE(THashCalc::WriteProgInfoLog(false, log, Record()));
    EXPECT_TRUE(THashCalc::WriteProgInfoLog(true, log, Record()));
    EXPECT_EQ(ReadAll(log), earlier + line + line);

    const QString fresh = dir.filePath("Data/Fresh.log");
    EXPECT_TRUE(THashCalc::WriteProgInfoLog(true, fresh, Record()));
    EXPECT_EQ(ReadAll(fresh), line) << "a missing report is created";
}

// A program folder without its data folder, as a fresh installation leaves it: the folder is
// made and the record written.
TEST(ProgInfoLog, AMissingDataFolderIsCreated) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString log = dir.filePath(kProgInfoLogName);
    ASSERT_FALSE(QDir(dir.filePath("Data")).exists());
    EXPECT_TRUE(THashCalc::WriteProgInfoLog(true, log, Record()));
    EXPECT_EQ(ReadAll(log), ProgInfoLine(Record()));
    EXPECT_TRUE(THashCalc::WriteProgInfoLog(true, log, Record()));
    EXPECT_EQ(ReadAll(log), ProgInfoLine(Record()) + ProgInfoLine(Record()));
}

TEST(ProgInfoLog, FailsWhenTheReportCannotBeOpenedOrWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file where the data folder belongs: no folder can be made there.
    {
        QFile blocking(dir.filePath("Data"));
        ASSERT_TRUE(blocking.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(THashCalc::WriteProgInfoLog(true, dir.filePath(kProgInfoLogName), Record()));
    EXPECT_EQ(ReadAll(dir.filePath("Data")), QByteArray()) << "the file in the way stays as it was";
    ASSERT_TRUE(QDir(dir.path()).mkpath("Folder.log"));
    EXPECT_FALSE(THashCalc::WriteProgInfoLog(true, dir.filePath("Folder.log"), Record()));
    if (QFile::exists("/dev/full")) {
        EXPECT_FALSE(THashCalc::WriteProgInfoLog(true, "/dev/full", Record()))
            << "a line that could not be written is no success";
    }
}

// The report is only ever appended to: whatever it holds, also bytes after a zero byte that a
// text reader would stop at, stays as it was.
TEST(ProgInfoLog, KeepsEveryEarlierByte) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString log = dir.filePath("PrmProgInfoFile.log");
    const QByteArray earlier("Date=01.01.26,broken\0record,\r\nDate=02.01.26,kept,\r\n", 51);
    {
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    EXPECT_TRUE(THashCalc::WriteProgInfoLog(true, log, Record()));
    EXPECT_EQ(ReadAll(log), earlier + ProgInfoLine(Record()));
}

TEST(ProgInfoLog, UserNameIsTheLoginName) {
    const QString name = CurrentUserName();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_LE(name.size(), 260);
}

} // namespace
