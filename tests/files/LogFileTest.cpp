// The log file's content and order, its writing, and the lines the log view makes of it.
#include "app/files/LogFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <string>

// Readable failure output; internal linkage, so other suites may print texts their own way.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

TLogFileContent Link() {
    TLogFileContent content;
    content.LibraryLines = {" LogFile Quantrel.log", "00:00:00.012  =  PC-Cmd : FF01400280003C OK ",
                            "00:00:00.030  =  Device : 01FF4006800053696D5E OK "};
    content.SerialText = "4711";
    content.ArticleText = "100200";
    content.ZqicText = "ZQ000001";
    content.OsVersionText = "Linux Version: 6.1.0  Update: #1 SMP";
    content.PortName = "/dev/ttyUSB0";
    content.LinkOption = "9600 Baud";
    content.GoodTelegrams = 1234;
    content.FailedTelegrams = 5;
    return content;
}

TEST(LogFile, HoldsTheLinkInItsOrder) {
    EXPECT_EQ(BuildLogFile(Link()), " LogFile Quantrel.log\r\n"
                                    "00:00:00.012  =  PC-Cmd : FF01400280003C OK \r\n"
                                    "00:00:00.030  =  Device : 01FF4006800053696D5E OK \r\n"
                                    "\r\n"
                                    "Serial-No : 4711\r\n"
                                    "Art-No : 100200\r\n"
                                    "ZQIC : ZQ000001\r\n"
                                    "OP-System : Linux Version: 6.1.0  Update: #1 SMP\r\n"
                                    "COM-Port : /dev/ttyUSB0   Option : 9600 Baud\r\n"
                                    "Valid telegrams : 1234\r\n"
                                    "Failed telegrams : 5\r\n");

    TLogFileContent empty;
    empty.SerialText = empty.ArticleText = "---";
    EXPECT_EQ(BuildLogFile(empty), "\r\nZQIC : \r\nOP-System : \r\nCOM-Port :    Option : \r\n"
                                   "Valid telegrams : 0\r\nFailed telegrams : 0\r\n")
        << "a log without telegrams still ends the list with its empty line";
}

TEST(LogFile, WritesSerialAndArticleOnlyWhenBothAreKnown) {
    struct LabelCase {
        const char* Serial;
        const char* Article;
        bool Written;
    };
    for (const LabelCase& c : {LabelCase{"4711", "100200", true}, LabelCase{"---", "100200", false},
                               LabelCase{"4711", "---", false}, LabelCase{"---", "---", false},
                               LabelCase{"", "", true}}) {
        TLogFileContent content = Link();
        content.SerialText = c.Serial;
        content.ArticleText = c.Article;
        const QByteArray file = BuildLogFile(content);
        EXPECT_EQ(file.contains("\r\nSerial-No : " + QByteArray(c.Serial) +
                                "\r\nArt-No : " + QByteArray(c.Article) + "\r\nZQIC : "),
                  c.Written)
            << c.Serial << " " << c.Article;
        EXPECT_EQ(file.contains("Serial-No"), c.Written);
    }
}

TEST(LogFile, SplitsLongLibraryLinesIntoPiecesOfNinety) {
    const QByteArray ninety(90, 'a');
    struct SplitCase {
        QByteArray Line;
        QByteArray Written;
    };
    const SplitCase cases[] = {
        {ninety, ninety + "\r\n"},
        {ninety + "b", ninety + " + \r\nb\r\n"},
        {ninety + ninety, ninety + " + \r\n" + ninety + "\r\n"},
        {ninety + ninety + "cc", ninety + " + \r\n" + ninety + " + \r\ncc\r\n"},
    };
    for (const SplitCase& c : cases) {
        TLogFileContent content;
        content.LibraryLines = {c.Line, "next"};
        EXPECT_TRUE(BuildLogFile(content).startsWith(c.Written + "next\r\n\r\nSerial-No"))
            << c.Line.size();
    }
}

TEST(LogFile, ExpertModeAddsSettingsAndStartupTrace) {
    TLogFileContent content = Link();
    content.ExpertMode = true;
    content.SettingsItems = {"Registry allowed", "Autosearch"};
    content.TraceLines = {"0 ms Create MainForm", "52 ms Show ProgInfo-Form"};
    EXPECT_TRUE(BuildLogFile(content).endsWith("Failed telegrams : 5\r\n"
                                               " \r\n"
                                               " \r\n"
                                               "***************** Settings **********\r\n"
                                               " \r\n"
                                               "Registry allowed\r\n"
                                               "Autosearch\r\n"
                                               " \r\n"
                                               " \r\n"
                                               "***************** Program-Timing at startup "
                                               "**********\r\n"
                                               " \r\n"
                                               "0 ms Create MainForm\r\n"
                                               "52 ms Show ProgInfo-Form\r\n"
                                               " \r\n"));
}

