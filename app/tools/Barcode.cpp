#include "app/tools/Barcode.h"

#include "app/model/LanguageTable.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <zint.h>

namespace {

constexpr std::array<const char*, kBarcodeEncodingCount> kEncodingItemTexts = {
    "BARCODE_ANY  (Automatische Auswahl)",
    "BARCODE_EAN  (EAN)",
    "BARCODE_UPC  (UPC = 12 Ziffer EAN)",
    "BARCODE_ISBN  (ISBN-Code = EAN13)",
    "BARCODE_39  (Code 39)",
    "BARCODE_128  (Code 128 A,B,C -> automatische Aswahl)",
    "BARCODE_128C  (Code 128, kompakte Form für die Ziffern)",
    "BARCODE_128B  (Code 128, alle druckbare ASCII-Zeichen)",
    "BARCODE_I25  (Interleaved 2 of 5, nur Ziffern)",
    "BARCODE_128RAW  (Raw Code 128)",
    "BARCODE_CBR  (Codabar)",
    "BARCODE_MSI  (MSI-Code)",
    "BARCODE_PLS  (Plessey-Code)",
    "BARCODE_93    (Code 93)",
};

// The refusal of a bar width too wide for the label, in the language slots of the message table:
// German, English, Italian, French, Spanish.
constexpr std::array<const char*, kTextLanguageCount> kLabelTooNarrowTexts = {
    "Der Code passt nicht auf das Etikett!\nEinzel-Linienbreite höchstens %1",
    "The code does not fit on the label!\nSingle LineWidth at most %1",
    "Il codice non entra nell'etichetta!\nLarghezza linea singola al massimo %1",
    "Le code ne tient pas sur l'étiquette !\nLargeur de ligne simple au maximum %1",
    "¡El código no cabe en la etiqueta!\nAncho de línea simple como máximo %1",
};

// How each encoding number is produced: the libzint symbology (0: none can express it) and the
// name the label shows.
struct EncodingRule {
    int Symbology;
    const char* Name;
};

constexpr std::array<EncodingRule, kBarcodeEncodingCount> kEncodingRules = {{
    {0, ""}, // automatic choice, below
    {BARCODE_EANX, "ean"},
    {BARCODE_UPCA, "upc"},
    {BARCODE_ISBNX, "isbn"},
    {BARCODE_CODE39, "code 39"},
    {BARCODE_CODE128, "code 128"},
    {BARCODE_CODE128, "code 128-C"}, // digits in pairs only, checked below
    {BARCODE_CODE128B, "code 128-B"},
    {BARCODE_C25INTER, "interleaved 2 of 5"},
    {0, "code 128 raw"}, // a list of code values, which libzint does not take
    {BARCODE_CODABAR, "codabar"},
    {BARCODE_MSI_PLESSEY, "msi"},
    {BARCODE_PLESSEY, "plessey"},
    {BARCODE_CODE93, "code 93"},
}};

// Order in which the automatic choice tries the encodings: the first that takes the text wins.
// The digit codes with their own checks come first, then the compact digit pairs; Code 128 takes
// every other text.
constexpr std::array<std::int32_t, 6> kAutomaticOrder = {kBarcodeEan,  kBarcodeUpc,  kBarcodeIsbn,
                                                         kBarcode128C, kBarcode128B, kBarcode128};

constexpr int kCode128SymbolModules = 11;
constexpr int kCode128StopModules = 13;
constexpr int kMsiMod10Check = 1;

// The largest element width the bar-width string can carry ('z').
constexpr int kMaxElementModules = 'z' - 'a' + 1;

bool IsPrintableAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u <= 0x7E;
    });
}

