// The factory settings command (Device > "Default-Values restore") in the real window, with the
// real device-link library and the simulated device held in the test: every writable row shows its
// type-file default as it shows a value read from the device (display format, scaling, select
// text), the send that follows passes the value check, and the device then holds exactly the
// defaults, on rows of every type and display format, cyclic read-write rows with a list among
// them. A default its type cannot hold is refused with a message naming the row, and nothing is
// written. Under faults of the device during the write, no value lands on another parameter.
#include "tests/common/HeldDeviceWindow.h"

#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/model/PrmList.h"
#include "app/model/ValueArea.h"
#include "app/online/OnlineState.h"
#include "app/program/Main.h"
#include "platform/Dialogs.h"
#include "tests/devsim/Simulator.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

using qntlsim::Bytes;

Bytes FloatBytes(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return Le(bits, 4);
}

Bytes TextBytes(const char* text) {
    Bytes bytes(text, text + std::strlen(text));
    bytes.push_back(0);
    return bytes;
}

// A writable row: what the device holds before, what the row shows after the command, and what
// the device holds after the write (the type file's default).
struct DefaultRow {
    std::uint16_t Number;
    Bytes Before;
    QString Shown;
    Bytes Default;
    QString ShownWhenRead{}; // after the read-back, when not `Shown`
};

// The rows of SingleTurn.ZQ: decimal, hexadecimal, IP address, scaled FLOAT, select lists, signed
// values, a STRING, a 64-bit value, a cyclic read-write row and a hidden row.
const DefaultRow kSingleTurnRows[] = {
    {0x0100, TextBytes("Hall 4 west"), QStringLiteral("QSE58-ST"), TextBytes("QSE58-ST")},
    {0x0105, Le(0x0A000001, 4), QStringLiteral("192.168.000.100"), Le(0xC0A80064, 4)},
    {0x0107, Le(3, 1), QStringLiteral("19200 Bd"), Le(1, 1)},
    {0x0108, Le(99, 1), QStringLiteral("1"), Le(1, 1)},
    {0x0200, Le(1000, 4), QStringLiteral("4096"), Le(4096, 4)},
    {0x0201, Le(1, 1), QStringLiteral("clockwise"), Le(0, 1)},
    {0x0202, Le(12345, 4), QStringLiteral("0"), Le(0, 4)},
    {0x0203, Le(300, 2), QStringLiteral("-5"), Le(0xFFFB, 2)},
    {0x0204, FloatBytes(7.5F), QStringLiteral("1,25"), FloatBytes(1.25F)},
    {0x0209, Le(0xFE, 1), QStringLiteral("0"), Le(0, 1)},
    {0x0303, Le(0x1234, 4), QStringLiteral("0x00000000"), Le(0, 4)},
    {0x0304, Le(0x00FF00FF, 4), QStringLiteral("0xFFFFFFFF"), Le(0xFFFFFFFF, 4)},
    {0x0308, Le(42, 8), QStringLiteral("123456789012"), Le(123456789012ULL, 8)},
    {0x0309, Le(50, 2), QStringLiteral("7"), Le(7, 2)},
};

// Rows the command leaves: read-only values and the command rows "Save parameters" (send button,
// write-only) and "Output" (invert button).
const std::pair<std::uint16_t, Bytes> kSingleTurnLeft[] = {
    {0x0101, Le(4711, 4)}, {0x0102, Le(0x0210, 2)}, {0x0106, Le(0x00AABBCCDDEEULL, 8)},
    {0x0305, Le(0, 1)},    {0x0306, Le(1, 1)},
};

// A device with a writable row of every type and display format the type files use, and two rows
// that are not written.
const char kAllFormatsTypeFile[] = R"([Encoder]
Name=Default Formats 1

[FileInfo]
Date=02.05.2024

[Group1]
Parameter=28

