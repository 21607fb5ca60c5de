// The parameters of the loaded device type: what each one is (read from the type file) and the two
// values it holds (PC and device).
#pragma once

#include "app/model/LinkedList.h"
#include "app/model/ValueArea.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>

// Data type codes; the device link library takes the same codes when a parameter is registered.
namespace PrmType {
inline constexpr std::uint8_t Byte = 2;
inline constexpr std::uint8_t Word = 3;
inline constexpr std::uint8_t DWord = 4;
inline constexpr std::uint8_t Char = 5;
inline constexpr std::uint8_t Short = 6;
inline constexpr std::uint8_t Long = 7;
inline constexpr std::uint8_t Large = 8;
inline constexpr std::uint8_t Huge = 9;
inline constexpr std::uint8_t Float = 10;
inline constexpr std::uint8_t String = 11;
} // namespace PrmType

// Bits of `RangeFlags`; the value check tests ranges only while the whole byte is 0.
inline constexpr std::uint8_t kNoLowerBound = 1;
inline constexpr std::uint8_t kNoUpperBound = 2;
inline constexpr std::uint8_t kNoRangeCheck = kNoLowerBound | kNoUpperBound;

// A STRING parameter whose type file names no length.
inline constexpr std::uint16_t kDefaultStringLength = 101;
// Cycle time of a cyclic parameter whose type file names none.
inline constexpr std::int32_t kDefaultCycleTime = 100;
// Cycle time that marks a parameter chosen for graph recording.
inline constexpr std::int32_t kGraphCycleTime = 99999;
// Parameter numbers from here on (masked with 0xF000) are special: the cam page's own rows (cams,
// cam number, track, live position), which never reach the library as items.
inline constexpr std::uint16_t kFirstSpecialNumber = 0x6000;

// The code of a type key ("BYTE" ... "STRING", exact upper case), 0 for any other key.
std::uint8_t PrmTypeCode(QStringView typeKey);
// The value length in bytes by type code: 1, 2, 4 or 8; STRING kDefaultStringLength; 0 for an
// unknown code. FLOAT counts 8 although its value area holds a 32-bit float.
std::uint16_t PrmTypeLength(std::uint8_t code);
// LARGE, HUGE, FLOAT and STRING are never range checked (their `RangeFlags` are always 3).
bool PrmTypeHasRangeCheck(std::uint8_t code);
// Every display format letter except "D" and "H" switches the range check off (sets bit 0);
// the digits "0" to "9" (decimals of a FLOAT) do not.
bool DisplayFormatSetsNoLowerBound(char format);

// The value of an integer type (BYTE to HUGE) in `area` as a 64-bit number: unsigned types
// zero-extended, signed ones sign-extended. Other types give 0.
std::int64_t ReadIntegerValue(const TValueArea& area, std::uint8_t code);

class TPrmItem {
public:
    TPrmItem() = default;
    TPrmItem(const TPrmItem&) = delete;
    TPrmItem& operator=(const TPrmItem&) = delete;

    std::uint8_t Changed = 0; // edited in its row, not yet sent or stored
    QString Name;
    QString Unit; // "SendeButton" and "Invertieren" make the row show a button instead
    QString HelpText;
    QString AccessType; // "ro", "wo", "rw", "cr", "cx", "mathc" or "mathv"
    std::uint8_t Readable = 0;
    std::uint8_t Writable = 0;
    std::uint8_t Cyclic = 0;
    std::int32_t CycleTime = 0; // ms; kGraphCycleTime marks graph recording
    std::int32_t Visible = 0;
    std::uint16_t PrmNo = 0;
    std::uint8_t PrmDataType = 0; // PrmType code
    char DisplayFormat = 0;       // the type file's format letter or digit, "D" when none
    std::uint16_t Length = 0;     // bytes; for STRING the string length
    std::int32_t Unsigned = 0;    // the type key carried "(U)"
    std::int32_t Min = 0;         // "mathc"/"mathv": the first source parameter number
    std::int32_t Max = 0;         // "mathc": operand or bit mask; "mathv": second source number
    std::int64_t Default = 0;
    std::int32_t SelectCount = 0; // "mathc"/"mathv": the operation code 1000 to 1005
    std::uint8_t RangeFlags = 0;  // kNoLowerBound, kNoUpperBound
    double Factor = 0;            // operand given as "F:" number (then Max is 0)
    std::uint8_t HasFactor = 0;
    QStringList SelectTexts;
    QStringList SelectValues; // decimal values, same order as SelectTexts
    TValueArea PcValue{};
    TValueArea DeviceValue{};
    // The type file's `Default` converted by data type, as the load puts it into `PcValue`: a
    // FLOAT default as its float, a STRING default as its text (`Default` holds only the text's
    // 32-bit integer reading). What the factory settings restore; a parameter file leaves it.
    TValueArea DefaultArea{};
    TPrmItem* Next = nullptr;

    // A number of the cam page's own (kFirstSpecialNumber and above, masked with 0xF000).
    bool IsSpecialNumber() const;
    // A computed parameter ("mathc" or "mathv"): its value comes from other rows, never from the
    // device, and it is never written.
    bool IsComputed() const;

    // The number the select entry `index` stands for: its value text as an integer, 0 when it is
    // none (or there is no such entry).
    std::int64_t SelectEntryNumber(qsizetype index) const;
    // Whether the value in `area` is the select entry `index`. An integer type compares the bytes
    // of its own width, so a CHAR's 0xFF is the entry "-1" (and "255"), a DWORD's 0xFFFFFFFF the
    // entry "4294967295" (and "-1"); a FLOAT compares the float the value check stores for the
    // entry; any other type the first 32 bits read as a signed integer.
    bool SelectEntryHolds(qsizetype index, const TValueArea& area) const;
    // The first select entry that holds the value in `area`, walking both lists only as far as
    // they both reach; -1 when none does.
    int SelectEntryOf(const TValueArea& area) const;
};

// The parameters in type-file order.
class TPrmList : public TLinkedList<TPrmItem> {};
