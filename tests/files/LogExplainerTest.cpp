// Readable telegrams and the log search: crafted frames for every branch of the explanation, and
// the lines the real device-link library writes while it talks to the device simulator.
#include "app/files/LogExplainer.h"
#include "app/files/LogFile.h"
#include "app/model/PrmList.h"
#include "app/online/DeviceLinkApi.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

// Readable failure output; internal linkage, so other suites may print texts their own way.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (int value : values)
        bytes.append(static_cast<char>(value));
    return bytes;
}

struct ExplainCase {
    const char* What;
    QByteArray Frame;
    int Kind;
    QString Hint;
};

TEST(ExplainTelegram, ExplainsEachPartOfAFrame) {
    const ExplainCase cases[] = {
        {"read request of a system text", Bytes({0xFF, 0x01, 0x40, 0x02, 0x80, 0x00, 0x3C}),
         TelegramKind::Pc,
         "PC-Cmd : Read\nCmd-Length = 0\nPrm-No = 8000 ( Device-ID )\nPrm-Text = \nCheckSum = 3C"},
        {"text answer", Bytes({0x01, 0xFF, 0x40, 0x07, 0x80, 0x01, 'V', '1', '.', '0', '0', 0x12}),
         TelegramKind::Device,
         "Device-Cmd : Read\nCmd-Length = 5\nPrm-No = 8001 ( Soft-Version )\nPrm-Text = "
         "V1.00\nCheckSum = 12"},
        {"two value bytes, least significant first",
         Bytes({0x01, 0xFF, 0x40, 0x04, 0x12, 0x34, 0x34, 0x12, 0x9E}), TelegramKind::Device,
         "Device-Cmd : Read\nCmd-Length = 2\nPrm-No = 1234\nPrm-Text = 0x1234 ( Decimal = "
         "4660)\nCheckSum = 9E"},
        {"four bytes are signed",
         Bytes({0xFF, 0x01, 0x20, 0x06, 0x20, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x02}),
         TelegramKind::Pc,
         "PC-Cmd : Write\nCmd-Length = 4\nPrm-No = 2000\nPrm-Text = 0xFFFFFFFF ( Decimal = "
         "-1)\nCheckSum = 02"},
        {"no data", Bytes({0x01, 0xFF, 0x20, 0x02, 0x20, 0x00, 0x44}), TelegramKind::Device,
         "Device-Cmd : Write\nCmd-Length = 0\nPrm-No = 2000\nPrm-Text = No Contents\nCheckSum = "
         "44"},
        {"long data, eight bytes a row, last byte first",
         Bytes({0x01, 0xFF, 0x41, 0x0C, 0x80, 0x44, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0x80}),
         TelegramKind::Device,
         "Device-Cmd : Cmd-Length = 10\nPrm-No = 8044 ( FW-Block-Read )\nPrm-Text = "
         "0A09080706050403\n0201\nCheckSum = 80"},
        {"cam read with its index", Bytes({0xFF, 0x01, 0x40, 0x04, 0x60, 0x01, 0x01, 0x00, 0x10}),
         TelegramKind::Pc,
         "PC-Cmd : Read\nCmd-Length = 2\nPrm-No = 6001 ( Nocken-Start )\nPrm-Text = 0x0001 ( "
         "Decimal = 1)\nCheckSum = 10"},
        {"adapter probe", Bytes({0xFF, 0x01, 0x80, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0x00}),
         TelegramKind::Pc,
         "PC-Cmd : Read-Protocol-ID\nCmd-Length = 6\nPrm-No = 0000\nPrm-Text = "
         "000000000000\nCheckSum = 00"},
        {"adapter echo", Bytes({0xFF, 0x01, 0x40}), TelegramKind::Mirror,
         "Mirror-Sequence PC-Adapter"},
    };
    for (const ExplainCase& c : cases)
        EXPECT_EQ(ExplainTelegram(c.Frame, c.Kind), c.Hint) << c.What;
}

