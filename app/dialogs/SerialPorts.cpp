#include "app/dialogs/SerialPorts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace {

// How far above a port's device sysfs is searched for the USB strings that describe it: the port
// device, its USB interface, the USB device.
constexpr int kDescriptionLevels = 4;

QString FirstLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

// Opens a terminal for a look only: no controlling terminal, no wait for a carrier, and "hang up
// on close" cleared so that closing it again leaves DTR and RTS alone. No modem line is set.
// -1 when the path is no openable terminal.
int OpenTerminalQuietly(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (name.isEmpty() || ::stat(name.constData(), &status) != 0 || !S_ISCHR(status.st_mode))
        return -1;
    const int fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) {
        ::close(fd);
        return -1;
    }
    if (settings.c_cflag & HUPCL) {
        settings.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
        ::tcsetattr(fd, TCSANOW, &settings);
    }
    return fd;
}

// What the device of a port says it is: the USB interface's string, else the USB device's product
// string, found at the port's device or a little above it.
QString PortDescription(const QString& devicePath, const QString& sysRoot) {
    QDir dir(devicePath);
    const QString root = QDir(sysRoot).canonicalPath();
    for (int level = 0; level < kDescriptionLevels; ++level) {
        for (const char* file : {"interface", "product"}) {
            const QString text = FirstLine(dir.filePath(QLatin1String(file)));
            if (!text.isEmpty())
                return text;
        }
        if (dir.canonicalPath() == root || !dir.cdUp())
            break;
    }
    return QStringLiteral("Serial port");
}

// The device numbers of the terminals that control a session of some process (the field tty_nr of
// /proc/<pid>/stat), readable for every process of the machine.
QSet<dev_t> ControllingTerminals(const QString& procDir) {
    QSet<dev_t> terminals;
    const QDir proc(procDir);
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!IsDigitText(pid, false))
            continue;
        QFile file(proc.filePath(pid) + QStringLiteral("/stat"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = file.readAll();
        // The command name in parentheses may hold blanks; the fields follow its last ")".
        const qsizetype end = stat.lastIndexOf(')');
        if (end < 0)
            continue;
        const QList<QByteArray> fields = stat.mid(end + 2).split(' ');
        constexpr int kTtyField = 4; // state ppid pgrp session tty_nr
        if (fields.size() <= kTtyField)
            continue;
        const unsigned long tty = fields[kTtyField].toULong();
        if (tty == 0)
            continue;
        terminals.insert(makedev((tty >> 8) & 0xFFF, (tty & 0xFF) | ((tty >> 12) & 0xFFF00)));
    }
    return terminals;
}

// Sorts names with a trailing number by their stem, then by the number (ttyUSB2 before ttyUSB10).
bool NaturalLess(const QString& a, const QString& b) {
    const auto split = [](const QString& name) {
        qsizetype digits = name.size();
        while (digits > 0 && name.at(digits - 1).isDigit())
            --digits;
        return std::make_pair(name.left(digits), name.mid(digits).toLongLong());
    };
    return split(a) < split(b);
}

} // namespace

bool IsDigitText(const QString& text, bool allowColon) {
    if (text.isEmpty())
        return false;
    return std::all_of(text.begin(), text.end(), [allowColon](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
               (allowColon && c == QLatin1Char(':'));
    });
}

