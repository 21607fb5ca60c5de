// The barcode label of the device identification code: the encoding of a text into the bars of a
// one-dimensional code, the drawing of those bars, and the rules of the label window's edits.
#pragma once

#include <QChar>
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QPainter;
class QPaintDevice;

// Encoding numbers: the index of the item in the encoding list.
inline constexpr std::int32_t kBarcodeAny = 0;
inline constexpr std::int32_t kBarcodeEan = 1;
inline constexpr std::int32_t kBarcodeUpc = 2;
inline constexpr std::int32_t kBarcodeIsbn = 3;
inline constexpr std::int32_t kBarcode39 = 4;
inline constexpr std::int32_t kBarcode128 = 5;
inline constexpr std::int32_t kBarcode128C = 6;
inline constexpr std::int32_t kBarcode128B = 7;
inline constexpr std::int32_t kBarcodeI25 = 8;
inline constexpr std::int32_t kBarcode128Raw = 9;
inline constexpr std::int32_t kBarcodeCodabar = 10;
inline constexpr std::int32_t kBarcodeMsi = 11;
inline constexpr std::int32_t kBarcodePlessey = 12;
inline constexpr std::int32_t kBarcode93 = 13;
inline constexpr std::int32_t kBarcodeEncodingCount = 14;

// The item text of encoding `encoding` as the encoding list shows it; empty outside the list.
QString BarcodeEncodingItemText(std::int32_t encoding);
// Whether the label window's encoding list offers `encoding`. Raw Code 128 is not offered: its
// input is a list of the symbol's code values, which libzint has no input form for (it chooses
// the code values itself), so it could never draw a code; every other encoding is.
bool BarcodeEncodingOffered(std::int32_t encoding);

// ---------------------------------------------------------------------------------------------
// The encoding library's calls. libzint does the encoding; the item keeps what the drawing and
// the label read from it.

struct BarcodeItem {
    // The text to encode, one byte per character (Latin-1).
    std::string Text;
    // After a successful encoding: one leading '0' (no element), then the widths in modules of the
    // encoded row's elements, starting with a bar and alternating bar and space; '1'..'9' for
    // widths up to 9, 'j'..'z' for 10 to 26 (letter - 'a' + 1).
    std::string BarWidths;
    // After a successful encoding: one entry "position:size:character" per character of the
    // human-readable text, separated by blanks; position and size in modules of the row.
    std::string TextPositions;
    // After a successful encoding: the name of the encoding used, such as "code 128-B".
    std::string EncodingName;
};

// A new item for `text`, not yet encoded.
BarcodeItem* Barcode_Create(const std::string& text);
// Encodes the item's text with encoding number `encoding`: 0, or -1 when the encoding cannot
// express the text (or is not one libzint can produce, as the raw Code 128 of value lists). A
// failure leaves the item's results empty.
int Barcode_Encode(BarcodeItem* item, std::int32_t encoding);
void Barcode_Delete(BarcodeItem* item);

struct BarcodeItemDeleter {
    void operator()(BarcodeItem* item) const { Barcode_Delete(item); }
};
using BarcodeItemPtr = std::unique_ptr<BarcodeItem, BarcodeItemDeleter>;

// ---------------------------------------------------------------------------------------------
// Drawing.

// Encodes `text` and fills one rectangle per bar with the painter's brush: bar i spans from
// x + pos to x + pos + width, y to y + height, where pos starts at -1 and runs over bars and spaces
// alike, width = barWidth x the element's modules. With no painter or a height of 0 or below it
// only measures. `barWidth` is at least 1, as BarWidthPixels gives it. The result is the final pos
// (the width in pixels less one), or -1 when the encoding fails or the row would not fit 32-bit
// coordinates; then nothing is drawn and
// `codeText` stays as it was. Otherwise `codeText` (when given) becomes the upper-case encoding
// name, " : " and the human-readable text.
std::int32_t DrawBars(const QString& text, std::int32_t encoding, QPainter* canvas, std::int32_t x,
                      std::int32_t y, std::int32_t height, std::int32_t barWidth,
                      QString* codeText = nullptr);