bool IsEvenDigitPairs(const std::string& text) {
    return !text.empty() && text.size() % 2 == 0 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ModuleIsSet(const zint_symbol& symbol, int row, int column) {
    return ((symbol.encoded_data[row][column >> 3] >> (column & 7)) & 1) != 0;
}

// The run lengths of the symbol's one row in the item's notation; empty when the symbol is not a
// single row starting with a bar or an element is too wide to write.
std::string RowBarWidths(const zint_symbol& symbol) {
    if (symbol.rows != 1 || symbol.width <= 0 || !ModuleIsSet(symbol, 0, 0))
        return {};
    std::string widths = "0";
    int column = 0;
    while (column < symbol.width) {
        const bool bar = ModuleIsSet(symbol, 0, column);
        int run = 0;
        while (column < symbol.width && ModuleIsSet(symbol, 0, column) == bar) {
            ++run;
            ++column;
        }
        if (run > kMaxElementModules)
            return {};
        widths += run <= 9 ? static_cast<char>('0' + run) : static_cast<char>('a' + run - 1);
    }
    return widths;
}

// One entry per character of the human-readable text, spread evenly under the row.
std::string RowTextPositions(const std::string& humanText, int rowWidth) {
    std::string positions;
    const auto count = static_cast<int>(humanText.size());
    for (int i = 0; i < count; ++i) {
        if (!positions.empty())
            positions += ' ';
        positions += std::to_string(rowWidth * i / count) + ':' +
                     std::to_string(std::max(1, rowWidth / count)) + ':' + humanText[i];
    }
    return positions;
}

bool EncodeWith(BarcodeItem& item, std::int32_t encoding) {
    const EncodingRule& rule = kEncodingRules[encoding];
    if (rule.Symbology == 0 || item.Text.empty())
        return false;
    if (encoding == kBarcode128B && !IsPrintableAscii(item.Text))
        return false;
    if (encoding == kBarcode128C && !IsEvenDigitPairs(item.Text))
        return false;

    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(),
                                                                          &ZBarcode_Delete);
    if (!symbol)
        return false;
    symbol->symbology = rule.Symbology;
    symbol->input_mode = DATA_MODE;
    if (encoding == kBarcodeMsi)
        symbol->option_2 = kMsiMod10Check;
    const int result =
        ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(item.Text.data()),
                        static_cast<int>(item.Text.size()));
    if (result >= ZINT_ERROR)
        return false;
    // libzint takes digit pairs in subset C on its own; a row of any other width switched subsets.
    if (encoding == kBarcode128C &&
        symbol->width != kCode128SymbolModules * (static_cast<int>(item.Text.size()) / 2 + 2) +
                             kCode128StopModules)
        return false;

    std::string widths = RowBarWidths(*symbol);
    if (widths.empty())
        return false;
    const QByteArray humanText =
        QString::fromUtf8(reinterpret_cast<const char*>(symbol->text)).toLatin1();
    item.BarWidths = std::move(widths);
    item.TextPositions = RowTextPositions(humanText.toStdString(), symbol->width);
    item.EncodingName = rule.Name;
    return true;
}

// The human-readable characters of a text-position string: the character after the second ':' of
// each entry. The character is taken as it stands, so a ':' in the text is not counted as a
// separator.
QString TextOfPositions(const std::string& positions) {
    QString text;
    int colons = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (positions[i] != ':')
            continue;
        if (++colons % 2 == 0 && i + 1 < positions.size()) {
            text += QChar::fromLatin1(positions[i + 1]);
            ++i;
        }
    }
    return text;
}

// A size in whole pixels that fits the drawing's 32-bit coordinates; 0 for one that does not.
std::int32_t WholePixels(double pixels) {
    constexpr double kLimit = std::numeric_limits<std::int32_t>::max();
    return std::isfinite(pixels) && std::abs(pixels) < kLimit ? static_cast<std::int32_t>(pixels)
                                                              : 0;
}

int ElementModules(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 1;
    return 0;
}

} // namespace

QString BarcodeEncodingItemText(std::int32_t encoding) {
    if (encoding < 0 || encoding >= kBarcodeEncodingCount)
        return {};
    return QString::fromUtf8(kEncodingItemTexts[encoding]);
}

bool BarcodeEncodingOffered(std::int32_t encoding) {
    return encoding >= 0 && encoding < kBarcodeEncodingCount && encoding != kBarcode128Raw;
}

