#include "app/tools/RemoteProtocol.h"
#include "app/model/LanguageTable.h"
#include "app/model/PrmList.h"
#include "app/tools/RemoteSession.h"
#include "platform/Dialogs.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <utility>
#include <vector>

namespace {

const QString kHandshake = QStringLiteral("open-sesame-0123456789");

struct Frame {
    int Tag = 0;
    QByteArray Text;
    bool operator==(const Frame&) const = default;
};

void PrintTo(const Frame& f, std::ostream* os) {
    *os << f.Tag << ":\"" << f.Text.toStdString() << "\"";
}

// Splits reply bytes into frames, checking each frame's layout and checksum; raw bytes that are
// no frame fail the test.
std::vector<Frame> Frames(const QByteArray& bytes) {
    std::vector<Frame> frames;
    qsizetype p = 0;
    while (p < bytes.size()) {
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[p]), 0x80) << "at " << p;
        const qsizetype zero = bytes.indexOf('\0', p + 2);
        if (zero < 0 || zero + 3 >= bytes.size()) {
            ADD_FAILURE() << "truncated frame at " << p;
            break;
        }
        unsigned sum = 0;
        for (qsizetype i = p; i <= zero; ++i)
            sum += static_cast<std::uint8_t>(bytes[i]);
        EXPECT_EQ(bytes.mid(zero + 1, 2),
                  QByteArray::number(sum & 0xFF, 16).toUpper().rightJustified(2, '0'));
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[zero + 3]), 0xF5);
        frames.push_back({static_cast<std::uint8_t>(bytes[p + 1]), bytes.mid(p + 2, zero - p - 2)});
        p = zero + 4;
    }
    return frames;
}

std::vector<QByteArray> Texts(const QByteArray& bytes) {
    std::vector<QByteArray> texts;
    for (const Frame& f : Frames(bytes))
        texts.push_back(f.Text);
    return texts;
}

// What a client sends: a frame with a tag the server reads, then the end byte.
QByteArray Command(QByteArrayView text) {
    return BuildTelegram(0x81, text) + static_cast<char>(kRemoteClientEnd);
}

class FakeActions : public TRemoteActions {
public:
    bool Online = true;
    int State = kRemoteCyclicState;
    bool Running = false;
    bool SetResult = true;
    std::function<void()> DuringClick; // once: what the event loop of a modal box brings
    QString ExternalResult = QStringLiteral("No Error");
    std::vector<QString> Calls;
    std::vector<QString> StatusTexts;
    std::vector<QString> Errors; // the boxes the session's output asks for
    std::vector<QString> Shown;  // the program's error boxes, which nobody is there to answer
    QByteArray Image;
    TRemoteStreamHeader Header;
    TRemoteMemoryRequest MemoryRequest;
    std::vector<TRemoteParameter> Rows;
    TRemoteStatus StatusData;
    int Progress = 0;
    QByteArray ReadBytes;
    std::int32_t ReadLen = 0;
    TRemoteGraphicsInfo Graphics;
    std::vector<std::int32_t> Samples[kRemoteGraphicCount];

    bool IsOnline() const override { return Online; }
    int LinkState() const override { return State; }
    bool TransferRunning() const override { return Running; }
    void ShowStatus(const QString& text) override { StatusTexts.push_back(text); }
    // Whatever a command runs in the program, nobody sits at the PC for it.
    void Call(const QString& call) {
        Calls.push_back(call);
        EXPECT_TRUE(Unattended()) << call.toStdString() << " runs where a box would wait";
    }
    void ShowError(const QString& text) override {
        Shown.push_back(text);
        EXPECT_TRUE(Unattended()) << "a box waits at the PC: " << text.toStdString();
    }
    void OnlineButtonClick() override {
        Call(QStringLiteral("Online"));
        Online = !Online;
        if (const auto hook = std::exchange(DuringClick, nullptr))
            hook();
    }
    void SetEnableFlags(int flags) override { Call(QStringLiteral("Flags %1").arg(flags)); }
    void SetLinkDelays(std::int32_t cmd, std::int32_t chr) override {
        Call(QStringLiteral("Delays %1 %2").arg(cmd).arg(chr));
    }
    bool SetParameterFromRemote(std::uint16_t number, std::int32_t value) override {
        Call(QStringLiteral("Set %1 %2").arg(number).arg(value));
        return SetResult;
    }
    void WriteAllButtonClick() override { Call(QStringLiteral("WriteAll")); }
    QString StartExternalCommand(const QString& program, const QStringList& arguments) override {
        Call(QStringLiteral("Start ") + (QStringList{program} + arguments).join(u'|'));
        return ExternalResult;
    }
    void StartFirmwareWrite() override { Call(QStringLiteral("WriteFW")); }
    void StartMemoryRead() override { Call(QStringLiteral("ReadFW")); }
    void ReleaseFirmwareImage() override { Call(QStringLiteral("Release")); }
    void BeginImageUpload(const TRemoteStreamHeader& header) override {
        Call(QStringLiteral("Upload"));
        Header = header;
    }
    void ImageReceived(QByteArray image) override {
        Call(QStringLiteral("Image"));
        Image = std::move(image);
    }
    void PrepareMemoryRead(const TRemoteMemoryRequest& request) override {
        Call(QStringLiteral("Memory %1 %2").arg(request.StartAddress).arg(request.Length));
        MemoryRequest = request;
    }
    void OpenFirmwareWindow() override { Call(QStringLiteral("Window")); }
    std::vector<TRemoteParameter> Parameters() const override { return Rows; }
    TRemoteStatus Status() const override {
        TRemoteStatus s = StatusData;
        s.Online = Online;
        s.LinkState = State;
        return s;
    }
    int FirmwareProgress() const override { return Progress; }
    QByteArrayView DeviceReadBytes() const override { return ReadBytes; }
    std::int32_t ReadLength() const override { return ReadLen; }
    TRemoteGraphicsInfo GraphicsInfo() const override { return Graphics; }
    std::span<const std::int32_t> GraphicSamples(int g) const override { return Samples[g]; }
};

class RemoteSessionTest : public ::testing::Test {
protected:
    void SetUp() override { SetLanguage(QStringLiteral("ENG")); }

    TRemoteSession& Session(TRemoteSettings settings = {}) {
        if (settings.Handshake.isEmpty())
            settings.Handshake = kHandshake;
        session_.emplace(std::move(settings), actions);
        return *session_;
    }
    // A session past its handshake.
    TRemoteSession& Connected(TRemoteSettings settings = {}) {
        TRemoteSession& s = Session(std::move(settings));
        EXPECT_EQ(Feed(Command(kHandshake.toLatin1())).Send, QByteArray(kRemoteConnectionOk));
        actions.StatusTexts.clear();
        return s;
    }
    // Feeds the session; the boxes its output asks for are collected in `actions.Errors`.
    TRemoteOutput Feed(QByteArrayView bytes,
                       qsizetype room = std::numeric_limits<qsizetype>::max()) {
        TRemoteOutput out = session_->Feed(bytes, room);
        for (const QString& text : out.Errors)
            actions.Errors.push_back(text);
        return out;
    }
    QByteArray Send(QByteArrayView text) { return Feed(Command(text)).Send; }

