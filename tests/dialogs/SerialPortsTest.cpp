// The serial-port survey over a fixture sysfs tree and real pseudo-terminals, and the quiet test
// open of a port.
#include "app/dialogs/SerialPorts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

const QString kFixtureSys = QStringLiteral(QNTL_FIXTURE_DIR "/sysfs");

// A pseudo-terminal pair held open by the test, as the simulator holds its pair.
class PseudoTerminal {
public:
    PseudoTerminal() {
        Master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128] = {};
        if (Master < 0 || ::grantpt(Master) != 0 || ::unlockpt(Master) != 0 ||
            ::ptsname_r(Master, name, sizeof name) != 0)
            return;
        Path = QString::fromLocal8Bit(name);
        Slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    }
    ~PseudoTerminal() {
        if (Slave >= 0)
            ::close(Slave);
        if (Master >= 0)
            ::close(Master);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool IsOpen() const { return Slave >= 0; }
    int Master = -1;
    int Slave = -1;
    QString Path;
};

QStringList Names(const QList<TSerialPort>& ports) {
    QStringList names;
    for (const TSerialPort& port : ports)
        names << port.Name;
    return names;
}

TEST(SerialPortsTest, PortTextsAndDigitTexts) {
    struct Case {
        const char* port;
        int32_t number;
        const char* path;
    };
    for (const Case& c : {Case{"COM1", 1, "/dev/ttyS0"}, Case{"com12", 12, "/dev/ttyS11"},
                          Case{"COM", 0, "COM"}, Case{"COM0", 0, "COM0"}, Case{"COM1a", 0, "COM1a"},
                          Case{"COM-1", 0, "COM-1"}, Case{"/dev/ttyUSB0", 0, "/dev/ttyUSB0"}}) {
        EXPECT_EQ(ComPortNumber(c.port), c.number) << c.port;
        EXPECT_EQ(PortDevicePath(c.port), QLatin1String(c.path)) << c.port;
    }
    EXPECT_EQ(PortDevicePath("COM3", "/tmp/dev"), "/tmp/dev/ttyS2");
    EXPECT_TRUE(IsDigitText("0815", false));
    EXPECT_FALSE(IsDigitText("", false));
    EXPECT_FALSE(IsDigitText("12:5", false));
    EXPECT_TRUE(IsDigitText("12:5", true));
    EXPECT_FALSE(IsDigitText("1 2", true));
}

TEST(SerialPortsTest, SurveyListsRealPortsOfSysfsWithTheirDescriptions) {
    QTemporaryDir noPts;
    TSerialPortSurvey survey({kFixtureSys, "/dev", noPts.path()});
    const QList<TSerialPort> ports = survey.EnumSerialPorts();
    // Consoles have no device, ttyS1 has no UART behind it; COM ports come first by number.
    EXPECT_EQ(Names(ports),
              (QStringList{"COM1", "COM4", "/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyUSB1"}));
    ASSERT_EQ(ports.size(), 5);
    EXPECT_EQ(ports[0].Number, 1);
    EXPECT_EQ(ports[1].Number, 4);
    EXPECT_EQ(ports[2].Number, 0);
    EXPECT_EQ(ports[0].FriendlyName, "Serial port (ttyS0)");
    EXPECT_EQ(ports[2].FriendlyName, "Encoder CDC (ttyACM0)");
    EXPECT_EQ(ports[3].FriendlyName, "FT232R USB UART (ttyUSB0)");
    EXPECT_EQ(ports[4].FriendlyName, "ZQ Serial Port (ttyUSB1)") << "the interface's own name";
    for (const TSerialPort& port : ports)
        EXPECT_TRUE(port.Present);

    EXPECT_TRUE(survey.FindUsbAdapter());
    EXPECT_EQ(survey.FindAdapterPort(), "/dev/ttyUSB1");

    survey.Probe = [](const QString& port) { return port == "COM4" || port == "/dev/ttyUSB1"; };
    EXPECT_EQ(survey.AvailablePorts(), (QStringList{"COM4", "/dev/ttyUSB1"}));
}