// The explanation reads only the bytes it was given: a frame cut anywhere, or one whose length
// byte leaves no room for the number, says that it is incomplete.
TEST(ExplainTelegram, ShowsShortAndInconsistentFramesAsIncomplete) {
    const ExplainCase cases[] = {
        {"nothing", {}, TelegramKind::Device, "Device-Cmd : Telegram incomplete (0 of 7 bytes)"},
        {"addresses only", Bytes({0x01, 0xFF}), TelegramKind::Device,
         "Device-Cmd : Telegram incomplete (2 of 7 bytes)"},
        {"type only", Bytes({0x01, 0xFF, 0x40}), TelegramKind::Device,
         "Device-Cmd : Read\nTelegram incomplete (3 of 7 bytes)"},
        {"length below the number", Bytes({0x01, 0xFF, 0x40, 0x01, 0x12, 0x34, 0x00}),
         TelegramKind::Device, "Device-Cmd : Read\nCmd-Length = -1\nTelegram incomplete"},
        {"half a number", Bytes({0x01, 0xFF, 0x40, 0x04, 0x12}), TelegramKind::Device,
         "Device-Cmd : Read\nCmd-Length = 2\nTelegram incomplete (5 of 9 bytes)"},
        {"data cut", Bytes({0x01, 0xFF, 0x40, 0x06, 0x12, 0x34, 0x01, 0x02}), TelegramKind::Device,
         "Device-Cmd : Read\nCmd-Length = 4\nPrm-No = 1234\nTelegram incomplete (8 of 11 bytes)"},
        {"length byte claims more than the line holds",
         Bytes({0x01, 0xFF, 0x40, 0xFF, 0x80, 0x00, 'S', 'i', 'm'}), TelegramKind::Device,
         "Device-Cmd : Read\nCmd-Length = 253\nPrm-No = 8000 ( Device-ID )\nTelegram incomplete "
         "(9 of 260 bytes)"},
        {"checksum missing", Bytes({0xFF, 0x01, 0x40, 0x02, 0x80, 0x00}), TelegramKind::Pc,
         "PC-Cmd : Read\nCmd-Length = 0\nPrm-No = 8000 ( Device-ID )\nPrm-Text = \nTelegram "
         "incomplete (6 of 7 bytes)"},
    };
    for (const ExplainCase& c : cases)
        EXPECT_EQ(ExplainTelegram(c.Frame, c.Kind), c.Hint) << c.What;

    // Every cut of a whole frame, made on the heap so that a read past its end is caught by the
    // sanitizer build.
    const QByteArray frame =
        Bytes({0x01, 0xFF, 0x40, 0x07, 0x80, 0x00, 'S', 'i', 'm', 'E', 'n', 0x3A});
    for (qsizetype size = 0; size < frame.size(); ++size) {
        const QByteArray cut = frame.first(size);
        EXPECT_TRUE(ExplainTelegram(cut, TelegramKind::Device).contains("Telegram incomplete"))
            << size;
    }
}

TEST(ExplainTelegram, NamesParametersOfTheLoadedTypeFile) {
    TPrmList parameters;
    for (auto [number, name] : {std::pair{0x2000, "Resolution"}, std::pair{0x8000, "Identity"}}) {
        auto* item = new TPrmItem;
        item->PrmNo = static_cast<std::uint16_t>(number);
        item->Name = QString::fromLatin1(name);
        parameters.Add(item);
    }
    const QByteArray write = Bytes({0xFF, 0x01, 0x40, 0x02, 0x20, 0x00, 0x04});
    EXPECT_TRUE(ExplainTelegram(write, TelegramKind::Pc, &parameters)
                    .contains("Prm-No = 2000 ( Resolution )\n"));
    EXPECT_TRUE(ExplainTelegram(write, TelegramKind::Pc).contains("Prm-No = 2000\n"));
    const QByteArray identity = Bytes({0xFF, 0x01, 0x40, 0x02, 0x80, 0x00, 0x3C});
    EXPECT_TRUE(ExplainTelegram(identity, TelegramKind::Pc, &parameters)
                    .contains("Prm-No = 8000 ( Device-ID )\n"))
        << "system commands keep their own names";
}