[PrmTextENG]
1=Formats
1.0=Bits of a byte
1.1=Bits of a word
1.2=Bits of a char
1.3=Bits of a short
1.4=Hex word
1.5=Hex char
1.6=Hex long
1.7=Hex dword
1.8=Hex large
1.9=IP dword
1.10=IP long
1.11=MAC address
1.12=Running time
1.13=Angle
1.14=Huge value
1.15=Plain float
1.16=Float with two decimals
1.17=Float angle
1.18=Signed short,steps
1.19=Number list
1.20=Mode
1.20.0=low
1.20.1=mid
1.20.2=high
1.21=Label
1.22=Large dword
1.23=Position,steps
1.24=Version
1.25=Limited byte
1.26=Holding brake
1.26.0=released
1.26.1=applied
1.27=Brake check
1.27.0=never
1.27.1=at power-up
1.27.2=every hour

[1.0]
PrmNo=0x1000
AccessType=rw
Default=5
Type=BYTE,B

[1.1]
PrmNo=0x1001
AccessType=rw
Default=0x1234
Type=WORD,B

[1.2]
PrmNo=0x1002
AccessType=rw
Default=-3
Type=CHAR,B

[1.3]
PrmNo=0x1003
AccessType=rw
Default=-2
Type=SHORT,B

[1.4]
PrmNo=0x1004
AccessType=rw
Default=4660
Type=WORD,H

[1.5]
PrmNo=0x1005
AccessType=rw
Default=-1
Type=CHAR,H

[1.6]
PrmNo=0x1006
AccessType=rw
Default=-2
Type=LONG,H

[1.7]
PrmNo=0x1007
AccessType=rw
Default=0x80000001
Type=DWORD,H

[1.8]
PrmNo=0x1008
AccessType=rw
Default=0x123456789A
Type=LARGE,H

[1.9]
PrmNo=0x1009
AccessType=rw
Default=0x0A000001
Type=DWORD,I

[1.10]
PrmNo=0x100A
AccessType=rw
Default=0x7F000001
Type=LONG,I

[1.11]
PrmNo=0x100B
AccessType=rw
Default=0x0012AB34CD56
Type=LARGE,M

[1.12]
PrmNo=0x100C
AccessType=rw
Default=3723
Type=DWORD,T

[1.13]
PrmNo=0x100D
AccessType=rw
Default=43384
Type=LONG,G

[1.14]
PrmNo=0x100E
AccessType=rw
Default=-9000000000
Type=HUGE

[1.15]
PrmNo=0x100F
AccessType=rw
Default=0,1
Type=FLOAT

[1.16]
PrmNo=0x1010
AccessType=rw
Default=1,2599
Type=FLOAT,2

[1.17]
PrmNo=0x1011
AccessType=rw
Default=1,25
Type=FLOAT,G

[1.18]
PrmNo=0x1012
AccessType=rw
Min=-1000
Max=1000
Default=-500
Type=SHORT

[1.19]
PrmNo=0x1013
AccessType=rw
Min=-3
Max=3
Default=-1
Select=1
Type=CHAR

[1.20]
PrmNo=0x1014
AccessType=rw
Default=20
Select=3
Type=WORD

[1.20.0]
Value=10

[1.20.1]
Value=20

[1.20.2]
Value=30

[1.21]
PrmNo=0x1015
AccessType=rw
Default=Line 7
Type=STRING
Length=16

[1.22]
PrmNo=0x1016
AccessType=rw
Default=4000000000
Type=DWORD

[1.23]
PrmNo=0x1017
AccessType=cr,100
Default=0
Type=LONG

[1.24]
PrmNo=0x1018
AccessType=ro
Default=9
Type=WORD

[1.25]
PrmNo=0x1019
AccessType=rw
Min=10
Max=20
Default=15
Type=BYTE

[1.26]
PrmNo=0x101A
AccessType=cx,500
Min=0
Max=1
Default=0
Select=2
Type=BYTE

[1.26.0]
Value=0

[1.26.1]
Value=1

[1.27]
PrmNo=0x101B
AccessType=cx,500
Min=0
Max=9
Default=5
Select=3
Type=WORD

[1.27.0]
Value=0

[1.27.1]
Value=5

[1.27.2]
Value=9

[SetDefaultValues]
Enabled=1
)";