    FakeActions actions;
    std::optional<TRemoteSession> session_;
};

const std::vector<QByteArray> kStatusTexts = {"Online",
                                              "42",
                                              "Enc-1",
                                              "V1.2",
                                              "01.02.2024",
                                              "19200",
                                              "not used",
                                              "777",
                                              "Encoder A",
                                              "03.04.2024",
                                              "1.0.0",
                                              "QNTLDLL",
                                              "2.5",
                                              "Grafic enabled",
                                              "Hexa disabled",
                                              "/dev/ttyUSB0,Auto",
                                              "800",
                                              "500",
                                              "Linux Version: 6.1.0",
                                              "100",
                                              "3",
                                              "EndText"};

TRemoteStatus FilledStatus() {
    TRemoteStatus s;
    s.OnlineSeconds = 42;
    s.DeviceName = QStringLiteral("Enc-1");
    s.FirmwareVersion = QStringLiteral("V1.2");
    s.FirmwareDate = QStringLiteral("01.02.2024");
    s.BaudRate = QStringLiteral("19200");
    s.SerialNumber = QStringLiteral("777");
    s.DeviceType = QStringLiteral("Encoder A");
    s.TypeFileDate = QStringLiteral("03.04.2024");
    s.ProgVersion = QStringLiteral("1.0.0");
    s.LibraryName = QStringLiteral("QNTLDLL");
    s.LibraryVersion = QStringLiteral("2.5");
    s.GraficEnabled = true;
    s.PortName = QStringLiteral("/dev/ttyUSB0");
    s.LinkOption = QStringLiteral("Auto");
    s.CharDelayUs = 800;
    s.CmdDelayUs = 500;
    s.OsVersionText = QStringLiteral("Linux Version: 6.1.0");
    s.GoodTelegrams = 100;
    s.FailedTelegrams = 3;
    return s;
}

// ---- Frames -----------------------------------------------------------------------------------

TEST(RemoteFrameTest, BuildsTheDocumentedExampleFrame) {
    EXPECT_EQ(BuildTelegram(0xA0, "AB"), QByteArray::fromHex("80A0414200"
                                                             "4133"
                                                             "F5"));
    EXPECT_EQ(ParseTelegram(QByteArray::fromHex("80A04142004133F5")), QByteArray("AB"));
}

TEST(RemoteFrameTest, CutsTextsAtTheirZeroAndAtTheFrameLimit) {
    EXPECT_EQ(Texts(BuildTelegram(0x90, QByteArray("ab\0cd", 5))), std::vector<QByteArray>{"ab"});
    const QByteArray longText(kRemoteTextMax + 20, 'x');
    const QByteArray frame = BuildTelegram(0x90, longText);
    EXPECT_EQ(frame.size(), kRemoteTextMax + 6);
    EXPECT_EQ(Texts(frame), std::vector<QByteArray>{longText.left(kRemoteTextMax)});
}

TEST(RemoteFrameTest, ParsesOnlyFramesTheServerReads) {
    const QByteArray max(kRemoteTextMax, 'y');
    const struct {
        QByteArray Bytes;
        QByteArray Text;
    } cases[] = {
        {QByteArray::fromHex("80A04142004133F5"), "AB"},
        {QByteArray::fromHex("81A04142004133F5"), ""}, // no start byte
        {QByteArray::fromHex("80204142004133F5"), ""}, // tag without bit 7
        {QByteArray::fromHex("80A04142"), "AB"},       // ends with the bytes
        {QByteArray::fromHex("80A041F54200"), "A"},    // ends at its first 0xF5
        {QByteArray::fromHex("80"), ""},               // no tag
        {QByteArray(), ""},
        {BuildTelegram(0x81, max), max},                                           // longest text
        {QByteArray("\x80\x81") + max + "z" + QByteArray(1, '\0') + "00\xF5", ""}, // too long
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseTelegram(c.Bytes), c.Text) << c.Bytes.toHex().toStdString();
}

// ---- Commands ---------------------------------------------------------------------------------

TEST(RemoteCommandTest, ReadsEveryCommandOfTheTable) {
    using K = TRemoteCommandKind;
    const struct {
        const char* Text;
        K Kind;
        bool Valid;
    } cases[] = {
        {"GoOnline", K::GoOnline, true},
        {"GoOnline ", K::None, true}, // equal match only
        {"GoOffline:500,800-GrafEna", K::GoOffline, true},
        {"PrmChange:12,3", K::PrmChange, true},
        {"StartExtCmd:/usr/bin/tool", K::StartExtCmd, true},
        {"SendParams", K::SendParams, true},
        {"SendStatus", K::SendStatus, true},
        {"StartFirmware", K::StartFirmware, true},
        {"SendFWStatus", K::SendFWStatus, true},
        {"SendMemStatus", K::SendMemStatus, true},
        {"TransferMemory", K::TransferMemory, true},
        {"StartGrafics", K::StartGrafics, true},
        {"TransferGrafics", K::TransferGrafics, true},
        {"SendStream:File=a.bin,StartAdr=0,Length=1,CheckSum=0", K::SendStream, true},
        {"SendMemory:StartAdr=0x1000,Length=256", K::SendMemory, true},
        {"StartMemory", K::StartMemory, true},
        {"xx PrmChange:1,2", K::PrmChange, true}, // contains match
        {"SendStatusX", K::None, true},
        {"", K::None, true},
        // The first matching rule wins, as the table is tried in order.
        {"StartExtCmd:GoOffline:1,2-", K::GoOffline, true},
    };
    for (const auto& c : cases) {
        const TRemoteCommand command = ParseRemoteCommand(c.Text);
        EXPECT_EQ(command.Kind, c.Kind) << c.Text;
        EXPECT_EQ(command.Valid, c.Valid) << c.Text;
    }
}