struct BarcodePicture {
    QImage Image;
    // The label under the picture: the code text of DrawBars, or message 210 when nothing was
    // drawn.
    QString Label;
};

// The window's picture of `code` for a scroll box of `boxSize`: as high as the box less 4, as wide
// as the box less 4 or the bars with margins of 10 pixels, whichever is larger; white, with the
// bars from (10, 10) and 35 pixels less than the picture's height. Bars wider than a label
// (LabelWidthPixels at the picture's density) are not drawn: the picture is then the empty one of
// a failed encoding, with message 210.
BarcodePicture DrawBarcode(const QString& code, std::int32_t encoding, QSize boxSize,
                           std::int32_t barWidth);

// ---------------------------------------------------------------------------------------------
// The label's width.

// The widest label in millimetres: the long side of an A4 sheet. The bars of one code, side by
// side, are never wider on screen, on the clipboard or in the parameter print's picture; a printed
// label is bounded by its page instead.
inline constexpr double kLabelWidthMm = 297.0;

// kLabelWidthMm in pixels at `dotsPerInch`.
std::int32_t LabelWidthPixels(double dotsPerInch);

// The widest narrowest bar, in pixels, with which all bars of `text` in `encoding` fit in
// `labelWidth` pixels: 0 when not even bars of one pixel fit, -1 when the text cannot be encoded.
std::int32_t BarWidthLimit(const QString& text, std::int32_t encoding, std::int32_t labelWidth);

// The refusal of a bar width whose bars would be wider than the label, in the chosen language:
// `limit` is the widest width allowed with its unit, such as "9 Pixel" or "2,38 mm". Empty for
// the languages without texts.
QString LabelTooNarrowText(const QString& limit);

// `pixels` as millimetres at `dotsPerInch`, rounded down to hundredths and written with
// `decimalSeparator` and the unit: the widest millimetre width that still comes to at most
// `pixels` whole pixels (MmToPixels rounds up).
QString MillimetreLimitText(std::int32_t pixels, double dotsPerInch, QChar decimalSeparator);

// ---------------------------------------------------------------------------------------------
// Sizes and edits.

// ceil(mm x dotsPerInch / 25.4).
std::int32_t MmToPixels(double dotsPerInch, double mm);
std::int32_t MmToPixelsX(const QPaintDevice& canvas, double mm);
std::int32_t MmToPixelsY(const QPaintDevice& canvas, double mm);

// Reads a size edit: digits, an optional leading sign and at most one decimal mark ('.', ',' or
// `decimalSeparator`). An empty text, any other character, two marks or a text that is no number
// give `fallback`.
double ParseNumber(const QString& text, double fallback, QChar decimalSeparator);

// A size edit's text as the number it holds: blanks around it are ignored, then an optional
// leading sign, digits and at most one decimal mark ('.', ',' or `decimalSeparator`), with at
// least one digit. Nothing for any other text, so a size the user cannot have meant is never
// replaced by a default.
std::optional<double> ReadSizeNumber(const QString& text, QChar decimalSeparator);

// The width of the narrowest bar in pixels from a bar-width edit: the number truncated to whole
// pixels, or with `millimetres` converted at `dotsPerInch`. An unreadable text, and a width that
// comes to 0 pixels or below, use `fallback` in the same unit (1 pixel or millimetre on screen,
// 0.3 mm on paper).
std::int32_t BarWidthPixels(const QString& text, double fallback, bool millimetres,
                            double dotsPerInch, QChar decimalSeparator);

// The key filter of the three size edits: the character to enter for the typed `key` in an edit
// that holds `editText`, or a null QChar to drop the key. A '.' or ',' becomes `decimalSeparator`
// while the edit holds none and millimetres are selected; digits, backspace and '-' pass; every
// other key is dropped.
QChar FilterSizeKey(QChar key, const QString& editText, bool millimetres, QChar decimalSeparator);