const DefaultRow kAllFormatsRows[] = {
    {0x1000, Le(0xF0, 1), QStringLiteral("00000101"), Le(5, 1)},
    {0x1001, Le(0x00FF, 2), QStringLiteral("0001001000110100"), Le(0x1234, 2)},
    {0x1002, Le(7, 1), QStringLiteral("1111111111111101"), Le(0xFD, 1)},
    {0x1003, Le(7, 2), QStringLiteral("1111111111111110"), Le(0xFFFE, 2)},
    {0x1004, Le(1, 2), QStringLiteral("0x1234"), Le(0x1234, 2)},
    {0x1005, Le(1, 1), QStringLiteral("0xFFFFFFFF"), Le(0xFF, 1)},
    {0x1006, Le(1, 4), QStringLiteral("0xFFFFFFFE"), Le(0xFFFFFFFE, 4)},
    {0x1007, Le(1, 4), QStringLiteral("0x80000001"), Le(0x80000001, 4)},
    {0x1008, Le(1, 8), QStringLiteral("0x000000123456789A"), Le(0x123456789AULL, 8)},
    {0x1009, Le(0xC0A80001, 4), QStringLiteral("010.000.000.001"), Le(0x0A000001, 4)},
    {0x100A, Le(0x01020304, 4), QStringLiteral("127.000.000.001"), Le(0x7F000001, 4)},
    {0x100B, Le(0x010203040506ULL, 8), QStringLiteral("00:12:AB:34:CD:56"),
     Le(0x0012AB34CD56ULL, 8)},
    {0x100C, Le(59, 4), QStringLiteral("1:02:03"), Le(3723, 4)},
    {0x100D, Le(187, 4), QString::fromUtf8("12°03'04''"), Le(43384, 4)},
    {0x100E, Le(1, 8), QStringLiteral("-9000000000"),
     Le(static_cast<std::uint64_t>(std::int64_t{-9000000000}), 8)},
    {0x100F, FloatBytes(3.0F), QStringLiteral("0,100000001490116"), FloatBytes(0.1F)},
    // Two decimals would show 1,25 and send 1.25: the row shows every digit of its default.
    {0x1010, FloatBytes(3.0F), QStringLiteral("1,25989997386932"), FloatBytes(1.2599F),
     QStringLiteral("1,25")},
    {0x1011, FloatBytes(3.0F), QString::fromUtf8("1°15'"), FloatBytes(1.25F)},
    {0x1012, Le(1, 2), QStringLiteral("-500"), Le(static_cast<std::uint16_t>(-500), 2)},
    {0x1013, Le(2, 1), QStringLiteral("-1"), Le(0xFF, 1)},
    {0x1014, Le(30, 2), QStringLiteral("mid"), Le(20, 2)},
    {0x1015, TextBytes("Line 1"), QStringLiteral("Line 7"), TextBytes("Line 7")},
    {0x1016, Le(1, 4), QStringLiteral("4000000000"), Le(4000000000U, 4)},
    {0x1019, Le(11, 1), QStringLiteral("15"), Le(15, 1)},
    // Cyclic read-write rows with a list: the entry holding the default, its value sent.
    {0x101A, Le(1, 1), QStringLiteral("released"), Le(0, 1)},
    {0x101B, Le(9, 2), QStringLiteral("at power-up"), Le(5, 2)},
};

const std::pair<std::uint16_t, Bytes> kAllFormatsLeft[] = {
    {0x1017, Le(777, 4)},
    {0x1018, Le(3, 2)},
};

