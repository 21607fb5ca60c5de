// The two directions between a parameter's stored value and its row text: the check that stores an
// edited text, and the text form of a stored value by data type and display format.
#pragma once

#include "app/model/PrmList.h"

#include <QString>
#include <cstdint>
#include <optional>

class TPrmCombo;

// Results of ValidateRowValue.
inline constexpr int kValueRefused = 1; // a message was shown; the caller stops
inline constexpr int kValueStored = 2;  // the value is in PcValue
inline constexpr int kValueNotChecked =
    4; // "cr" row, empty or sign-only text, or a STRING (stored)

// The most characters a STRING row stores: the row's own limit, and the parameter's `Length`
// less the terminating zero, which the device is sent with the text.
int StringTextLimit(const TPrmItem& item);

// The line a STRING check adds to its refusal for the characters of `text` that have no
// Windows-1252 form (or are the terminating zero), each named once; empty when there is none.
QString UnstorableCharactersText(const QString& text);

// A STRING item whose PC value holds more than StringTextLimit characters: a text the check
// refuses, as a parameter file may put there. An edited row of it stays edited until corrected.
bool PcTextRefused(const TPrmItem& item);

// The check a number from a parameter file passes before it is taken, as a typed number passes
// ValidateRowValue: its text, read as files write numbers (decimal, or hexadecimal after "0x" or
// "$"; a DWORD also as the negative form of its 32 bits), must fit the item's type. With `asTyped`
// (a row the user edits) it passes what a typed number passes besides: it lies within `Min` and
// `Max` where the row checks limits (`RangeFlags` 0, no list of texts), and a FLOAT is a finite
// number (not-a-number and infinity stay only in rows the user does not edit). Nothing when it
// passes, and for STRING and unknown type codes; otherwise the message the check shows for it
// (38, 39, 40 or 190; the type's own range when the type cannot hold the value; a DWORD's `Max`
// without sign, as the check compares it). Shows nothing and stores nothing.
std::optional<QString> FileNumberRefusal(const TPrmItem& item, const QString& text, bool asTyped);

// The row text of a number from a parameter file: the item's text form of the value where its
// type holds it, else the file's text itself (never the value cut to the type).
QString FileNumberText(const TPrmItem& item, const QString& text);

// The check of a factory default (the row's `DefaultValue`) before the factory settings put it
// into its row: an integer default must be a value of the item's type, as a typed number must (a
// DWORD also in the signed form of its 32 bits, as type files write it), never one cut to the
// type's width. Nothing when it passes, and for FLOAT, STRING and unknown type codes; otherwise
// message 39 naming the parameter, then the type's range (message 38, 40 or 190).
std::optional<QString> DefaultRefusal(const TPrmItem& item, std::int64_t defaultValue);

// Shown in place of a computed or stored value that cannot be represented; never stored.
inline constexpr char kNoValidText[] = "no valid";

// Shown when a group of an IP address text is above 255.
inline constexpr char kIpGroupTooLargeText[] = "Only Values max. 255 allowed !!";

// Checks an edited row text (`selectedIndex`: the value box's selected item, used for select
// lists) against the parameter's limits and its type's range and stores it into `PcValue` at the
// full width of the type. A refusal shows one error box (messages 38, 39, 40, 190 or the IP group
// text), leaves `PcValue` as it was and returns kValueRefused; the row then gives its value box
// the focus. A STRING text is stored only whole: one with characters that have no Windows-1252
// form, or longer than StringTextLimit, is refused with a message naming the parameter and the
// rule. A list of texts (`SelectCount` 2 to 999) stores the chosen entry's value, whatever the
// row's access type: a cyclic read-write ("cx") row with a list stores it like any list row.
int ValidateRowValue(TPrmItem& item, const QString& text, int selectedIndex = -1);

// The same for a row: reads its value box, and gives the box the focus after a refusal. A number
// a parameter file gave the row that was refused at opening is refused again, with the same
// message, while the row keeps it (TPrmCombo::RefusedFileNumber).
int ValidateRowValue(TPrmCombo& row);

// With `storeFirst`, stores `text` (empty counts as "0", read as a plain integer or float by the
// data type) into `PcValue` first; a text that cannot be read or does not fit the type is not
// stored and kNoValidText is returned. Then the text form of `PcValue`.
QString FormatRowValue(TPrmItem& item, bool storeFirst, const QString& text);

// The text form of a value area (PcValue or DeviceValue) by the item's data type and display
// format; empty for an unknown type code.
QString FormatValueText(const TPrmItem& item, const TValueArea& area);
// The same in `displayFormat` in place of the item's own display format.
QString FormatValueText(const TPrmItem& item, const TValueArea& area, char displayFormat);

// A float in its general form: up to 15 significant digits, "," as decimal separator, an exponent
// ("1,5E-7") only for very large or very small numbers.
QString FloatText(double value);

// The same digits written without exponent ("0,00000015").
QString FixedFloatText(double value);

// Reads a row text as the integer it shows, in every form FormatValueText writes for the item's
// integer type and format (hexadecimal, bits, time, degrees, IP, MAC) and as a plain integer;
// nothing when the text is none of them or does not fit the type. `item` may be none: then a
// plain 64-bit integer.
std::optional<std::int64_t> ReadRowInteger(const TPrmItem* item, const QString& text);

// Reads a row text as a real number: float and float degree texts for a FLOAT item, the integer
// forms of ReadRowInteger for the other types.
std::optional<double> ReadRowReal(const TPrmItem* item, const QString& text);
