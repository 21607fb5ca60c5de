#include "app/files/HashCalc.h"

#include "app/model/LanguageTable.h"
#include "platform/CodePage.h"
#include "platform/Dialogs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <pwd.h>
#include <unistd.h>

namespace {

constexpr char kSectionStart[] = "[Hash]\r\nFileName=";
constexpr char kHashLine[] = "\r\nHash=";
constexpr int kHashDigits = 32;
constexpr qsizetype kFeedPiece = 1024;
constexpr int kMaxUserName = 260;

// Gate messages.
constexpr int kHashCorrupt = 223;
constexpr int kSerialNotRead = 224;
constexpr int kNoHashSection = 226;

// The FileName value found in `text`, up to the line end; empty without a section.
QString FileNameValue(const QByteArray& text) {
    const qsizetype start = text.indexOf(kSectionStart);
    if (start < 0)
        return {};
    const qsizetype from = start + qsizetype(sizeof kSectionStart) - 1;
    const qsizetype end = text.indexOf("\r\n", from);
    return DecodeCp1252(QByteArrayView(text).sliced(from, (end < 0 ? text.size() : end) - from));
}

// A record is one line of fields each ended by a comma, so a value carries neither: a comma
// becomes a semicolon, a line break or any other control character a blank (a zero byte would
// also end the text for a reader that stops there).
QString FieldValue(QString value) {
    for (QChar& ch : value) {
        if (ch == u',')
            ch = u';';
        else if (ch.category() == QChar::Other_Control || ch.category() == QChar::Separator_Line ||
                 ch.category() == QChar::Separator_Paragraph)
            ch = u' ';
    }
    return value;
}

} // namespace

std::int32_t THashCalc::ReadHashedFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    FileBytes = file.readAll();
    const qsizetype zero = FileBytes.indexOf('\0');
    FileText = zero < 0 ? FileBytes : FileBytes.first(zero);
    FileTextCopy = FileText;
    HashedLength = 0;

    const qsizetype section = FileText.indexOf(kSectionStart);
    if (section < 0)
        return 0;
    const qsizetype hashLine = FileText.indexOf(kHashLine);
    if (hashLine < 0)
        return 0;
    const qsizetype nameStart = section + qsizetype(sizeof kSectionStart) - 1;
    StoredFileName =
        hashLine > nameStart
            ? DecodeCp1252(QByteArrayView(FileText).sliced(nameStart, hashLine - nameStart))
            : QString();
    StoredHash =
        DecodeCp1252(FileText.mid(hashLine + qsizetype(sizeof kHashLine) - 1, kHashDigits));
    HashedLength = static_cast<std::int32_t>(hashLine + 2); // up to and including its "\r\n"
    return HashedLength;
}

std::int32_t THashCalc::ComputeMd5() {
    QCryptographicHash md5(QCryptographicHash::Md5);
    const QByteArrayView hashed = QByteArrayView(FileText).first(HashedLength);
    for (qsizetype at = 0; at < hashed.size(); at += kFeedPiece)
        md5.addData(hashed.sliced(at, std::min(kFeedPiece, hashed.size() - at)));
    ComputedHash.clear();
    for (const char byte : md5.result())
        ComputedHash += ByteToHex(static_cast<std::uint8_t>(byte));
    return 0;
}

std::int32_t THashCalc::HashFile(const QString& fileName) {
    if (ReadHashedFile(fileName) == 0)
        return 1;
    return ComputeMd5();
}