class FactoryDefaultsLinkTest : public HeldDeviceWindowTest {
protected:
    // The simulated device of `typeFile` (a path) in the test, over TCP, with the values `rows`
    // and `left` hold before; the type file in the program's device folder as `fileName`.
    template <class Rows, class Left>
    void StartDevice(const QString& typeFile, const QString& fileName, const Rows& rows,
                     const Left& left) {
        StartHeldDevice(typeFile, fileName);
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const DefaultRow& row : rows)
            ASSERT_TRUE(Device->device().setValue(row.Number, row.Before)) << row.Number;
        for (const auto& [number, value] : left)
            ASSERT_TRUE(Device->device().setValue(number, value)) << number;
    }

    void StartSingleTurn() {
        StartDevice(QStringLiteral(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ"),
                    QStringLiteral("SingleTurn.ZQ"), kSingleTurnRows, kSingleTurnLeft);
    }

    // `text` as the type file `name` in the test's folder; its path.
    QString WriteTypeFile(const QString& name, const QByteArray& text) {
        const QString path = Dir.File(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    void StartAllFormats() {
        StartDevice(WriteTypeFile(QStringLiteral("AllFormats.ZQ"), kAllFormatsTypeFile),
                    QStringLiteral("AllFormats.ZQ"), kAllFormatsRows, kAllFormatsLeft);
    }

    // The window online with the device's values read (taken without a question, as after
    // loading a type file). The changed-parameters dialog has no cause to open: should it, it is
    // counted and answered by taking the device's values.
    void OpenOnline() {
        OpenWindow();
        AnswerModal(QStringLiteral("ParaChangeForm"), [this](QWidget* modal) {
            ++ChangeDialogs;
            modal->findChild<QPushButton*>(QStringLiteral("DoParaChange"))->click();
        });
        GoOnlineAndReadAll();
    }

    // The user chooses Device > "Default-Values restore" and answers Yes.
    void RestoreDefaults() {
        ASSERT_NE(Window->Werkseinstellung1, nullptr);
        ASSERT_TRUE(Window->Werkseinstellung1->isEnabled()) << "offered while online";
        Dialogs.History.clear();
        Dialogs.AnswerMessage(Yes);
        Window->Werkseinstellung1->trigger();
    }

    // The write requested by the command has run, with its read-back.
    bool WriteDone() const {
        return !Window->WriteAllRequest && !Window->ReadAllRequest &&
               Window->OnlineMachine().LinkStatus == LinkState::Cyclic;
    }

    // Every row shows its default at once, marked for the send, and the send passed the check.
    template <class Rows> void ExpectDefaultsShownAndSent(const Rows& rows) {
        EXPECT_EQ(Messages(), LanguageText(204).toStdString())
            << "the question only: no refusal of the check";
        EXPECT_TRUE(Window->WriteAllRequest) << "the send was requested";
        for (const DefaultRow& expected : rows) {
            TPrmCombo* row = Row(expected.Number);
            ASSERT_NE(row, nullptr) << expected.Number;
            EXPECT_EQ(row->ValueBox->currentText().toStdString(), expected.Shown.toStdString())
                << std::hex << expected.Number;
            EXPECT_TRUE(row->FrameIsRed()) << expected.Number;
        }
    }

    // The device holds each row's default and still holds what it held for the rows left alone;
    // the rows show what the device holds, unmarked.
    template <class Rows, class Left>
    void ExpectDeviceHoldsDefaults(const Rows& rows, const Left& left) {
        for (const DefaultRow& expected : rows) {
            EXPECT_EQ(Hex(DeviceValue(expected.Number)), Hex(expected.Default))
                << std::hex << expected.Number;
            TPrmCombo* row = Row(expected.Number);
            ASSERT_NE(row, nullptr);
            const QString read =
                expected.ShownWhenRead.isEmpty() ? expected.Shown : expected.ShownWhenRead;
            EXPECT_EQ(row->ValueBox->currentText().toStdString(), read.toStdString())
                << "read back: " << std::hex << expected.Number;
            EXPECT_FALSE(row->FrameIsRed()) << std::hex << expected.Number;
        }
        for (const auto& [number, value] : left)
            EXPECT_EQ(Hex(DeviceValue(number)), Hex(value)) << std::hex << number;
    }

    int ChangeDialogs = 0;
};

TEST_F(FactoryDefaultsLinkTest, SingleTurnRowsShowTheirDefaultsAndTheDeviceGetsExactlyThem) {
    StartSingleTurn();
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenOnline());
    ASSERT_EQ(Row(0x0105)->ValueBox->currentText(), QStringLiteral("010.000.000.001"))
        << "the device's values were read";

    ASSERT_NO_FATAL_FAILURE(RestoreDefaults());
    ExpectDefaultsShownAndSent(kSingleTurnRows);
    ASSERT_TRUE(
        RunUntil([&] { return WriteDone() && DeviceValue(0x0204) == FloatBytes(1.25F); }, 30))
        << Messages();
    EXPECT_EQ(Window->UpdateResult, 0);
    ExpectDeviceHoldsDefaults(kSingleTurnRows, kSingleTurnLeft);
    EXPECT_EQ(Window->ParameterState, 5);
    EXPECT_EQ(ChangeDialogs, 0);

    // Saving afterwards is not refused.
    Dialogs.History.clear();
    const QString file = Dir.File("Data/Defaults.prm");
    Dialogs.AnswerFile(file);
    Window->SaveFileButtonClick();
    EXPECT_TRUE(QFileInfo::exists(file)) << Messages();
    EXPECT_EQ(Messages().find(LanguageText(39).toStdString()), std::string::npos) << Messages();
}

TEST_F(FactoryDefaultsLinkTest, RowsOfEveryTypeAndFormatSendExactlyTheirDefaults) {
    StartAllFormats();
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenOnline());
    ASSERT_EQ(Row(0x1000)->ValueBox->currentText(), QStringLiteral("11110000"))
        << "the device's values were read";

    ASSERT_NO_FATAL_FAILURE(RestoreDefaults());
    ExpectDefaultsShownAndSent(kAllFormatsRows);
    ASSERT_TRUE(RunUntil([&] { return WriteDone() && DeviceValue(0x1019) == Le(15, 1); }, 30))
        << Messages();
    EXPECT_EQ(Window->UpdateResult, 0);
    ExpectDeviceHoldsDefaults(kAllFormatsRows, kAllFormatsLeft);
    EXPECT_EQ(ChangeDialogs, 0);
}