TEST(RemoteCommandTest, GoOfflineReadsDelaysAndEnableWords) {
    const TRemoteCommand c = ParseRemoteCommand("GoOffline:500,800-GrafEna HexEna");
    ASSERT_TRUE(c.Valid);
    EXPECT_EQ(c.CmdDelayUs, 500);
    EXPECT_EQ(c.CharDelayUs, 800);
    EXPECT_EQ(c.EnableFlags, 5);
    const TRemoteCommand all = ParseRemoteCommand("GoOffline:0x10,$20-TabsEna,GrafEna,HexEna");
    EXPECT_TRUE(all.Valid);
    EXPECT_EQ(all.CmdDelayUs, 16);
    EXPECT_EQ(all.CharDelayUs, 32);
    EXPECT_EQ(all.EnableFlags, 7);
    EXPECT_EQ(ParseRemoteCommand("GoOffline:500,800-").EnableFlags, 0);
    for (const char* bad :
         {"GoOffline:500", "GoOffline:500,800", "GoOffline:a,800-", "GoOffline:5,b-"})
        EXPECT_FALSE(ParseRemoteCommand(bad).Valid) << bad;
}

TEST(RemoteCommandTest, ParameterNumbersOutside16BitsAreRefusedNotCut) {
    const struct {
        const char* Text;
        bool Valid;
        int Number;
        int Value;
    } cases[] = {
        {"PrmChange:0x0101,5", true, 0x0101, 5}, {"PrmChange:65535,-1", true, 0xFFFF, -1},
        {"PrmChange:0,$FFFFFFFF", true, 0, -1},  {"PrmChange:0x10101,5", false, 0, 0},
        {"PrmChange:65536,5", false, 0, 0},      {"PrmChange:-1,5", false, 0, 0},
        {"PrmChange:12", false, 0, 0},           {"PrmChange:12,x", false, 0, 0},
    };
    for (const auto& c : cases) {
        const TRemoteCommand command = ParseRemoteCommand(c.Text);
        EXPECT_EQ(command.Valid, c.Valid) << c.Text;
        if (c.Valid) {
            EXPECT_EQ(command.PrmNumber, c.Number) << c.Text;
            EXPECT_EQ(command.PrmValue, c.Value) << c.Text;
        }
    }
}