QString THashCalc::ByteToHex(std::uint8_t byte) {
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

bool THashCalc::IsHashedFile(const QString& fileName) {
    return ReadHashedFile(fileName) != 0;
}

bool THashCalc::CheckFileName(const QString& name) {
    if (FileNameValue(FileTextCopy).toLower() == name.toLower())
        return true;
    StoredFileName.clear();
    return false;
}

bool THashCalc::HashMatches() const {
    return StoredHash == ComputedHash;
}

bool THashCalc::CoversAllSections() const {
    // The parameter-file reader takes every line whose trimmed text starts with "[" as a section.
    const QString rest = DecodeCp1252(QByteArrayView(FileBytes).sliced(HashedLength));
    for (QStringView line : QStringView(rest).split(u'\n'))
        if (line.trimmed().startsWith(u'['))
            return false;
    return true;
}

bool THashCalc::CheckHashedFile(const QString& fileName) {
    FileNameRefused = false;
    if (HashFile(fileName) != 0)
        return false;
    QString name = QFileInfo(fileName).fileName();
    name.chop(4); // the extension ".PRM"
    if (!CheckFileName(name)) {
        FileNameRefused = true;
        return false;
    }
    return HashMatches() && CoversAllSections();
}

THashGateResult JudgeParameterFileHash(THashCalc& calc, const QString& fileName, bool hashDevice,
                                       bool serialReadOnline) {
    THashGateResult result;
    if (calc.IsHashedFile(fileName)) {
        result.HashFileLoaded = true;
        if (!calc.CheckHashedFile(fileName)) {
            result.FileNameRefused = calc.FileNameRefused;
            result.Message = kHashCorrupt;
        } else if (!serialReadOnline) {
            result.Message = kSerialNotRead;
        } else {
            result.Load = true;
        }
        return result;
    }
    // A hash device takes hashed files only, whoever logged in: the log-in names the user of the
    // programming report, it does not vouch for a file.
    if (!hashDevice)
        result.Load = true;
    else
        result.Message = kNoHashSection;
    return result;
}

void ShowHashGateMessages(const THashGateResult& result) {
    if (result.FileNameRefused)
        AppDialogs().Message(DialogKind::Plain, QStringLiteral("HashFileName not correct !! "), Ok,
                             QStringLiteral("Serial No"));
    if (result.Message != 0)
        AppDialogs().Message(DialogKind::Error, LanguageText(result.Message), Ok);
}

QString CurrentUserName() {
    QString name;
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name)
        name = QString::fromLocal8Bit(entry->pw_name);
    if (name.isEmpty())
        name = qEnvironmentVariable("USER");
    return name.left(kMaxUserName);
}

QByteArray ProgInfoLine(const TProgInfoRecord& record) {
    const QLocale locale = QLocale::system();
    // The long time format without its time-zone name.
    const QString timeFormat = locale.timeFormat(QLocale::LongFormat).remove(u't').trimmed();
    QString line;
    auto field = [&line](const QString& name, const QString& value) {
        line += name + FieldValue(value) + u',';
    };
    field(QStringLiteral("Date="), locale.toString(record.When.date(), QLocale::ShortFormat));
    field(QStringLiteral("Time="), locale.toString(record.When.time(), timeFormat));
    field(QStringLiteral("WinUserName="), record.WinUserName);
    field(QStringLiteral("LoggedInUser="), record.LoggedInUser);
    field(QStringLiteral("PrmFile="), record.PrmFile);
    field(QStringLiteral("Project="), record.Project);
    for (qsizetype i = 0; i < record.Remarks.size(); ++i)
        field(QStringLiteral("Rem_%1=").arg(i), record.Remarks[i]);
    field(QStringLiteral("M-No="), record.MachineNo);
    field(QStringLiteral("DevID="), record.DeviceId);
    field(QStringLiteral("SerialNo="), record.SerialNo);
    field(QStringLiteral("FW_Version="), record.FirmwareVersion);
    field(QStringLiteral("FW_Date="), record.FirmwareDate);
    return EncodeCp1252(line) + "\r\n";
}

bool THashCalc::WriteProgInfoLog(bool hashedFile, const QString& logPath,
                                 const TProgInfoRecord& record) {
    if (!hashedFile)
        return true;
    // A program folder without its data folder gets one.
    const QFileInfo where(logPath);
    if (!where.dir().exists() && !QDir().mkpath(where.absolutePath()))
        return false;
    QFile file(logPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray line = ProgInfoLine(record);
    const bool written = file.write(line) == line.size() && file.flush();
    file.close();
    return written;
}