// Builds a sysfs tree of legacy ports ttyS0..ttyS<count-1>, each with a UART.
void WriteLegacyPorts(const QString& root, int count) {
    for (int i = 0; i < count; ++i) {
        const QString entry = root + QStringLiteral("/class/tty/ttyS%1").arg(i);
        QDir().mkpath(entry + "/device");
        QFile type(entry + "/type");
        ASSERT_TRUE(type.open(QIODevice::WriteOnly));
        type.write("4\n");
    }
}

TEST(SerialPortsTest, SurveyKeepsTheFirstNineteenPortsAndFindsNoAdapterWithoutOne) {
    QTemporaryDir root;
    WriteLegacyPorts(root.path(), 25);
    TSerialPortSurvey survey({root.path(), "/dev", root.path() + "/no-pts"});
    const QList<TSerialPort> ports = survey.EnumSerialPorts();
    ASSERT_EQ(ports.size(), kSerialPortTableSize);
    EXPECT_EQ(ports.first().Name, "COM1");
    EXPECT_EQ(ports.last().Name, "COM19") << "ordered by number, not by name (COM10 after COM9)";
    EXPECT_FALSE(survey.FindUsbAdapter()) << "no USB bus at all";
    EXPECT_TRUE(survey.FindAdapterPort().isEmpty());

    // The module alone, without the port the adapter's interface names, is no adapter.
    const QString module = root.path() + "/bus/usb/devices/1-2";
    QDir().mkpath(module);
    QFile product(module + "/product");
    ASSERT_TRUE(product.open(QIODevice::WriteOnly));
    product.write("ZQ-USB-Modul\n");
    product.close();
    EXPECT_FALSE(survey.FindUsbAdapter());
}

TEST(SerialPortsTest, FreePseudoTerminalsAreListedAndOthersSessionsAreNot) {
    PseudoTerminal free;
    ASSERT_TRUE(free.IsOpen());
    PseudoTerminal controlling;
    ASSERT_TRUE(controlling.IsOpen());
    // A child process makes `controlling` the terminal of its own session, as a shell does.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const QByteArray path = controlling.Path.toLocal8Bit();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setsid();
        const int fd = ::open(path.constData(), O_RDWR);
        const char state = fd >= 0 && ::tcgetsid(fd) == ::getpid() ? '1' : '0';
        (void)!::write(ready[1], &state, 1);
        ::pause();
        ::_exit(0);
    }
    char state = 0;
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);

    TSerialPortSurvey survey({QStringLiteral("/nonexistent"), "/dev", "/dev/pts", "/proc"});
    const QStringList names = Names(survey.EnumSerialPorts());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    EXPECT_TRUE(names.contains(free.Path)) << names.join(' ').toStdString();
    ASSERT_EQ(state, '1') << "the child could not take the terminal";
    EXPECT_FALSE(names.contains(controlling.Path)) << "a terminal that controls a session";
    for (const TSerialPort& port : survey.EnumSerialPorts()) {
        if (port.Name == free.Path) {
            EXPECT_TRUE(port.FriendlyName.startsWith("Pseudo-terminal (pts/"));
        }
    }
}

TEST(SerialPortsTest, PortAvailableOpensOnlyTerminalsAndLeavesTheLinesAlone) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.IsOpen());
    termios settings{};
    ASSERT_EQ(::tcgetattr(pty.Slave, &settings), 0);
    settings.c_cflag |= HUPCL;
    ASSERT_EQ(::tcsetattr(pty.Slave, TCSANOW, &settings), 0);

    EXPECT_TRUE(PortAvailable(pty.Path));
    ASSERT_EQ(::tcgetattr(pty.Slave, &settings), 0);
    EXPECT_FALSE(settings.c_cflag & HUPCL) << "closing the test open must not drop DTR and RTS";
    EXPECT_EQ(::tcgetsid(pty.Slave), -1) << "the test open took the terminal as controlling";

    QTemporaryDir dir;
    QFile file(dir.filePath("ttyS0"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const QString& port :
         {dir.filePath("ttyS0"), dir.filePath("missing"), QStringLiteral("/dev/null"), QString()})
        EXPECT_FALSE(PortAvailable(port)) << port.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing"))) << "a port text creates no file";

    // The pair's far side went away: the port can no longer be opened.
    const QString path = pty.Path;
    ::close(pty.Slave);
    pty.Slave = -1;
    ::close(pty.Master);
    pty.Master = -1;
    EXPECT_FALSE(PortAvailable(path));
}

} // namespace