// A device whose type file gives a row a default its type cannot hold (`Type` and `Default` of
// the row "Offset"), beside a row whose default is sound and a cyclic value.
QByteArray UnholdableDefaultTypeFile(const char* type, const char* defaultValue) {
    return QByteArray(R"([Encoder]
Name=Default Range 1

[FileInfo]
Date=02.05.2024

[Group1]
Parameter=3

[PrmTextENG]
1=Values
1.0=Limited byte
1.1=Offset
1.2=Position,steps

[1.0]
PrmNo=0x1000
AccessType=rw
Min=10
Max=20
Default=15
Type=BYTE

[1.1]
PrmNo=0x1001
AccessType=rw
Default=)") +
           defaultValue + "\nType=" + type + R"(

[1.2]
PrmNo=0x1002
AccessType=cr,100
Default=0
Type=LONG

[SetDefaultValues]
Enabled=1
)";
}

struct UnholdableDefault {
    const char* Type;
    const char* Default;
    Bytes Held;  // what the device holds for the row
    int Message; // the type's range that follows message 39 and the row's name
    std::int64_t Min;
    std::int64_t Max;
};

// The command is refused with a message naming the row: nothing is set, marked or written, where
// the row showed the default cut to its type (-56 for a CHAR's 200, 25536 for a SHORT's -40000)
// and wrote it.
TEST_F(FactoryDefaultsLinkTest, ADefaultItsTypeCannotHoldIsRefusedAndNothingIsWritten) {
    const UnholdableDefault cases[] = {
        {"CHAR", "200", Le(3, 1), 40, -128, 127},
        {"SHORT", "-40000", Le(1000, 2), 38, -32768, 32767},
        {"BYTE", "-1", Le(7, 1), 38, 0, 255},
    };
    for (const UnholdableDefault& c : cases) {
        SCOPED_TRACE(c.Type);
        CloseWindowAndLibrary(Window);
        Device.reset();
        const QString path =
            WriteTypeFile(QStringLiteral("Range.ZQ"), UnholdableDefaultTypeFile(c.Type, c.Default));
        const DefaultRow before[] = {{0x1000, Le(11, 1), {}, {}}, {0x1001, c.Held, {}, {}}};
        const std::pair<std::uint16_t, Bytes> left[] = {{0x1002, Le(4, 4)}};
        StartDevice(path, QStringLiteral("Range.ZQ"), before, left);
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(OpenOnline());
        const QString shown = Row(0x1001)->ValueBox->currentText();

        ASSERT_NO_FATAL_FAILURE(RestoreDefaults());
        const QString reason = FormatText(LanguageText(c.Message), {c.Min, c.Max});
        EXPECT_EQ(Messages(), (LanguageText(204) + u'|' + LanguageText(39) +
                               QStringLiteral("Offset\n") + reason)
                                  .toStdString());
        EXPECT_FALSE(Window->WriteAllRequest);
        for (const std::uint16_t number : {0x1000, 0x1001}) {
            EXPECT_FALSE(Row(number)->FrameIsRed()) << number;
            EXPECT_EQ(Row(number)->Item->Changed, 0) << number;
        }
        EXPECT_EQ(Row(0x1000)->ValueBox->currentText(), QStringLiteral("11")) << "not set";
        EXPECT_EQ(Row(0x1001)->ValueBox->currentText(), shown) << "not set";

        // The device is read on, and nothing is written to it.
        const auto reads = [&] {
            const std::vector<qntlsim::Request> requests = Device->requests();
            return std::count_if(requests.begin(), requests.end(),
                                 [](const qntlsim::Request& r) { return r.number == 0x1002; });
        };
        const auto readsBefore = reads();
        ASSERT_TRUE(RunUntil([&] { return reads() >= readsBefore + 3; }, 20));
        for (const qntlsim::Request& request : Device->requests())
            EXPECT_FALSE(request.isWrite()) << std::hex << request.number;
        EXPECT_EQ(Hex(DeviceValue(0x1000)), Hex(Le(11, 1)));
        EXPECT_EQ(Hex(DeviceValue(0x1001)), Hex(c.Held));
    }
}