BarcodeItem* Barcode_Create(const std::string& text) {
    auto* item = new BarcodeItem;
    item->Text = text;
    return item;
}

int Barcode_Encode(BarcodeItem* item, std::int32_t encoding) {
    if (item == nullptr)
        return -1;
    item->BarWidths.clear();
    item->TextPositions.clear();
    item->EncodingName.clear();
    if (encoding < 0 || encoding >= kBarcodeEncodingCount)
        return -1;
    if (encoding != kBarcodeAny)
        return EncodeWith(*item, encoding) ? 0 : -1;
    for (const std::int32_t candidate : kAutomaticOrder) {
        if (EncodeWith(*item, candidate))
            return 0;
    }
    return -1;
}

void Barcode_Delete(BarcodeItem* item) {
    delete item;
}

std::int32_t DrawBars(const QString& text, std::int32_t encoding, QPainter* canvas, std::int32_t x,
                      std::int32_t y, std::int32_t height, std::int32_t barWidth,
                      QString* codeText) {
    // A character beyond Latin-1 has no byte to encode; it is not replaced by a lookalike.
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return -1;
    }
    const BarcodeItemPtr item(Barcode_Create(text.toLatin1().toStdString()));
    if (!item || Barcode_Encode(item.get(), encoding) < 0)
        return -1;

    const std::string& widths = item->BarWidths;
    // Odd indexes are bars, even ones spaces.
    const auto walk = [&widths](auto&& element) {
        for (std::size_t i = 1; i < widths.size(); ++i)
            element(i % 2 == 1, ElementModules(widths[i]));
    };
    std::int64_t modules = 0;
    walk([&modules](bool, int width) { modules += width; });
    // The row must fit the 32-bit coordinates of the canvas.
    if (static_cast<std::int64_t>(barWidth) * modules > std::numeric_limits<std::int32_t>::max())
        return -1;

    const bool draw = canvas != nullptr && height > 0;
    std::int32_t pos = -1;
    walk([&](bool bar, int modulesOfElement) {
        const std::int32_t width = barWidth * modulesOfElement;
        if (bar && draw)
            canvas->fillRect(QRect(x + pos, y, width, height), canvas->brush());
        pos += width;
    });

    if (codeText != nullptr)
        *codeText = QString::fromLatin1(item->EncodingName).toUpper() + QStringLiteral(" : ") +
                    TextOfPositions(item->TextPositions);
    return pos;
}

BarcodePicture DrawBarcode(const QString& code, std::int32_t encoding, QSize boxSize,
                           std::int32_t barWidth) {
    constexpr int kBoxInset = 4;
    constexpr int kMargin = 10;
    constexpr int kBarsBelowHeight = 35;

    const double dotsPerInch = QImage(1, 1, QImage::Format_RGB32).logicalDpiX();
    std::int32_t measured = DrawBars(code, encoding, nullptr, 0, 0, 0, barWidth);
    // Bars wider than a label are not drawn: their picture alone could take gigabytes.
    const bool fits = measured + 1 <= LabelWidthPixels(dotsPerInch);
    if (!fits)
        measured = -1;
    const int height = std::max(1, boxSize.height() - kBoxInset);
    // The bars end at margin + measured; a picture only 4 wider than the measure would cut off
    // the last bars of a code wider than the box.
    const int width = std::max({1, boxSize.width() - kBoxInset, measured + 2 * kMargin});

    BarcodePicture picture;
    picture.Image = QImage(width, height, QImage::Format_RGB32);
    picture.Image.fill(Qt::white);
    QString codeText;
    std::int32_t drawn = -1;
    if (fits) {
        QPainter painter(&picture.Image);
        painter.setBrush(Qt::black);
        drawn = DrawBars(code, encoding, &painter, kMargin, kMargin, height - kBarsBelowHeight,
                         barWidth, &codeText);
    }
    picture.Label = drawn < 1 ? LanguageText(210) : codeText;
    return picture;
}

std::int32_t LabelWidthPixels(double dotsPerInch) {
    return MmToPixels(dotsPerInch, kLabelWidthMm);
}