TEST(RemoteCommandTest, UploadedFileNamesBecomeBareNames) {
    const struct {
        QString Name;
        QString Clean;
    } cases[] = {
        {QStringLiteral("fw.bin"), QStringLiteral("fw.bin")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("C:\\fw\\..\\a.bin"), QStringLiteral("a.bin")},
        {QStringLiteral("/abs/b.bin"), QStringLiteral("b.bin")},
        {QStringLiteral(".."), QString()},
        {QStringLiteral("a/.."), QString()},
        {QStringLiteral("a\\."), QString()},
        {QStringLiteral("dir/"), QString()},
        {QString(), QString()},
        {QStringLiteral("a\nb.bin"), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanRemoteFileName(c.Name), c.Clean) << c.Name.toStdString();
}

TEST(RemoteCommandTest, StreamHeaderReadsWholeFieldsWithinBounds) {
    const auto header =
        ParseStreamHeader(QStringLiteral("SendStream:File=..\\x/Length=9.bin,StartAdr=0x1000,"
                                         "Length=4,CheckSum=0x12345"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->FileName, QStringLiteral("Length=9.bin"));
    EXPECT_EQ(header->Length, 4);
    EXPECT_EQ(header->StartAddress, 0x1000);
    EXPECT_EQ(header->CheckSum, 0x12345);
    // Any order, blanks around fields.
    EXPECT_TRUE(
        ParseStreamHeader(QStringLiteral("SendStream CheckSum=1, Length=2, File=a, StartAdr=3")));

    const TRemoteLimits limits{0x100, 0xFFFF};
    for (const char* bad : {
             "SendStream:File=a,StartAdr=0,Length=4",                      // no checksum
             "SendStream:File=a,StartAdr=0,Length=4,CheckSum=",            // empty value
             "SendStream:File=a,Length=99,StartAdr=0,Length=4,CheckSum=0", // a key twice
             "SendStream:File=..,StartAdr=0,Length=4,CheckSum=0",          // no name left
             "SendStream:File=a,StartAdr=0,Length=-4,CheckSum=0",          // negative length
             "SendStream:File=a,StartAdr=0,Length=0,CheckSum=0",
             "SendStream:File=a,StartAdr=0,Length=0x101,CheckSum=0", // above the bound
             "SendStream:File=a,StartAdr=-1,Length=4,CheckSum=0",
             "SendStream:File=a,StartAdr=0x10000,Length=4,CheckSum=0",
             "SendStream:File=a,StartAdr=0,Length=99999999999,CheckSum=0",
         })
        EXPECT_FALSE(ParseStreamHeader(QString::fromLatin1(bad), limits)) << bad;
}

TEST(RemoteCommandTest, MemoryRequestIsBounded) {
    const auto request =
        ParseMemoryRequest(QStringLiteral("SendMemory:StartAdr=0x1000,Length=$100"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->StartAddress, 0x1000);
    EXPECT_EQ(request->Length, 0x100);
    for (const char* bad :
         {"SendMemory StartAdr=0,Length=1", "SendMemory:StartAdr=0",
          "SendMemory:StartAdr=0,Length=-1", "SendMemory:StartAdr=0,Length=0x20001",
          "SendMemory:StartAdr=-5,Length=1"})
        EXPECT_FALSE(ParseMemoryRequest(QString::fromLatin1(bad))) << bad;
}

// ---- Replies ----------------------------------------------------------------------------------

TEST(RemoteReplyTest, StatusReplyListsTheStatusInOrder) {
    TRemoteStatus s = FilledStatus();
    s.Online = true;
    const std::vector<Frame> frames = Frames(BuildStatusReply(s));
    const std::vector<int> tags = {171, 174, 160, 161, 162, 163, 175, 164, 165, 166, 167,
                                   169, 168, 172, 173, 181, 177, 176, 178, 179, 180, 238};
    ASSERT_EQ(frames.size(), tags.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].Tag, tags[i]) << i;
        EXPECT_EQ(frames[i].Text, kStatusTexts[i]) << i;
    }
    s.LinkState = 1;
    EXPECT_EQ(Frames(BuildStatusReply(s)).front().Text, "Search Baud");
    s.Online = false;
    s.ArticleNumber = QStringLiteral("12345-1");
    s.SerialNumber.reset();
    s.GraficEnabled = false;
    s.HexaEnabled = true;
    const std::vector<QByteArray> texts = Texts(BuildStatusReply(s));
    EXPECT_EQ(texts[0], "Offline");
    EXPECT_EQ(texts[6], "12345-1");
    EXPECT_EQ(texts[7], "not used");
    EXPECT_EQ(texts[13], "Grafic disabled");
    EXPECT_EQ(texts[14], "Hexa enabled");
}

TEST(RemoteReplyTest, ShortRepliesCarryTheirFixedTexts) {
    const struct {
        QByteArray Reply;
        Frame First;
    } cases[] = {
        {BuildStreamHeaderReply(), {153, "StreamHeader"}},
        {BuildStreamReadyReply(), {153, "StreamReady"}},
        {BuildFirmwareStatusReply(15, 7), {154, "Read FW-Block - Nr : 7"}},
        {BuildFirmwareStatusReply(9, 12), {155, "Write FW-Block - Nr : 12"}},
        {BuildMemoryHeaderReply(), {156, "MemoryHeader"}},
        {BuildMemoryStatusReply(15, 3), {157, "Read FW-Block - Nr : 3"}},
        {BuildMemoryStatusReply(16, 4), {158, "Write FW-Block - Nr : 4"}},
        {BuildExtCmdReply(QStringLiteral("No Error")), {11, "StartExtCmdReady,No Error"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Frames(c.Reply), (std::vector<Frame>{c.First, {238, "EndText"}}));
}

TEST(RemoteReplyTest, GraphicsHeaderNamesActiveGraphsAndKeepsTheCountInTheFrame) {
    TRemoteGraphicsInfo info;
    info.Names[0] = QStringLiteral("Position");
    info.Names[2] = QStringLiteral("Speed");
    info.SampleCount = 4000;
    EXPECT_EQ(Texts(BuildGraphicsHeaderReply(info)),
              (std::vector<QByteArray>{"GraficsHeader,GR01=Position,GR02=not active,GR03=Speed,"
                                       "GR04=not active,GR05=not active,GraficsCount =4000",
                                       "EndText"}));
    for (auto& name : info.Names)
        name = QString(80, u'n');
    const QByteArray text = Texts(BuildGraphicsHeaderReply(info)).front();
    EXPECT_LE(text.size(), kRemoteTextMax);
    EXPECT_TRUE(text.endsWith(",GraficsCount =4000")) << text.toStdString();
}

TEST(RemoteReplyTest, ParameterRowsGiveTypeAndValueTexts) {
    SetLanguage(QStringLiteral("ENG"));
    TPrmItem sel;
    sel.PrmNo = 0x0101;
    sel.Name = QStringLiteral("Direction");
    sel.AccessType = QStringLiteral("rw");
    sel.PrmDataType = PrmType::Word;
    sel.DisplayFormat = 'H';
    sel.Length = 2;
    sel.Min = 0;
    sel.Max = 1;
    sel.SelectCount = 2;
    sel.SelectTexts = {QStringLiteral("cw"), QStringLiteral("ccw")};
    sel.SelectValues = {QStringLiteral("0"), QStringLiteral("0x1")};
    StoreValue16(sel.PcValue, 1);
    TRemoteParameter row = RemoteParameterRow(sel);
    EXPECT_EQ(row.Type, QStringLiteral("3 (WORD),H"));
    EXPECT_EQ(row.Value, QStringLiteral("ccw"));
    StoreValue16(sel.PcValue, 7);
    EXPECT_EQ(RemoteParameterRow(sel).Value, QStringLiteral("parameter not valid !"));
    sel.SelectCount = 1000; // computed rows keep their operation code here
    EXPECT_EQ(RemoteParameterRow(sel).Value, QStringLiteral("7"));

    EXPECT_EQ(Texts(BuildParameterReply({RemoteParameterRow(sel)})),
              (std::vector<QByteArray>{"257", "Direction", "2", "3 (WORD),H", "0", "1", "rw",
                                       "1000", "7", "EndText"}));

    const struct {
        std::uint8_t Type;
        std::uint64_t Stored;
        float Real;
        std::int64_t Value;
        const char* Word;
    } values[] = {
        {PrmType::Byte, 0xFF, 0, 255, "2 (BYTE)"},
        {PrmType::Word, 0xFFFF, 0, 65535, "3 (WORD)"},
        {PrmType::DWord, 0xFFFFFFFF, 0, 0xFFFFFFFFLL, "4 (DWORD)"},
        {PrmType::Char, 0xFF, 0, -1, "5 (CHAR)"},
        {PrmType::Short, 0xFFFE, 0, -2, "6 (SHORT)"},
        {PrmType::Long, 0xFFFFFFFD, 0, -3, "7 (LONG)"},
        {PrmType::Large, 0xFFFFFFFFFFFFFFFCULL, 0, -4, "8 (LARGE)"},
        {PrmType::Huge, 0x7FFFFFFFFFFFFFFFULL, 0, 0x7FFFFFFFFFFFFFFFLL, "9 (HUGE)"},
        {PrmType::Float, 0, -2.7f, -2, "10 (FLOAT)"},
        {PrmType::String, 0x41, 0, 0, "11 (STRING)"},
        {12, 5, 0, 0, "12 (unknown)"},
    };
    for (const auto& v : values) {
        TPrmItem item;
        item.PrmDataType = v.Type;
        item.DisplayFormat = 'D';
        if (v.Type == PrmType::Float)
            StoreValueFloat(item.PcValue, v.Real);
        else
            StoreValue64(item.PcValue, v.Stored);
        EXPECT_EQ(RemotePcValue(item), v.Value) << v.Word;
        EXPECT_EQ(RemoteParameterRow(item).Type, QString::fromLatin1(v.Word));
    }
}

TEST(RemoteReplyTest, MemoryChunksStopAtTheReadLength) {
    const QByteArray memory(4500, 'm');
    std::int32_t pos = 0;
    std::vector<qsizetype> sizes;
    for (int i = 0; i < 4; ++i)
        sizes.push_back(NextMemoryChunk(memory, 4500, pos).size());
    EXPECT_EQ(sizes, (std::vector<qsizetype>{2000, 2000, 500, 0}));
    EXPECT_EQ(pos, 4500);
    pos = 0; // a read length above what was read is bounded by the bytes
    EXPECT_EQ(NextMemoryChunk(memory.left(100), 4500, pos).size(), 100);
    pos = 0;
    EXPECT_EQ(NextMemoryChunk(memory, -5, pos).size(), 0);
}

TEST(RemoteReplyTest, GraphicChunksMoveToTheNextGraphAfterAShortChunk) {
    std::vector<std::int32_t> samples(4000, 1);
    samples[0] = -2;
    samples[3999] = 0x01020304;
    int graph = 0;
    std::int32_t pos = 0;
    const QByteArray first = NextGraphicChunk(samples, 4000, graph, pos);
    ASSERT_EQ(first.size(), 8000);
    EXPECT_EQ(first.left(4), QByteArray::fromHex("FFFFFFFE"));
    const QByteArray second = NextGraphicChunk(samples, 4000, graph, pos);
    EXPECT_EQ(second.size(), 8000);
    EXPECT_EQ(second.right(4), QByteArray::fromHex("01020304"));
    EXPECT_EQ(graph, 0);
    EXPECT_TRUE(NextGraphicChunk(samples, 4000, graph, pos).isEmpty());
    EXPECT_EQ(graph, 1);
    EXPECT_EQ(pos, 0);

    // A count above the recorded values sends what is recorded.
    EXPECT_EQ(NextGraphicChunk(std::span(samples).first(10), 4000, graph, pos).size(), 40);
    EXPECT_EQ(graph, 2);
    graph = kRemoteGraphicCount;
    EXPECT_TRUE(NextGraphicChunk(samples, 4000, graph, pos).isEmpty());
    EXPECT_EQ(graph, kRemoteGraphicCount);
}

// ---- Handshake, peers, outside commands ---------------------------------------------------------

TEST(RemoteHandshakeTest, ComparesWholeTexts) {
    EXPECT_TRUE(ConstantTimeEquals("secret-text", "secret-text"));
    for (const char* other : {"secret-tex", "secret-textx", "secret-texT", "", "Secret-text"})
        EXPECT_FALSE(ConstantTimeEquals(other, "secret-text")) << other;
    EXPECT_FALSE(RemoteHandshakeUsable(QString(15, u'h')));
    EXPECT_TRUE(RemoteHandshakeUsable(QString(16, u'h')));
}

TEST(RemotePeerTest, LanTakesOnlyPeersOfOwnSubnets) {
    const QList<TRemoteSubnet> own = {
        {QHostAddress("192.168.1.10"), QHostAddress("255.255.255.0")},
        {QHostAddress("10.20.0.1"), QHostAddress("255.255.0.0")},
        {QHostAddress("fd00::1"), QHostAddress("ffff:ffff:ffff:ffff::")},
        {QHostAddress("172.16.0.1"), QHostAddress("0.0.0.0")}, // a mask without bits opens nothing
    };
    const struct {
        const char* Peer;
        bool Lan;
    } cases[] = {
        {"192.168.1.77", true}, {"192.168.2.77", false}, {"::ffff:192.168.1.5", true},
        {"10.20.200.3", true},  {"10.21.0.1", false},    {"fd00::abcd", true},
        {"fd01::1", false},     {"8.8.8.8", false},      {"172.16.0.2", false},
    };
    for (const auto& c : cases) {
        const QHostAddress peer(QString::fromLatin1(c.Peer));
        EXPECT_EQ(RemotePeerAllowed(TRemoteMode::Lan, peer, own), c.Lan) << c.Peer;
        EXPECT_TRUE(RemotePeerAllowed(TRemoteMode::Internet, peer, own)) << c.Peer;
        EXPECT_FALSE(RemotePeerAllowed(TRemoteMode::Off, peer, own)) << c.Peer;
    }
    EXPECT_FALSE(RemotePeerAllowed(TRemoteMode::Internet, QHostAddress(), own));
}

TEST(RemoteExtCmdTest, OnlyListedProgramsRunAndOnlyWhenEnabled) {
    TExternalCommandPolicy policy;
    policy.Programs = {QStringLiteral("/opt/tools/flash tool"), QStringLiteral("/usr/bin/report")};
    EXPECT_FALSE(CheckExternalCommand(QStringLiteral("/usr/bin/report"), policy).Allowed);
    EXPECT_EQ(CheckExternalCommand(QStringLiteral("/usr/bin/report"), policy).Refusal,
              QStringLiteral("Error-No 5"));
    policy.Enabled = true;
    const struct {
        const char* Line;
        bool Allowed;
        QStringList Parts; // program, then arguments
    } cases[] = {
        {"/usr/bin/report", true, {"/usr/bin/report"}},
        {"/usr/bin/report -a \"b c\" ;rm", true, {"/usr/bin/report", "-a", "b c", ";rm"}},
        {"/opt/tools/flash tool", true, {"/opt/tools/flash tool"}},
        {"\"/opt/tools/flash tool\" x", true, {"/opt/tools/flash tool", "x"}},
        {"/opt/tools/flash", false, {}},
        {"report", false, {}},
        {"/bin/sh -c /usr/bin/report", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        const TExternalCommandCheck check =
            CheckExternalCommand(QString::fromLatin1(c.Line), policy);
        EXPECT_EQ(check.Allowed, c.Allowed) << c.Line;
        if (c.Allowed) {
            EXPECT_EQ(QStringList{check.Program} + check.Arguments, c.Parts) << c.Line;
        }
    }
}

// ---- The session ------------------------------------------------------------------------------

TEST_F(RemoteSessionTest, NothingHappensBeforeTheHandshake) {
    Session();
    EXPECT_TRUE(Feed(Command("SendStatus")).Send.isEmpty());
    EXPECT_TRUE(Feed(Command("GoOnline")).Send.isEmpty());
    EXPECT_TRUE(actions.Calls.empty());
    EXPECT_TRUE(actions.Errors.empty());
    const TRemoteOutput ok = Feed(Command(kHandshake.toLatin1()));
    EXPECT_EQ(ok.Send, QByteArray("CONNECTION ok !")); // unframed
    EXPECT_FALSE(ok.Close);
    EXPECT_EQ(actions.StatusTexts,
              std::vector<QString>{QStringLiteral("Remote-connection established !")});
    EXPECT_EQ(Texts(Send("SendStatus")).size(), 22u);
}

TEST_F(RemoteSessionTest, ThreeWrongHandshakesClose) {
    Session();
    EXPECT_FALSE(Feed(Command("wrong")).Close);
    EXPECT_FALSE(Feed(QByteArray::fromHex("0102EE")).Close); // no frame at all
    const TRemoteOutput third = Feed(Command(kHandshake.toLatin1().chopped(1)));
    EXPECT_TRUE(third.Close);
    EXPECT_TRUE(third.Send.isEmpty());
    // Closed: even the right text is not taken any more.
    EXPECT_TRUE(Feed(Command(kHandshake.toLatin1())).Send.isEmpty());
    for (const auto& text : actions.StatusTexts)
        EXPECT_FALSE(text.contains(kHandshake));
}

TEST_F(RemoteSessionTest, AWrongHandshakeHoldsTheBytesBehindItUntilTheNextFeed) {
    TRemoteSession& s = Session();
    // Each wrong handshake stops the handling, so that the server can pause before it reads on;
    // the third closes and the rest is dropped.
    const TRemoteOutput first = Feed(Command("a") + Command("b") + Command("c") +
                                     Command(kHandshake.toLatin1()) + Command("SendStatus"));
    EXPECT_TRUE(first.WrongHandshake);
    EXPECT_FALSE(first.Close);
    EXPECT_TRUE(s.HasHeldBytes());
    EXPECT_TRUE(Feed({}).WrongHandshake);
    const TRemoteOutput third = Feed({});
    EXPECT_TRUE(third.WrongHandshake);
    EXPECT_TRUE(third.Close);
    EXPECT_TRUE(third.Send.isEmpty());
    EXPECT_FALSE(s.HasHeldBytes());
    EXPECT_FALSE(s.HandshakeDone());

    // One wrong try and the right one behind it: the right one waits for the next feed.
    Session();
    const TRemoteOutput wrong = Feed(Command("wrong") + Command(kHandshake.toLatin1()));
    EXPECT_TRUE(wrong.WrongHandshake);
    EXPECT_TRUE(wrong.Send.isEmpty());
    const TRemoteOutput right = Feed({});
    EXPECT_FALSE(right.WrongHandshake);
    EXPECT_EQ(right.Send, QByteArray(kRemoteConnectionOk));
}

TEST_F(RemoteSessionTest, OutputStopsAtTheRoomAndTheRestWaits) {
    TRemoteSession& s = Connected();
    QByteArray commands;
    for (int i = 0; i < 10; ++i)
        commands += Command("SendFWStatus");
    const qsizetype reply = Send("SendFWStatus").size();
    // Room for a little more than two replies: the third is handled, then the handling stops.
    const TRemoteOutput some = Feed(commands, 2 * reply + 1);
    EXPECT_EQ(some.Send.size(), 3 * reply);
    EXPECT_TRUE(s.HasHeldBytes());
    // The rest comes in order with the next feeds, nothing lost.
    QByteArray rest;
    while (s.HasHeldBytes())
        rest += Feed({}, reply).Send;
    EXPECT_EQ(rest.size(), 7 * reply);
    EXPECT_EQ(Texts(some.Send + rest).size(), 20u);
}

TEST_F(RemoteSessionTest, ShortHandshakeSettingLetsNobodyIn) {
    TRemoteSettings settings;
    settings.Handshake = QStringLiteral("short-secret"); // 12 characters
    TRemoteSession& s = Session(settings);
    EXPECT_TRUE(Feed(Command("short-secret")).Send.isEmpty());
    EXPECT_TRUE(Feed(Command("")).Send.isEmpty());
    EXPECT_FALSE(s.HandshakeDone());
}

TEST_F(RemoteSessionTest, EveryCompleteFrameOfAChunkIsHandledInOrder) {
    Connected();
    actions.StatusData = FilledStatus();
    const QByteArray out =
        Feed(Command("SendFWStatus") + Command("SendStatus") + Command("GoOnline")).Send;
    const std::vector<Frame> frames = Frames(out);
    ASSERT_EQ(frames.size(), 2u + 22u + 22u);
    EXPECT_EQ(frames[0], (Frame{155, "Write FW-Block - Nr : 0"}));
    EXPECT_EQ(frames[2].Text, "Online");
}

TEST_F(RemoteSessionTest, BytesArrivingDuringAnActionWaitTheirTurn) {
    Connected();
    actions.Online = false;
    QByteArray inner;
    actions.DuringClick = [&] { inner = Feed(Command("SendFWStatus")).Send; };
    const std::vector<Frame> frames =
        Frames(Feed(Command("GoOnline") + Command("SendParams")).Send);
    EXPECT_TRUE(inner.isEmpty());
    ASSERT_EQ(frames.size(), 22u + 1u + 2u);
    EXPECT_EQ(frames[0].Text, "Online");
    EXPECT_EQ(frames[22].Text, "EndText"); // the parameter list, empty here
    EXPECT_EQ(frames[23].Text, "Write FW-Block - Nr : 0");
}

TEST_F(RemoteSessionTest, DisconnectDuringAnActionEndsTheCall) {
    TRemoteSession& s = Connected();
    actions.Online = false;
    actions.DuringClick = [&] { s.Disconnect(); };
    // What follows belonged to the client that left; it must not count against the next one.
    EXPECT_TRUE(
        Feed(Command("GoOnline") + Command("x") + Command("y") + Command("z")).Send.isEmpty());
    EXPECT_FALSE(s.HandshakeDone());
    EXPECT_EQ(actions.Calls, std::vector<QString>{"Online"});
    EXPECT_EQ(Feed(Command(kHandshake.toLatin1())).Send, QByteArray("CONNECTION ok !"));
}

TEST_F(RemoteSessionTest, FramesSplitAcrossChunksAreJoined) {
    Session();
    const QByteArray bytes = Command(kHandshake.toLatin1()) + Command("SendMemStatus");
    QByteArray out;
    for (const char byte : bytes)
        out += Feed(QByteArrayView(&byte, 1)).Send;
    EXPECT_TRUE(out.startsWith("CONNECTION ok !"));
    EXPECT_EQ(Frames(out.mid(15)),
              (std::vector<Frame>{{158, "Write FW-Block - Nr : 0"}, {238, "EndText"}}));
}

TEST_F(RemoteSessionTest, OverlongCommandIsDroppedAndTheNextOneWorks) {
    Connected();
    const QByteArray flood(kRemoteReceiveMax / 2 + 1, 'x');
    EXPECT_TRUE(Feed(flood).Send.isEmpty());
    EXPECT_TRUE(actions.Errors.empty());
    EXPECT_TRUE(Feed(flood).Send.isEmpty()); // over the bound now
    EXPECT_EQ(actions.Errors, std::vector<QString>{QStringLiteral("BufferSize too small !!")});
    EXPECT_TRUE(Feed(flood + Command("SendStatus").right(4)).Send.isEmpty()); // its end
    EXPECT_EQ(Texts(Send("SendFWStatus")).size(), 2u);
    EXPECT_EQ(actions.Errors.size(), 1u);
}

TEST_F(RemoteSessionTest, GoOfflineSetsFlagsDelaysAndGoesOffline) {
    Connected();
    const QByteArray out = Send("GoOffline:500,800-GrafEna HexEna");
    EXPECT_EQ(actions.Calls, (std::vector<QString>{"Flags 5", "Delays 500 800", "Online"}));
    EXPECT_EQ(Texts(out).front(), "Offline");
    actions.Calls.clear();
    EXPECT_EQ(Texts(Send("GoOnline")).front(), "Online");
    EXPECT_EQ(Texts(Send("GoOnline")).front(), "Online"); // already online: no second click
    EXPECT_EQ(actions.Calls, std::vector<QString>{"Online"});
    actions.Calls.clear();
    EXPECT_TRUE(Send("GoOffline:500-").isEmpty()); // unreadable: nothing changes
    EXPECT_TRUE(actions.Calls.empty());
}

TEST_F(RemoteSessionTest, PrmChangeNeedsCyclicOnlineStateAndA16BitNumber) {
    Connected();
    EXPECT_EQ(Texts(Send("PrmChange:0x0101,5")).size(), 22u);
    EXPECT_EQ(actions.Calls, (std::vector<QString>{"Set 257 5", "WriteAll"}));
    actions.Calls.clear();
    // A change whose number or value cannot be taken writes nothing, but is answered with the
    // status like any other refused change.
    for (const char* refused : {"PrmChange:0x10101,5", "PrmChange:65536,5", "PrmChange:-1,5",
                                "PrmChange:12", "PrmChange:12,x"}) {
        EXPECT_EQ(Texts(Send(refused)).size(), 22u) << refused;
        EXPECT_TRUE(actions.Calls.empty()) << refused;
    }
    actions.SetResult = false;
    Send("PrmChange:3,1");
    EXPECT_EQ(actions.Calls, std::vector<QString>{"Set 3 1"});
    actions.Calls.clear();
    for (auto [online, state] : {std::pair{false, 6}, std::pair{true, 3}}) {
        actions.Online = online;
        actions.State = state;
        EXPECT_EQ(Texts(Send("PrmChange:3,1")).size(), 22u);
        EXPECT_TRUE(actions.Calls.empty());
    }
}

TEST_F(RemoteSessionTest, StartExtCmdRunsOnlyAllowedPrograms) {
    TRemoteSettings settings;
    settings.ExternalCommands.Programs = {QStringLiteral("/usr/bin/report")};
    Connected(settings);
    EXPECT_EQ(Texts(Send("StartExtCmd:/usr/bin/report")).front(), "StartExtCmdReady,Error-No 5");
    EXPECT_TRUE(actions.Calls.empty());
    EXPECT_EQ(actions.StatusTexts.back(), QStringLiteral("/usr/bin/report"));

    settings.ExternalCommands.Enabled = true;
    Connected(settings);
    EXPECT_EQ(Texts(Send("StartExtCmd:/usr/bin/report -x")).front(), "StartExtCmdReady,No Error");
    EXPECT_EQ(actions.Calls, std::vector<QString>{"Start /usr/bin/report|-x"});
    EXPECT_EQ(Texts(Send("StartExtCmd:/usr/bin/other")).front(), "StartExtCmdReady,Error-No 5");
    EXPECT_EQ(actions.Calls.size(), 1u);
}

TEST_F(RemoteSessionTest, ParameterListReply) {
    Connected();
    actions.Rows = {{1, QStringLiteral("A"), 1, QStringLiteral("2 (BYTE)"), 0, 9,
                     QStringLiteral("rw"), 0, QStringLiteral("4")},
                    {2, QStringLiteral("B"), 4, QStringLiteral("7 (LONG),H"), -1, 1,
                     QStringLiteral("ro"), 0, QStringLiteral("-1")}};
    const std::vector<Frame> frames = Frames(Send("SendParams"));
    ASSERT_EQ(frames.size(), 19u);
    const std::vector<int> tags = {144, 145, 149, 146, 147, 148, 151, 152, 150};
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(frames[9 + i].Tag, tags[i]);
    EXPECT_EQ(frames[12].Text, "7 (LONG),H");
    EXPECT_EQ(frames[17].Text, "-1");
}

class RemoteStreamTest : public RemoteSessionTest, public ::testing::WithParamInterface<int> {};

// The image and the command behind it arrive in chunks of every size, also larger than the
// receive buffer.
TEST_P(RemoteStreamTest, UploadConsumesTheAnnouncedBytesWhateverTheChunkSize) {
    TRemoteSettings settings;
    settings.Limits.MaxLength = 150000;
    TRemoteSession& s = Connected(settings);
    QByteArray image(120000, '\0');
    std::uint32_t sum = 0;
    for (int i = 0; i < image.size(); ++i) {
        image[i] = static_cast<char>(i * 7);
        sum += static_cast<std::uint8_t>(image[i]);
    }
    const QByteArray header =
        QStringLiteral("SendStream:File=../fw.bin,StartAdr=0x1000,Length=%1,CheckSum=0x%2")
            .arg(image.size())
            .arg(sum & 0xFFFF, 0, 16)
            .toLatin1();
    const QByteArray bytes = Command(header) + image + Command("SendFWStatus");
    QByteArray out;
    const int chunk = GetParam() > 0 ? GetParam() : static_cast<int>(bytes.size());
    for (qsizetype p = 0; p < bytes.size(); p += chunk)
        out += Feed(QByteArrayView(bytes).sliced(p, std::min<qsizetype>(chunk, bytes.size() - p)))
                   .Send;
    EXPECT_EQ(Texts(out),
              (std::vector<QByteArray>{"StreamHeader", "EndText", "StreamReady", "EndText",
                                       "Write FW-Block - Nr : 0", "EndText"}));
    EXPECT_EQ(actions.Header.FileName, QStringLiteral("fw.bin"));
    EXPECT_EQ(actions.Header.StartAddress, 0x1000);
    EXPECT_EQ(actions.Image, image);
    EXPECT_EQ(actions.Calls, (std::vector<QString>{"Release", "Upload", "Image", "Window"}));
    EXPECT_FALSE(s.StreamMode());
    EXPECT_TRUE(actions.StatusTexts.front().startsWith(QStringLiteral("reading firmware ...")));
}

INSTANTIATE_TEST_SUITE_P(Chunks, RemoteStreamTest, ::testing::Values(1, 3, 1999, 65536, 0));

TEST_F(RemoteSessionTest, UploadWithAWrongChecksumDropsTheImage) {
    for (const char* checkSum : {"0x0102", "0x10101"}) { // wrong; right low bits above 0xFFFF
        Connected();
        actions.Calls.clear();
        const QByteArray out =
            Feed(Command(QByteArray("SendStream:File=a.bin,StartAdr=0,Length=2,CheckSum=") +
                         checkSum) +
                 QByteArray::fromHex("8081"))
                .Send;
        EXPECT_EQ(Texts(out), (std::vector<QByteArray>{"StreamHeader", "EndText"})) << checkSum;
        EXPECT_EQ(actions.Calls, (std::vector<QString>{"Release", "Upload", "Release"}));
        EXPECT_EQ(actions.StatusTexts.back(), QStringLiteral("File could not be stored !!"));
    }
}

// Offline the upload is answered as the protocol has it: the header, and nothing once the image
// has come. The refusal is the program's message 18, which nobody at the PC has to answer; the
// client learns "Offline" from the status it asks for next.
TEST_F(RemoteSessionTest, AnUploadCompletedOfflineSendsNothingAfterTheHeader) {
    Connected();
    actions.Online = false;
    const QByteArray out = Feed(Command("SendStream:File=a.bin,StartAdr=0,Length=1,CheckSum=5") +
                                QByteArray(1, 5) + Command("SendStatus"))
                               .Send;
    const std::vector<QByteArray> texts = Texts(out);
    ASSERT_EQ(texts.size(), 2u + 22u);
    EXPECT_EQ(texts[0], "StreamHeader");
    EXPECT_EQ(texts[1], "EndText");
    EXPECT_EQ(texts[2], "Offline") << "the status asked next is the next reply";
    EXPECT_EQ(actions.Calls, (std::vector<QString>{"Release", "Upload", "Image"}));
    EXPECT_EQ(actions.Shown,
              std::vector<QString>{QStringLiteral("Please start communication first !")});
    EXPECT_TRUE(actions.Errors.empty());
}

TEST_F(RemoteSessionTest, HandshakeIsComparedAsItsWindows1252Bytes) {
    TRemoteSettings settings;
    settings.Handshake = QStringLiteral("Schlüssel-für-den-Fernzugriff");
    Session(settings);
    EXPECT_TRUE(Feed(Command(settings.Handshake.toUtf8())).Send.isEmpty());
    EXPECT_EQ(Feed(Command(settings.Handshake.toLatin1())).Send, QByteArray("CONNECTION ok !"));
}

TEST_F(RemoteSessionTest, DisconnectDropsHalfAFrame) {
    TRemoteSession& s = Connected();
    Feed(Command("SendStatus").left(5));
    s.Disconnect();
    EXPECT_EQ(Feed(Command(kHandshake.toLatin1())).Send, QByteArray("CONNECTION ok !"));
}

TEST_F(RemoteSessionTest, DisconnectEndsAnUploadAndFreesItsBytes) {
    TRemoteSession& s = Connected();
    Feed(Command("SendStream:File=a.bin,StartAdr=0,Length=100,CheckSum=0") + QByteArray(40, 1));
    EXPECT_TRUE(s.StreamMode());
    EXPECT_EQ(s.StreamCount(), 40);
    s.Disconnect();
    EXPECT_FALSE(s.StreamMode());
    EXPECT_FALSE(s.HandshakeDone());
    EXPECT_EQ(s.StreamCount(), 0);
    EXPECT_EQ(actions.Calls.back(), QStringLiteral("Release"));
    EXPECT_EQ(actions.StatusTexts.back(), QStringLiteral("Remote-disconnected !"));
    // The next client's handshake is a command again, not image bytes.
    EXPECT_EQ(Feed(Command(kHandshake.toLatin1())).Send, QByteArray("CONNECTION ok !"));
    EXPECT_EQ(Texts(Send("SendFWStatus")).size(), 2u);
}

TEST_F(RemoteSessionTest, RefusedUploadsAndMemoryRequestsChangeNothing) {
    TRemoteSettings settings;
    settings.Limits.MaxLength = 1000;
    TRemoteSession& s = Connected(settings);
    for (const char* bad :
         {"SendStream:File=a,StartAdr=0,Length=-5,CheckSum=0",
          "SendStream:File=a,StartAdr=0,Length=1001,CheckSum=0",
          "SendStream:File=/,StartAdr=0,Length=5,CheckSum=0", "SendMemory:StartAdr=0,Length=-1",
          "SendMemory:StartAdr=0,Length=1001"}) {
        EXPECT_TRUE(Send(bad).isEmpty()) << bad;
        EXPECT_FALSE(s.StreamMode()) << bad;
    }
    EXPECT_TRUE(actions.Calls.empty());
    actions.Running = true; // a transfer is under way
    EXPECT_TRUE(Send("SendStream:File=a,StartAdr=0,Length=5,CheckSum=0").isEmpty());
    EXPECT_TRUE(Send("SendMemory:StartAdr=0,Length=5").isEmpty());
    Send("StartFirmware");
    Send("StartMemory");
    EXPECT_TRUE(actions.Calls.empty());
    EXPECT_FALSE(s.StreamMode());
    actions.Running = false;
    Send("StartFirmware");
    Send("StartMemory");
    EXPECT_EQ(actions.Calls, (std::vector<QString>{"WriteFW", "ReadFW"}));
}

TEST_F(RemoteSessionTest, MemoryReadRoundTrip) {
    Connected();
    EXPECT_EQ(Texts(Send("SendMemory:StartAdr=0x1000,Length=4500")),
              (std::vector<QByteArray>{"MemoryHeader", "EndText"}));
    EXPECT_EQ(actions.Calls, (std::vector<QString>{"Release", "Memory 4096 4500", "Window"}));
    actions.State = 15;
    actions.Progress = 9;
    EXPECT_EQ(Texts(Send("SendMemStatus")).front(), "Read FW-Block - Nr : 9");
    actions.ReadBytes = QByteArray(4600, 'r');
    actions.ReadLen = 4500;
    std::vector<qsizetype> sizes;
    for (int i = 0; i < 4; ++i)
        sizes.push_back(Send("TransferMemory").size());
    EXPECT_EQ(sizes, (std::vector<qsizetype>{2000, 2000, 500, 0}));
    Send("SendMemStatus"); // starts again from byte 0
    EXPECT_EQ(Send("TransferMemory").size(), 2000);

    // Offline: the request that parses gets its header all the same; the refusal is message 18,
    // which nobody at the PC has to answer, and the window does not open.
    actions.Online = false;
    actions.Calls.clear();
    EXPECT_EQ(Texts(Send("SendMemory:StartAdr=0,Length=16")),
              (std::vector<QByteArray>{"MemoryHeader", "EndText"}));
    EXPECT_EQ(actions.Calls, (std::vector<QString>{"Release", "Memory 0 16"}));
    EXPECT_EQ(actions.Shown,
              std::vector<QString>{QStringLiteral("Please start communication first !")});
    EXPECT_TRUE(actions.Errors.empty());
}

TEST_F(RemoteSessionTest, GraphicsTransferWalksEveryGraphAndStopsAfterTheLast) {
    Connected();
    actions.Graphics.Names[0] = QStringLiteral("P");
    actions.Graphics.SampleCount = 2500;
    for (auto& graph : actions.Samples)
        graph.assign(2500, 3);
    EXPECT_EQ(Texts(Send("StartGrafics")).front(),
              "GraficsHeader,GR01=P,GR02=not active,GR03=not active,GR04=not active,"
              "GR05=not active,GraficsCount =2500");
    std::vector<qsizetype> sizes;
    for (int i = 0; i < 12; ++i)
        sizes.push_back(Send("TransferGrafics").size());
    EXPECT_EQ(sizes, (std::vector<qsizetype>{8000, 2000, 8000, 2000, 8000, 2000, 8000, 2000, 8000,
                                             2000, 0, 0}));
    Send("StartGrafics"); // starts over at graph 1
    EXPECT_EQ(Send("TransferGrafics").size(), 8000);
}

} // namespace