int32_t ComPortNumber(const QString& port) {
    if (port.size() <= 3 || !port.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return 0;
    const QString digits = port.mid(3);
    if (!IsDigitText(digits, false) || digits.size() > 6)
        return 0;
    return digits.toInt();
}

QString PortDevicePath(const QString& port, const QString& devDir) {
    const int32_t number = ComPortNumber(port);
    if (number >= 1)
        return devDir + QStringLiteral("/ttyS") + QString::number(number - 1);
    return port;
}

bool PortAvailable(const QString& port) {
    const int fd = OpenTerminalQuietly(PortDevicePath(port));
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

QList<TSerialPort> TSerialPortSurvey::SysfsPorts() const {
    QList<TSerialPort> ports;
    const QDir classDir(Folders.SysRoot + QStringLiteral("/class/tty"));
    const QStringList names =
        classDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QString entry = classDir.filePath(name);
        // Consoles, the terminal multiplexer and other virtual terminals have no device.
        const QFileInfo device(entry + QStringLiteral("/device"));
        if (!device.exists())
            continue;
        TSerialPort port;
        if (name.startsWith(QLatin1String("ttyS")) && IsDigitText(name.mid(4), false)) {
            // The kernel lists every legacy port it reserved; type 0 means no UART answers there.
            if (FirstLine(entry + QStringLiteral("/type")) == QLatin1String("0"))
                continue;
            port.Number = name.mid(4).toInt() + 1;
            port.Name = QStringLiteral("COM") + QString::number(port.Number);
        } else {
            port.Name = Folders.DevDir + QLatin1Char('/') + name;
        }
        port.FriendlyName = PortDescription(device.canonicalFilePath(), Folders.SysRoot) +
                            QStringLiteral(" (") + name + QLatin1Char(')');
        port.Present = true;
        ports.append(port);
    }
    std::sort(ports.begin(), ports.end(), [](const TSerialPort& a, const TSerialPort& b) {
        if ((a.Number > 0) != (b.Number > 0))
            return a.Number > 0;
        if (a.Number > 0)
            return a.Number < b.Number;
        return NaturalLess(a.Name, b.Name);
    });
    return ports;
}

QList<TSerialPort> TSerialPortSurvey::FreePseudoTerminals() const {
    QList<TSerialPort> ports;
    QStringList names = QDir(Folders.PtsDir).entryList(QDir::System | QDir::NoDotAndDotDot);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString& name) { return !IsDigitText(name, false); }),
                names.end());
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    if (names.isEmpty())
        return ports;
    // A terminal that controls a session belongs to a shell or an editor, not to a device.
    const QSet<dev_t> controlling = ControllingTerminals(Folders.ProcDir);
    for (const QString& name : names) {
        const QString path = Folders.PtsDir + QLatin1Char('/') + name;
        struct stat status {};
        if (::stat(QFile::encodeName(path).constData(), &status) != 0 ||
            controlling.contains(status.st_rdev))
            continue;
        const int fd = OpenTerminalQuietly(path);
        if (fd < 0)
            continue;
        ::close(fd);
        TSerialPort port;
        port.Name = path;
        port.FriendlyName = QStringLiteral("Pseudo-terminal (pts/") + name + QLatin1Char(')');
        port.Present = true;
        ports.append(port);
    }
    return ports;
}

QList<TSerialPort> TSerialPortSurvey::EnumSerialPorts() const {
    QList<TSerialPort> ports = SysfsPorts() + FreePseudoTerminals();
    if (ports.size() > kSerialPortTableSize)
        ports.resize(kSerialPortTableSize);
    return ports;
}

QString TSerialPortSurvey::FindAdapterPort() const {
    for (const TSerialPort& port : SysfsPorts())
        if (port.FriendlyName.contains(QLatin1String(kUsbAdapterSerialPort)))
            return port.Name;
    return {};
}

bool TSerialPortSurvey::FindUsbAdapter() const {
    const QDir devices(Folders.SysRoot + QStringLiteral("/bus/usb/devices"));
    if (!devices.exists())
        return false;
    bool module = false;
    bool serialPort = false;
    for (const QString& name :
         devices.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        for (const char* file : {"product", "interface"}) {
            const QString text =
                FirstLine(devices.filePath(name) + QLatin1Char('/') + QLatin1String(file));
            if (text.contains(QLatin1String(kUsbAdapterModule)))
                module = true;
            else if (text.contains(QLatin1String(kUsbAdapterSerialPort)))
                serialPort = true;
        }
    }
    return module && serialPort;
}

QStringList TSerialPortSurvey::AvailablePorts() const {
    QStringList names;
    for (const TSerialPort& port : EnumSerialPorts())
        if (Probe(port.Name))
            names.append(port.Name);
    return names;
}

TSerialPortSurvey& SerialPortSurvey() {
    static TSerialPortSurvey survey;
    return survey;
}