TEST(LogFile, TextsAreWindows1252AndLibraryBytesPassUnchanged) {
    TLogFileContent content = Link();
    content.LibraryLines = {QByteArray(" Found Device-ID = Drehgeber \xE4", 30)};
    content.OsVersionText = QString::fromUtf8("Größe");
    const QByteArray file = BuildLogFile(content);
    EXPECT_TRUE(file.startsWith(QByteArray(" Found Device-ID = Drehgeber \xE4\r\n", 32)));
    EXPECT_TRUE(file.contains(QByteArray("OP-System : Gr\xF6\xDF"
                                         "e\r\n")));
}

TEST(LogFile, FetchesLibraryLinesUpToTheFirstEmptyOne) {
    const std::map<int, std::string> library = {{0, "first"}, {1, "second"}, {3, "after the end"}};
    std::string buffer; // the library's own buffer, reused by every call
    auto read = [&](std::int32_t index) -> const char* {
        const auto found = library.find(index);
        buffer = found == library.end() ? "" : found->second;
        return buffer.c_str();
    };
    EXPECT_EQ(FetchLibraryLogLines(read), (QList<QByteArray>{"first", "second"}));
    EXPECT_TRUE(
        FetchLibraryLogLines([](std::int32_t) -> const char* { return nullptr; }).isEmpty());
}

TEST(LogFile, IsWrittenAnewEachTime) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(kLogFileName);
    TLogFileContent content = Link();
    ASSERT_TRUE(WriteLogFile(path, content));
    content.LibraryLines = {"short"};
    ASSERT_TRUE(WriteLogFile(path, content));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), BuildLogFile(content));

    EXPECT_FALSE(WriteLogFile(dir.filePath("missing/Quantrel.log"), content));
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/Quantrel.log")));
}

TEST(LogView, MakesOneLinePerLineBreakAndRulesForEmptyLines) {
    const QString rule(100, '-');
    struct ViewCase {
        const char* What;
        QByteArray File;
        QStringList Lines;
    };
    const ViewCase cases[] = {
        {"lines and an empty one", "first\r\n\r\nthird\r\n", {"first", rule, "third", rule}},
        {"text after the last line break", "first\r\nunfinished", {"first", rule}},
        {"no line break at all", "only", {rule}},
        {"a lone LF is no line break", "a\nb\r\n", {"a\nb", rule}},
        {"a zero byte ends the text", QByteArray("a\r\nb\0c\r\n", 8), {"a", rule}},
        {"Windows-1252",
         "Gr\xF6\xDF"
         "e\r\n",
         {QString::fromUtf8("Größe"), rule}},
    };
    for (const ViewCase& c : cases)
        EXPECT_EQ(TLogViewLines(c.File).ToStringList(), c.Lines) << c.What;
}

TEST(LogView, ReadsTheWrittenFileAndRefusesAMissingOrEmptyOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(kLogFileName);
    EXPECT_FALSE(ReadLogViewLines(path).has_value());
    QFile empty(path);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_FALSE(ReadLogViewLines(path).has_value());

    ASSERT_TRUE(WriteLogFile(path, Link()));
    const std::optional<TLogViewLines> lines = ReadLogViewLines(path);
    ASSERT_TRUE(lines.has_value());
    EXPECT_TRUE(lines->Line(-1).isEmpty());
    EXPECT_TRUE(lines->Line(lines->Count()).isEmpty());
    const QString rule(100, '-');
    EXPECT_EQ(lines->ToStringList(),
              (QStringList{" LogFile Quantrel.log", "00:00:00.012  =  PC-Cmd : FF01400280003C OK ",
                           "00:00:00.030  =  Device : 01FF4006800053696D5E OK ", rule,
                           "Serial-No : 4711", "Art-No : 100200", "ZQIC : ZQ000001",
                           "OP-System : Linux Version: 6.1.0  Update: #1 SMP",
                           "COM-Port : /dev/ttyUSB0   Option : 9600 Baud", "Valid telegrams : 1234",
                           "Failed telegrams : 5", rule}));
}

} // namespace