// Faults of the device while the defaults are written. Request counts of a parameter: the first
// read of all values is #1, the write #2.
struct WriteFault {
    const char* Rule;
    std::uint16_t Number; // the parameter the rule names
    bool LinkSurvives;
};

const WriteFault kWriteFaults[] = {
    {"stray:0@0x0105#2", 0x0105, true},  {"strayfirst@0x0204#2", 0x0204, true},
    {"split:30@0x0100#2", 0x0100, true}, {"late:150@0x0203#2", 0x0203, true},
    {"silence@0x0204#2", 0x0204, true},  {"drop@0x0105#2", 0x0105, false},
};

TEST_F(FactoryDefaultsLinkTest, FaultsDuringTheWriteLeaveNoValueOnAnotherParameter) {
    for (const WriteFault& fault : kWriteFaults) {
        SCOPED_TRACE(fault.Rule);
        CloseWindowAndLibrary(Window);
        Device.reset();
        StartSingleTurn();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(OpenOnline());
        qntlsim::FaultPlan plan(1);
        std::string error;
        ASSERT_TRUE(plan.add(fault.Rule, &error)) << error;
        Device->device().setFaults(std::move(plan));

        ASSERT_NO_FATAL_FAILURE(RestoreDefaults());
        ASSERT_TRUE(Window->WriteAllRequest) << Messages();
        ASSERT_TRUE(RunUntil([&] { return WriteDone() || !Window->OnlineActive; }, 40))
            << Messages();

        // The fault hit the write: the parameter's second request.
        std::vector<qntlsim::Request> requests;
        for (const qntlsim::Request& request : Device->requests())
            if (request.number == fault.Number && !request.hasIndex)
                requests.push_back(request);
        ASSERT_GE(requests.size(), 2U);
        EXPECT_TRUE(requests[0].isRead());
        EXPECT_TRUE(requests[1].isWrite());

        // Each parameter holds its own default or what it held before, never another's value.
        for (const DefaultRow& row : kSingleTurnRows) {
            const auto held = DeviceValue(row.Number);
            EXPECT_TRUE(held == row.Default || held == row.Before)
                << std::hex << row.Number << ": " << Hex(held);
        }
        for (const auto& [number, value] : kSingleTurnLeft)
            EXPECT_EQ(Hex(DeviceValue(number)), Hex(value)) << std::hex << number;
        if (fault.LinkSurvives) {
            EXPECT_TRUE(WriteDone()) << Messages();
            ExpectDeviceHoldsDefaults(kSingleTurnRows, kSingleTurnLeft);
            // What the program read back is what the device holds, row by row.
            for (const DefaultRow& row : kSingleTurnRows) {
                const TPrmItem& item = *Row(row.Number)->Item;
                const Bytes read(item.DeviceValue.begin(),
                                 item.DeviceValue.begin() + row.Default.size());
                EXPECT_EQ(Hex(read), Hex(row.Default)) << std::hex << row.Number;
            }
        } else {
            EXPECT_TRUE(RunUntil([&] { return !Window->OnlineActive; }, 20)) << Messages();
            EXPECT_NE(Messages().find(LanguageText(17).toStdString()), std::string::npos)
                << Messages();
        }
    }
}

} // namespace