TEST(ExplainLogLine, TakesTheTelegramAfterItsMarker) {
    struct LineCase {
        const char* What;
        QString Line;
        QString Hint;
    };
    const LineCase cases[] = {
        {"request", "00:00:00.125  =  PC-Cmd : FF01400280003C OK ",
         "PC-Cmd : Read\nCmd-Length = 0\nPrm-No = 8000 ( Device-ID )\nPrm-Text = \nCheckSum = 3C"},
        {"answer", "00:00:00.140  =  Device : 01FF4004123434129E OK ",
         "Device-Cmd : Read\nCmd-Length = 2\nPrm-No = 1234\nPrm-Text = 0x1234 ( Decimal = "
         "4660)\nCheckSum = 9E"},
        {"adapter echo", "00:00:00.150  =  Mirror : FF01400212346A OK",
         "Mirror-Sequence PC-Adapter"},
        {"failed answer", "00:00:00.160  =  Device : 01FF4004123434129F CRC Failed ", ""},
        {"no answer", "00:00:00.170  =  Device :  CMD TimeOut ", ""},
        {"identification result", " Found Device-ID = OK-Encoder", ""},
        {"header", " LogFile Quantrel.log", ""},
        {"hex cut inside a byte", "00:00:00.180  =  Device : 01FF4004123 OK ",
         "Device-Cmd : Read\nCmd-Length = 2\nTelegram incomplete (5 of 9 bytes)"},
        {"marker without bytes", "00:00:00.190  =  Device :  OK ",
         "Device-Cmd : Telegram incomplete (0 of 7 bytes)"},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(ExplainLogLine(c.Line), c.Hint) << c.What;
}

TEST(ExplainLogLine, TakesAtMostAHundredBytes) {
    // A firmware block of 240 bytes as a TCP link sends it: n = 242, 247 bytes in the frame.
    QString line = QStringLiteral("00:00:01.000  =  PC-Cmd : FF0120F28042");
    for (int i = 0; i < 241; ++i)
        line += QStringLiteral("A5");
    line += QStringLiteral(" OK ");
    const std::optional<TLineTelegram> telegram = TelegramOfLine(line);
    ASSERT_TRUE(telegram.has_value());
    EXPECT_EQ(telegram->Bytes.size(), kMaxExplainedBytes);
    EXPECT_EQ(ExplainLogLine(line),
              "PC-Cmd : Write\nCmd-Length = 240\nPrm-No = 8042 ( FW-Block-Send )\nTelegram "
              "incomplete (100 of 247 bytes)");
}

TSearchChoice Choice(bool deviceCommand, bool write, bool useNumber, const QString& number,
                     const QString& failure = {}) {
    TSearchChoice choice;
    choice.DeviceCommand = deviceCommand;
    choice.Write = write;
    choice.UseNumber = useNumber;
    choice.NumberText = number;
    choice.UseFailure = !failure.isEmpty();
    choice.FailureText = failure;
    return choice;
}

// ---- The real library against the simulator ----------------------------------------------------

// One link of the real library to qntlsim: identification, a read of all registered values with a
// cam, a write; then the link is closed and its telegram log fetched.
QList<QByteArray> RunSimulatedLink(bool adapter, QString* failure) {
    const QString simulator = QStringLiteral(QNTL_BINARY_DIR "/qntlsim");
    const QString library = QStringLiteral(QNTL_BINARY_DIR "/DLLs/QNTLDLL.so");
    QStringList arguments{QStringLiteral(QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ")};
    if (adapter)
        arguments << "--pty"
                  << "--baud"
                  << "9600"
                  << "--adapter"
                  << "echo";
    else
        arguments << "--tcp"
                  << "0";
    QProcess process;
    process.start(simulator, arguments);
    if (!process.waitForStarted(10000)) {
        *failure = "qntlsim did not start";
        return {};
    }
    const QString prefix = adapter ? QStringLiteral("PTY: ") : QStringLiteral("TCP port: ");
    QString port;
    while (port.isEmpty() && process.waitForReadyRead(10000))
        while (process.canReadLine()) {
            const QString line = QString::fromLatin1(process.readLine()).trimmed();
            if (line.startsWith(prefix))
                port = line.mid(prefix.size());
        }
    auto stop = [&process] {
        process.kill();
        process.waitForFinished(5000);
    };
    if (port.isEmpty()) {
        *failure = "the simulator named no link";
        stop();
        return {};
    }
    TDeviceLinkApi& api = DeviceLinkApi();
    if (!api.Load(library, QStringLiteral("QNTLDLL")).Ok()) {
        *failure = "QNTLDLL.so did not bind";
        stop();
        return {};
    }
    auto waitFor = [&api](std::initializer_list<int> states) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            const int state = api.DLLGetStatus() & 0xFF;
            for (int wanted : states)
                if (state == wanted)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    };
    api.DLLSetLogFileState(1);
    const QByteArray address =
        adapter ? port.toLocal8Bit() : QByteArray("127.0.0.1:") + port.toLatin1();
    bool ok = api.DLLOpenComm(address.constData(), adapter ? 3 : 10, 0, 0, 10, 1) && waitFor({3});
    if (ok) {
        api.DLLAddPrmItem(0x2000, 4, 4, 0, 0);   // DWORD
        api.DLLAddPrmItem(0x2004, 11, 32, 0, 0); // STRING
        api.DLLAddNockenItem(0x6001, 0x0100, 0);
        ok = api.DLLStartCycle() == 6;
        api.DLLUpdateList();
        ok = ok && waitFor({6, 0, 7}) && (api.DLLGetStatus() & 0xFF) == 6;
        api.DLLStopCycle();
        ok = ok && waitFor({3});
        const std::uint32_t resolution = 8192;
        ok = ok && api.DLLWriteULong(0x2000, &resolution, 1);
        api.DLLUpdateDevice(1);
        ok = ok && waitFor({6, 0, 7}) && (api.DLLGetStatus() & 0xFF) == 6;
    }
    api.DLLCloseComm();
    QList<QByteArray> lines = FetchLibraryLogLines(api.DLLReadLogFileLine);
    api.DLLSetLogFileState(0);
    api.Unload();
    stop();
    if (!ok)
        *failure = "the link did not go through identification, read-all and write";
    return lines;
}

class SimulatedLog : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() {
        if (!QFileInfo::exists(QStringLiteral(QNTL_BINARY_DIR "/qntlsim")) ||
            !QFileInfo::exists(QStringLiteral(QNTL_BINARY_DIR "/DLLs/QNTLDLL.so")))
            return;
        for (bool adapter : {false, true})
            Logs()[adapter] = RunSimulatedLink(adapter, &Failures()[adapter]);
    }
    void SetUp() override {
        if (Logs().find(GetParam()) == Logs().end())
            GTEST_SKIP() << "qntlsim and QNTLDLL.so are not built";
        ASSERT_TRUE(Failures()[GetParam()].isEmpty()) << Failures()[GetParam()].toStdString();
        for (const QByteArray& line : Logs()[GetParam()])
            Lines.append(QString::fromLatin1(line));
        ASSERT_FALSE(Lines.isEmpty());
    }
    static std::map<bool, QList<QByteArray>>& Logs() {
        static std::map<bool, QList<QByteArray>> logs;
        return logs;
    }
    static std::map<bool, QString>& Failures() {
        static std::map<bool, QString> failures;
        return failures;
    }
    // The hints of the lines that contain `text`.
    QStringList HintsOf(const QString& text) const {
        QStringList hints;
        for (const QString& line : Lines)
            if (line.contains(text))
                hints.append(ExplainLogLine(line));
        return hints;
    }

    QStringList Lines;
};

TEST_P(SimulatedLog, ExplainsEveryTelegramTheLibraryWrote) {
    int explained = 0;
    for (const QString& line : Lines) {
        const QString hint = ExplainLogLine(line);
        const bool telegram =
            line.contains(" OK") && (line.contains("PC-Cmd : ") || line.contains("Device : ") ||
                                     line.contains("Mirror : "));
        EXPECT_EQ(!hint.isEmpty(), telegram) << line.toStdString();
        EXPECT_FALSE(hint.contains("incomplete")) << line.toStdString() << "\n"
                                                  << hint.toStdString();
        explained += hint.isEmpty() ? 0 : 1;
    }
    EXPECT_GT(explained, 10);

    const QStringList identity = HintsOf("PC-Cmd : FF01400280");
    ASSERT_FALSE(identity.isEmpty());
    EXPECT_TRUE(identity.front().startsWith(
        "PC-Cmd : Read\nCmd-Length = 0\nPrm-No = 8000 ( Device-ID )\nPrm-Text = \nCheckSum = "));
    const QStringList named = HintsOf("Device : 01FF40");
    EXPECT_TRUE(
        named.join('|').contains("Prm-No = 8000 ( Device-ID )\nPrm-Text = SimEncoder 100\n"));
    EXPECT_TRUE(named.join('|').contains("Prm-No = 6001 ( Nocken-Start )\n"));
    EXPECT_TRUE(HintsOf("PC-Cmd : FF0120")
                    .join('|')
                    .contains("PC-Cmd : Write\nCmd-Length = 4\nPrm-No = 2000\nPrm-Text = "
                              "0x00002000 ( Decimal = 8192)"));
    // Only a serial link probes for the adapter; behind one, every request comes back as its echo.
    EXPECT_EQ(HintsOf("PC-Cmd : FF0180").join('|').contains("PC-Cmd : Read-Protocol-ID\n"),
              GetParam());
    const QStringList mirror = HintsOf("Mirror : ");
    EXPECT_EQ(mirror.isEmpty(), !GetParam());
    for (const QString& hint : mirror)
        EXPECT_EQ(hint, "Mirror-Sequence PC-Adapter");
}

// Every real answer and request cut short, as a line and as bytes, shows as incomplete.
TEST_P(SimulatedLog, ExplainsEveryCutOfARealTelegramAsIncomplete) {
    int cuts = 0;
    for (const QString& line : Lines) {
        const std::optional<TLineTelegram> telegram = TelegramOfLine(line);
        if (!telegram || telegram->Kind == TelegramKind::Mirror || !line.contains(" OK "))
            continue;
        const qsizetype marker =
            line.indexOf(telegram->Kind == TelegramKind::Pc ? "PC-Cmd : " : "Device : ");
        const QString head = line.left(marker + 9);
        for (qsizetype size = 0; size < telegram->Bytes.size(); ++size) {
            const QByteArray bytes = telegram->Bytes.first(size);
            EXPECT_TRUE(ExplainTelegram(bytes, telegram->Kind).contains("Telegram incomplete"))
                << line.toStdString() << " cut to " << size;
            const QString cutLine = head + QString::fromLatin1(bytes.toHex().toUpper()) + " OK ";
            EXPECT_TRUE(ExplainLogLine(cutLine).contains("Telegram incomplete"))
                << cutLine.toStdString();
            ++cuts;
        }
    }
    EXPECT_GT(cuts, 50);
}

// Going offline writes the log; the view's lines of that file explain as the library's did. A
// line split at 90 characters shows in pieces, which are explained as far as their bytes go.
TEST_P(SimulatedLog, TheWrittenLogExplainsLineByLineInTheView) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TLogFileContent content;
    content.LibraryLines = Logs()[GetParam()];
    content.SerialText = content.ArticleText = "---";
    content.ZqicText = "ZQ000001";
    content.OsVersionText = "Linux Version: 6.1.0  Update: #1";
    content.PortName = "127.0.0.1:54520";
    content.LinkOption = "ZQ TCP/IP";
    content.GoodTelegrams = 42;
    const QString path = dir.filePath(kLogFileName);
    ASSERT_TRUE(WriteLogFile(path, content));
    const std::optional<TLogViewLines> view = ReadLogViewLines(path);
    ASSERT_TRUE(view.has_value());
    const QStringList all = view->ToStringList();
    EXPECT_EQ(all.front(), " LogFile Quantrel.log");
    const QString rule(100, '-');
    EXPECT_EQ(all.mid(all.size() - 7),
              (QStringList{rule, "ZQIC : ZQ000001", "OP-System : Linux Version: 6.1.0  Update: #1",
                           "COM-Port : 127.0.0.1:54520   Option : ZQ TCP/IP",
                           "Valid telegrams : 42", "Failed telegrams : 0", rule}));

    QStringList expected;
    for (const QString& line : Lines)
        if (line.size() <= kLogPieceLength)
            expected.append(ExplainLogLine(line));
    QStringList shown;
    bool piece = false;
    for (qsizetype i = 0; i < view->Count(); ++i) {
        const QString line = view->Line(i);
        const QString hint = ExplainLogLine(line); // also for the pieces: nothing read past them
        const bool lastPiece = piece;
        piece = line.endsWith(u" + ");
        if (!piece && !lastPiece && shown.size() < expected.size())
            shown.append(hint);
    }
    EXPECT_EQ(shown, expected);
}