std::int32_t BarWidthLimit(const QString& text, std::int32_t encoding, std::int32_t labelWidth) {
    // Bars of one pixel end at modules - 1.
    const std::int32_t modules = DrawBars(text, encoding, nullptr, 0, 0, 0, 1) + 1;
    if (modules < 1)
        return -1;
    return std::max(labelWidth, 0) / modules;
}

QString LabelTooNarrowText(const QString& limit) {
    const int slot = TextSlot();
    if (slot < 0)
        return {};
    return QString::fromUtf8(kLabelTooNarrowTexts[slot]).arg(limit);
}

QString MillimetreLimitText(std::int32_t pixels, double dotsPerInch, QChar decimalSeparator) {
    constexpr double kMmPerInch = 25.4;
    const double hundredths = std::floor(pixels * kMmPerInch / dotsPerInch * 100.0);
    QString number = QString::number(hundredths / 100.0, 'f', 2);
    number.replace(u'.', decimalSeparator);
    return number + QStringLiteral(" mm");
}

std::int32_t MmToPixels(double dotsPerInch, double mm) {
    constexpr double kInchesPerMm = 0.03937007874015748;
    // The product of decimal sizes carries rounding noise (76.2 mm at 72 dpi is
    // 216.00000000000003); a whole pixel count must not grow by one from it.
    constexpr double kRoundingNoise = 1e-9;
    return WholePixels(std::ceil(mm * dotsPerInch * kInchesPerMm - kRoundingNoise));
}

std::int32_t MmToPixelsX(const QPaintDevice& canvas, double mm) {
    return MmToPixels(canvas.logicalDpiX(), mm);
}

std::int32_t MmToPixelsY(const QPaintDevice& canvas, double mm) {
    return MmToPixels(canvas.logicalDpiY(), mm);
}

double ParseNumber(const QString& text, double fallback, QChar decimalSeparator) {
    if (text.trimmed().isEmpty())
        return fallback;
    int others = 0;
    qsizetype markAt = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9')
            continue;
        if (i == 0 && (c == u'-' || c == u'+'))
            continue;
        ++others;
        markAt = i;
    }
    QString number = text;
    if (others == 1) {
        const QChar mark = text[markAt];
        if (mark != decimalSeparator && mark != u'.' && mark != u',')
            return fallback;
        number[markAt] = u'.';
    } else if (others > 1) {
        return fallback;
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? value : fallback;
}

std::optional<double> ReadSizeNumber(const QString& text, QChar decimalSeparator) {
    QString number = text.trimmed();
    bool digit = false;
    bool mark = false;
    for (qsizetype i = 0; i < number.size(); ++i) {
        const QChar c = number[i];
        if (c >= u'0' && c <= u'9') {
            digit = true;
        } else if (i == 0 && (c == u'-' || c == u'+')) {
            continue;
        } else if (!mark && (c == decimalSeparator || c == u'.' || c == u',')) {
            mark = true;
            number[i] = u'.';
        } else {
            return std::nullopt;
        }
    }
    if (!digit)
        return std::nullopt;
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::int32_t BarWidthPixels(const QString& text, double fallback, bool millimetres,
                            double dotsPerInch, QChar decimalSeparator) {
    const auto toPixels = [&](double size) {
        return millimetres ? MmToPixels(dotsPerInch, size) : WholePixels(size);
    };
    // A width of 0 or below would draw no bars or bars running backwards.
    const std::int32_t pixels = toPixels(ParseNumber(text, fallback, decimalSeparator));
    return pixels > 0 ? pixels : toPixels(fallback);
}

QChar FilterSizeKey(QChar key, const QString& editText, bool millimetres, QChar decimalSeparator) {
    if (key == u'.' || key == u',') {
        if (millimetres && !editText.contains(decimalSeparator))
            return decimalSeparator;
        return {};
    }
    if ((key >= u'0' && key <= u'9') || key == u'\b' || key == u'-')
        return key;
    return {};
}
