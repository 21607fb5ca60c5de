// Hashed parameter files and the programming report. A hashed file ends with the section
//   [Hash]
//   FileName=<its own name without folder and extension>
//   Hash=<32 upper-case hexadecimal digits>
// where the hash is the MD5 of the file from its first byte up to and including the line end of
// the FileName line. Another tool writes such files; the program only checks them, and after the
// parameters of one were written into a device it appends a record to the programming report.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

struct TProgInfoRecord;

class THashCalc {
public:
    // Reads the file and finds its hash section.
    bool IsHashedFile(const QString& fileName);
    // The file-name line names this file and the MD5 equals the stored value; also false when a
    // section follows the hash (the load would read bytes the hash does not cover). A wrong name
    // is remembered in `FileNameRefused`.
    bool CheckHashedFile(const QString& fileName);
    // Loads the file into both text fields, sets the stored hash and file name, and returns the
    // hashed length; 0 when the file cannot be read or has no hash section.
    std::int32_t ReadHashedFile(const QString& fileName);
    // ReadHashedFile, then ComputeMd5: 0 on success, 1 when no hash section was found.
    std::int32_t HashFile(const QString& fileName);
    // The MD5 of the hashed part into the computed hash; 0 on success.
    std::int32_t ComputeMd5();
    static QString ByteToHex(std::uint8_t byte);
    // The file-name line compared with `name` without regard to case; on a mismatch the stored
    // file name is emptied.
    bool CheckFileName(const QString& name);
    // Exact comparison: a stored hash in lower-case digits does not match.
    bool HashMatches() const;
    // No section header follows the hashed part.
    bool CoversAllSections() const;

    // The programming report: appends the record's line to the report at `logPath` (created when
    // missing, with its folder); earlier records are never rewritten. Nothing is written for a
    // plain file (true). False when the folder cannot be made, the report cannot be opened or the
    // line not written whole.
    static bool WriteProgInfoLog(bool hashedFile, const QString& logPath,
                                 const TProgInfoRecord& record);

    QString ComputedHash;
    QString StoredHash;
    QByteArray FileText;     // the file up to its first zero byte
    QByteArray FileTextCopy; // kept for the file-name check
    QString StoredFileName;
    std::int32_t HashedLength = 0;
    // The last check refused the file for its FileName line.
    bool FileNameRefused = false;

private:
    QByteArray FileBytes; // the whole file, also what lies after a zero byte
};

// What the load gate decided about one parameter file.
struct THashGateResult {
    bool Load = false;
    bool HashFileLoaded = false;  // the file carries a hash section (also when its check failed)
    bool FileNameRefused = false; // show "HashFileName not correct !! " before the message
    int Message = 0;              // message number to show, 0 for none
};

// The gate every parameter-file load passes first: a hash device takes only files whose hash
// section is valid, also after the user's log-in (message 226 for a plain one); other devices take
// plain files too. `serialReadOnline`: the device answered its serial number in the current link
// (a hashed file is only loaded for a known device).
THashGateResult JudgeParameterFileHash(THashCalc& calc, const QString& fileName, bool hashDevice,
                                       bool serialReadOnline);
// Shows the boxes of a refusal through the dialog seam, in order.
void ShowHashGateMessages(const THashGateResult& result);

// One record of the programming report.
struct TProgInfoRecord {
    QDateTime When;
    QString WinUserName;
    QString LoggedInUser;
    QString PrmFile; // name without folder
    QString Project;
    QStringList Remarks; // one field per line
    QString MachineNo;
    QString DeviceId;
    QString SerialNo;
    QString FirmwareVersion;
    QString FirmwareDate;
};

inline constexpr char kProgInfoLogName[] = "Data/PrmProgInfoFile.log";

// The login name of the user running the program, at most 260 characters.
QString CurrentUserName();

// The record's line, fields each followed by ",", ended by "\r\n"; Windows-1252. A value's commas
// become semicolons and its line breaks and other control characters blanks, so that every line
// splits into exactly the fields it was written with.
QByteArray ProgInfoLine(const TProgInfoRecord& record);