TEST_P(SimulatedLog, SearchFindsEachIdentityReadInTurn) {
    const std::optional<TLogSearch> search =
        TLogSearch::FromChoice(Choice(false, false, true, "0x8000"));
    ASSERT_TRUE(search.has_value());
    EXPECT_EQ(search->Key, "FF0140xx8000");

    // The requests, and behind an adapter also their echoes, which hold the same bytes.
    QList<int> wanted;
    for (int i = 1; i < Lines.size(); ++i) {
        const std::optional<TLineTelegram> telegram = TelegramOfLine(Lines[i]);
        if (telegram && telegram->Kind != TelegramKind::Device &&
            ExplainTelegram(telegram->Bytes, TelegramKind::Pc)
                .startsWith("PC-Cmd : Read\nCmd-Length = 0\nPrm-No = 8000"))
            wanted.append(i);
    }
    ASSERT_FALSE(wanted.isEmpty());
    QList<int> found;
    for (int at = search->FindNext(Lines, 0); at >= 0; at = search->FindNext(Lines, at))
        found.append(at);
    EXPECT_EQ(found, wanted);
    for (int at : found)
        EXPECT_TRUE(search->Highlights(Lines[at]));
}

INSTANTIATE_TEST_SUITE_P(Links, SimulatedLog, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "SerialBehindAdapter" : "Tcp";
                         });

