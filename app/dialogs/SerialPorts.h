// The serial ports of this machine, as the settings dialog offers them: the ports the kernel lists
// under sysfs (a legacy port /dev/ttyS<n-1> is called "COMn"), plus the free pseudo-terminals, so
// that a simulated device can stand in for a real one. A port is tested by opening it, which must
// neither make it our controlling terminal nor move its modem lines: an adapter that keys its
// transmitter with RTS or DTR would otherwise talk on the bus while the user merely looks.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// At most this many ports are surveyed; further ones are ignored.
inline constexpr int kSerialPortTableSize = 19;

// The description that marks the maker's USB adapter: its USB module and its serial port.
inline constexpr const char* kUsbAdapterModule = "ZQ-USB-Modul";
inline constexpr const char* kUsbAdapterSerialPort = "ZQ Serial Port";

struct TSerialPort {
    QString Name;         // the port text: "COMn" for /dev/ttyS<n-1>, else the device path
    int32_t Number = 0;   // n of "COMn", 0 for every other port
    QString FriendlyName; // what the device says it is, with its kernel name
    bool Present = false;
};

// Where the ports are looked for. Tests point the sysfs root at a fixture tree.
struct TPortFolders {
    QString SysRoot = QStringLiteral("/sys"); // holds class/tty and bus/usb/devices
    QString DevDir = QStringLiteral("/dev");
    QString PtsDir = QStringLiteral("/dev/pts");
    QString ProcDir = QStringLiteral("/proc"); // which terminals control a session
};

// The text is not empty and every character is a decimal digit (or ":" when allowed).
bool IsDigitText(const QString& text, bool allowColon);

// The number n of a port text "COMn" (any case, digits only after "COM"); 0 for any other text.
int32_t ComPortNumber(const QString& port);

// The device path of a port text: "COMn" is `devDir`/ttyS<n-1>, any other text is the path itself.
QString PortDevicePath(const QString& port, const QString& devDir = QStringLiteral("/dev"));

// The port can be opened for reading and writing: an existing character device that opens. The
// test open takes no controlling terminal, does not wait for a carrier, clears "hang up on close"
// so that closing leaves DTR and RTS where they were, and sets no modem line.
bool PortAvailable(const QString& port);

// What the port survey finds.
class TSerialPortSurvey {
public:
    explicit TSerialPortSurvey(TPortFolders folders = {}) : Folders(std::move(folders)) {}

    // Every serial port of sysfs and every free pseudo-terminal, "COM" ports first by number,
    // then the others by name, then the pseudo-terminals by number; at most
    // kSerialPortTableSize entries, each marked present.
    QList<TSerialPort> EnumSerialPorts() const;
    // The first port whose friendly name contains "ZQ Serial Port"; empty when there is none.
    QString FindAdapterPort() const;
    // The maker's USB adapter is plugged in: a USB device describes itself as its module and one
    // as its serial port.
    bool FindUsbAdapter() const;
    // The ports of `EnumSerialPorts` that `Probe` can open, in survey order.
    QStringList AvailablePorts() const;

    // How a port is tested; `PortAvailable` unless a test replaces it.
    std::function<bool(const QString&)> Probe = [](const QString& port) {
        return PortAvailable(port);
    };

    const TPortFolders& Paths() const { return Folders; }

private:
    QList<TSerialPort> SysfsPorts() const;
    QList<TSerialPort> FreePseudoTerminals() const;

    TPortFolders Folders;
};

// The survey the program uses; tests may replace its folders and probe.
TSerialPortSurvey& SerialPortSurvey();