// ---- Search -------------------------------------------------------------------------------------

TEST(LogSearch, BuildsItsKeyFromTheFormsChoice) {
    struct KeyCase {
        TSearchChoice Choice;
        std::optional<QString> Key;
        bool FailureMode;
    };
    const KeyCase cases[] = {
        {Choice(false, false, false, "0"), "FF0140xx0000", false},
        {Choice(true, true, false, "0"), "01FF20xx0000", false},
        {Choice(false, false, true, "0x8000"), "FF0140xx8000", false},
        {Choice(false, true, true, "4660"), "FF0120xx1234", false},
        {Choice(false, false, true, "$6001"), "FF0140xx6001", false},
        {Choice(false, false, false, "0x8000"), "FF0140xx0000", false},
        {Choice(false, false, true, "80 00"), std::nullopt, false},
        {Choice(false, false, true, "0x8000", "No OK"), "No OK", true},
    };
    for (const KeyCase& c : cases) {
        const std::optional<TLogSearch> search = TLogSearch::FromChoice(c.Choice);
        ASSERT_EQ(search.has_value(), c.Key.has_value()) << c.Choice.NumberText.toStdString();
        if (!search)
            continue;
        EXPECT_EQ(search->Key, *c.Key);
        EXPECT_EQ(search->FailureMode, c.FailureMode);
    }
}

TEST(LogSearch, CommandItemsWriteTheirNumbers) {
    EXPECT_EQ(SearchCommandNumberText(0), "0x6001");
    EXPECT_EQ(SearchCommandNumberText(5), "0x8008");
    EXPECT_EQ(QString::fromLatin1(kSearchCommandItems[5].Name), "FW_START_INIT ");
    EXPECT_EQ(SearchCommandNumberText(22), "0x8003");
    EXPECT_EQ(SearchCommandNumberText(23), "0x0000");
    EXPECT_EQ(SearchCommandNumberText(-1), "0x0000");
}

TEST(LogSearch, FindsForwardAndNext) {
    const QStringList lines = {
        "00:00:00.000  =  PC-Cmd : FF01400280003C OK ", // the first line is never found
        " LogFile Quantrel.log",
        "00:00:00.100  =  PC-Cmd : FF01400220000A OK ",
        "00:00:00.110  =  Device : 01FF4006200000200000F8 OK ",
        "00:00:00.200  =  PC-Cmd : FF01400280003C OK ",
        "00:00:00.210  =  Device : 01FF4004800001FF CRC Failed ",
        "00:00:00.300  =  PC-Cmd : FF0180080000000000000000 Undefined Response ",
        "00:00:00.400  =  Device :  CMD TimeOut ",
    };
    struct SearchCase {
        const char* What;
        TLogSearch Search;
        QList<int> Found;
    };
    const SearchCase cases[] = {
        {"PC reads of one number", {"FF0140xx8000", false}, {4}},
        {"every PC read", {"FF0140xx0000", false}, {2, 4}},
        {"device reads", {"01FF40xx0000", false}, {3, 5}},
        {"lines without OK", {"No OK", true}, {1, 5, 6, 7}},
        {"a failure word", {"CMD TimeOut", true}, {7}},
        {"a failure word in another case", {"Undefined response", true}, {6}},
        {"failed checks", {"Failed", true}, {5}},
        {"no key chosen", {}, {}},
    };
    for (const SearchCase& c : cases) {
        QList<int> found;
        for (int at = c.Search.FindNext(lines, 0); at >= 0; at = c.Search.FindNext(lines, at))
            found.append(at);
        EXPECT_EQ(found, c.Found) << c.What;
    }
    const TLogSearch search("FF0140xx8000", false);
    EXPECT_EQ(search.FindNext(lines, 4), -1) << "the next search goes on after the last line found";

    // The same over the view's lines of a file, which end with a row of dashes.
    const TLogViewLines view(lines.join("\r\n").toLatin1() + "\r\n");
    auto foundInView = [&view](const TLogSearch& search) {
        QList<int> found;
        for (int at = search.FindNext(view, 0); at >= 0; at = search.FindNext(view, at))
            found.append(at);
        return found;
    };
    EXPECT_EQ(foundInView({"FF0140xx0000", false}), (QList<int>{2, 4}));
    EXPECT_EQ(foundInView({"No OK", true}), (QList<int>{1, 5, 6, 7, 8}));
}

TEST(LogSearch, HighlightsWhatTheKeyNames) {
    const QString request = "00:00:00.200  =  PC-Cmd : FF01400280003C OK ";
    const QString other = "00:00:00.100  =  PC-Cmd : FF01400220000A OK ";
    EXPECT_TRUE(TLogSearch("FF0140xx8000", false).Highlights(request));
    EXPECT_FALSE(TLogSearch("FF0140xx8000", false).Highlights(other));
    EXPECT_TRUE(TLogSearch("FF0140xx0000", false).Highlights(other));
    EXPECT_FALSE(TLogSearch().Highlights(request)) << "no line is bold before a key is chosen";
    // "No OK" is drawn bold only where the words stand, though the search finds lines without OK.
    EXPECT_FALSE(TLogSearch("No OK", true)
                     .Highlights(QStringLiteral("00:00:00.400  =  Device :  CMD TimeOut ")));
}

} // namespace
