// The barcode label: encoding through libzint, the bars drawn from the bar widths, the label text,
// sizes in millimetres and the edits' key filter.
#include "app/tools/Barcode.h"

#include "app/model/LanguageTable.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Module patterns of Code 128 (bar, space, bar, space, bar, space), from the code's symbol table.
constexpr const char* kStartB = "211214";       // value 104
constexpr const char* kLetterE = "132113";      // value 37
constexpr const char* kLetterB = "131123";      // value 34
constexpr const char* kDigit1 = "123221";       // value 17
constexpr const char* kDigit2 = "223211";       // value 18
constexpr const char* kDigit3 = "221132";       // value 19
constexpr const char* kDigit4 = "221231";       // value 20
constexpr const char* kDigit5 = "213212";       // value 21
constexpr const char* kDigit6 = "223112";       // value 22
constexpr const char* kCheckValue46 = "113321"; // value 46
constexpr const char* kStop = "2331112";

// "EB123456" in subset B: the check value is (104 + 1*37 + 2*34 + 3*17 + 4*18 + 5*19 + 6*20 +
// 7*21 + 8*22) mod 103 = 870 mod 103 = 46.
std::string ExpectedEB123456Widths() {
    return std::string("0") + kStartB + kLetterE + kLetterB + kDigit1 + kDigit2 + kDigit3 +
           kDigit4 + kDigit5 + kDigit6 + kCheckValue46 + kStop;
}

// One scan line of `image` at `y` as '1' for black and '0' for white pixels.
std::string ScanLine(const QImage& image, int y) {
    std::string line;
    for (int x = 0; x < image.width(); ++x)
        line += image.pixelColor(x, y) == QColor(Qt::black) ? '1' : '0';
    return line;
}

// The pixels of a row of elements whose first bar starts at `start`, each module `barWidth` wide.
std::string ExpectedScanLine(const std::string& widths, int start, int barWidth, int lineWidth) {
    std::string line(static_cast<std::size_t>(start), '0');
    for (std::size_t i = 1; i < widths.size(); ++i)
        line += std::string(static_cast<std::size_t>((widths[i] - '0') * barWidth),
                            i % 2 == 1 ? '1' : '0');
    line.resize(static_cast<std::size_t>(lineWidth), '0');
    return line;
}

TEST(Barcode, Code128BWidthsFollowThePublishedModulePatterns) {
    const BarcodeItemPtr item(Barcode_Create("EB123456"));
    ASSERT_EQ(Barcode_Encode(item.get(), kBarcode128B), 0);
    EXPECT_EQ(item->BarWidths, ExpectedEB123456Widths());
    EXPECT_EQ(item->EncodingName, "code 128-B");

    // 10 symbols of 11 modules and the stop of 13: the last position is 123 x barWidth - 1.
    EXPECT_EQ(DrawBars("EB123456", kBarcode128B, nullptr, 0, 0, 0, 1), 122);
    EXPECT_EQ(DrawBars("EB123456", kBarcode128B, nullptr, 0, 0, 0, 3), 368);
}

TEST(Barcode, BarsArePaintedFromOnePixelLeftOfX) {
    QImage image(300, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QString codeText;
    {
        QPainter painter(&image);
        painter.setBrush(Qt::black);
        EXPECT_EQ(DrawBars("EB123456", kBarcode128B, &painter, 10, 5, 20, 2, &codeText), 245);
    }
    const std::string expected = ExpectedScanLine(ExpectedEB123456Widths(), 9, 2, image.width());
    EXPECT_EQ(ScanLine(image, 5), expected);
    EXPECT_EQ(ScanLine(image, 24), expected);
    EXPECT_EQ(ScanLine(image, 4), std::string(300, '0'));
    EXPECT_EQ(ScanLine(image, 25), std::string(300, '0'));
    EXPECT_EQ(codeText, "CODE 128-B : EB123456");
}

TEST(Barcode, MeasuringDrawsNothing) {
    QImage image(300, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setBrush(Qt::black);
        EXPECT_EQ(DrawBars("EB123456", kBarcode128B, &painter, 10, 5, 0, 1), 122);
        EXPECT_EQ(DrawBars("EB123456", kBarcode128B, &painter, 10, 5, -8, 1), 122);
    }
    for (int y = 0; y < image.height(); ++y)
        ASSERT_EQ(ScanLine(image, y), std::string(300, '0')) << "line " << y;
}

TEST(Barcode, EachEncodingNamesItselfInTheLabel) {
    const struct {
        std::int32_t encoding;
        const char* text;
        const char* label;
    } cases[] = {
        {kBarcodeAny, "EB123456", "CODE 128-B : EB123456"},
        {kBarcodeAny, "123456789012", "EAN : 1234567890128"},
        {kBarcodeEan, "1234567", "EAN : 12345670"},
        {kBarcodeUpc, "12345678901", "UPC : 123456789012"},
        {kBarcodeIsbn, "9780306406157", "ISBN : 9780306406157"},
        {kBarcode39, "EB123456", "CODE 39 : *EB123456*"},
        {kBarcode128, "EB123456", "CODE 128 : EB123456"},
        {kBarcode128C, "123456", "CODE 128-C : 123456"},
        {kBarcode128B, "EB123456", "CODE 128-B : EB123456"},
        {kBarcodeI25, "12345", "INTERLEAVED 2 OF 5 : 012345"},
        {kBarcodeCodabar, "A1234B", "CODABAR : A1234B"},
        {kBarcodePlessey, "1234", "PLESSEY : 1234"},
        {kBarcode93, "EB123456", "CODE 93 : EB123456"},
        // A ':' of the code is a character of the label, not a separator of the positions.
        {kBarcode128B, "AB:12", "CODE 128-B : AB:12"},
    };
    for (const auto& c : cases) {
        QString codeText;
        EXPECT_GT(DrawBars(c.text, c.encoding, nullptr, 0, 0, 0, 1, &codeText), 0)
            << c.encoding << " " << c.text;
        EXPECT_EQ(codeText, c.label) << c.encoding << " " << c.text;
    }

    // MSI carries its check digit behind the text.
    QString msi;
    EXPECT_GT(DrawBars("1234", kBarcodeMsi, nullptr, 0, 0, 0, 1, &msi), 0);
    EXPECT_TRUE(msi.startsWith("MSI : 1234")) << msi.toStdString();
}

TEST(Barcode, TextsAnEncodingCannotExpressFail) {
    const struct {
        std::int32_t encoding;
        QString text;
    } cases[] = {
        {kBarcode128Raw, "104 17 18 19"}, // raw code values: not a form libzint takes
        {kBarcode128C, "12345"},          // odd number of digits
        {kBarcode128C, "EB12"},
        {kBarcode128B, "AB\tC"}, // a control character is not in subset B
        {kBarcode128B, QString::fromUtf8("caf\u00e9")},
        {kBarcode128, QString::fromUtf8("\u20ac1")}, // no byte for the character
        {kBarcodeEan, "EB123456"},
        {kBarcodeCodabar, "EB123456"},
        {kBarcode128B, ""},
        {-1, "EB123456"},
        {kBarcodeEncodingCount, "EB123456"},
    };
    for (const auto& c : cases) {
        QString codeText = "kept";
        QImage image(50, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setBrush(Qt::black);
            EXPECT_EQ(DrawBars(c.text, c.encoding, &painter, 10, 0, 20, 1, &codeText), -1)
                << c.encoding << " " << c.text.toStdString();
        }
        EXPECT_EQ(codeText, "kept");
        EXPECT_EQ(ScanLine(image, 10), std::string(50, '0'));
    }

    // 123 modules of 20,000,000 pixels pass the 32-bit coordinates of any canvas.
    EXPECT_EQ(DrawBars("EB123456", kBarcode128B, nullptr, 0, 0, 0, 20000000), -1);
    EXPECT_EQ(DrawBars("EB123456", kBarcode128B, nullptr, 0, 0, 0, 17000000), 2090999999);

    // A failed encoding leaves no result of an earlier one on the item.
    const BarcodeItemPtr item(Barcode_Create("EB123456"));
    ASSERT_EQ(Barcode_Encode(item.get(), kBarcode128B), 0);
    EXPECT_EQ(Barcode_Encode(item.get(), kBarcode128C), -1);
    EXPECT_TRUE(item->BarWidths.empty());
    EXPECT_TRUE(item->TextPositions.empty());
    EXPECT_TRUE(item->EncodingName.empty());
}

TEST(Barcode, EncodingListHoldsFourteenItems) {
    EXPECT_EQ(BarcodeEncodingItemText(kBarcodeAny), "BARCODE_ANY  (Automatische Auswahl)");
    EXPECT_EQ(BarcodeEncodingItemText(kBarcode128B),
              "BARCODE_128B  (Code 128, alle druckbare ASCII-Zeichen)");
    EXPECT_EQ(BarcodeEncodingItemText(kBarcode93), "BARCODE_93    (Code 93)");
    EXPECT_TRUE(BarcodeEncodingItemText(kBarcodeEncodingCount).isEmpty());
}

TEST(Barcode, PictureOfTheWindow) {
    SetLanguage("ENG");
    const BarcodePicture picture = DrawBarcode("EB123456", kBarcode128B, QSize(200, 100), 1);
    EXPECT_EQ(picture.Image.size(), QSize(196, 96));
    EXPECT_EQ(picture.Label, "CODE 128-B : EB123456");
    // Bars from one pixel left of 10, from y 10 for 96 - 35 pixels.
    const std::string expected = ExpectedScanLine(ExpectedEB123456Widths(), 9, 1, 196);
    EXPECT_EQ(ScanLine(picture.Image, 10), expected);
    EXPECT_EQ(ScanLine(picture.Image, 70), expected);
    EXPECT_EQ(ScanLine(picture.Image, 9), std::string(196, '0'));
    EXPECT_EQ(ScanLine(picture.Image, 71), std::string(196, '0'));
}

TEST(Barcode, LastBarsOfAWideCodeStayInThePicture) {
    // 123 modules of 3 pixels are wider than the box: the picture grows to the bars and margins.
    const BarcodePicture picture = DrawBarcode("EB123456", kBarcode128B, QSize(200, 100), 3);
    ASSERT_EQ(picture.Image.width(), 368 + 20);
    const std::string expected =
        ExpectedScanLine(ExpectedEB123456Widths(), 9, 3, picture.Image.width());
    EXPECT_EQ(ScanLine(picture.Image, 40), expected);
    // The stop pattern ends with a bar of 2 modules, followed by a white margin of 10 pixels.
    EXPECT_EQ(ScanLine(picture.Image, 40).substr(372), "111111" + std::string(10, '0'));
}

TEST(Barcode, FailedPictureIsEmptyWithTheFailureMessage) {
    SetLanguage("ENG");
    const BarcodePicture picture = DrawBarcode("EB123456", kBarcode128C, QSize(200, 100), 1);
    EXPECT_EQ(picture.Label, LanguageText(210));
    EXPECT_EQ(picture.Label, "Failure ");
    EXPECT_EQ(picture.Image.size(), QSize(196, 96));
    for (int y = 0; y < picture.Image.height(); ++y)
        ASSERT_EQ(ScanLine(picture.Image, y), std::string(196, '0')) << "line " << y;
}

TEST(Barcode, MillimetresRoundUpToWholePixels) {
    const struct {
        double dpi, mm;
        std::int32_t pixels;
    } cases[] = {
        {96, 0.3, 2},    // 1.134
        {96, 1, 4},      // 3.78
        {96, 25.4, 96},  // exactly one inch
        {72, 76.2, 216}, // exactly three inches, 216.00000000000003 in doubles
        {300, 10.8, 128}, {600, 0.3, 8}, {96, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MmToPixels(c.dpi, c.mm), c.pixels) << c.mm << " mm at " << c.dpi;

    // The canvas's own resolution in each direction: 300 and 600 dots per inch.
    QImage canvas(10, 10, QImage::Format_RGB32);
    canvas.setDotsPerMeterX(11811);
    canvas.setDotsPerMeterY(23622);
    EXPECT_EQ(MmToPixelsX(canvas, 1), 12); // 11.81
    EXPECT_EQ(MmToPixelsY(canvas, 1), 24); // 23.62
}

TEST(Barcode, SizeTextsAndTheirDefaults) {
    const struct {
        const char* text;
        QChar separator;
        double value;
    } cases[] = {
        {"", u',', 7},      {"  ", u',', 7},    {"2", u',', 2},       {"0,3", u',', 0.3},
        {"0.3", u',', 0.3}, {"0,3", u'.', 0.3}, {"-1,5", u',', -1.5}, {"+2", u',', 2},
        {"0,3,", u',', 7},  {"1.2.3", u'.', 7}, {"1a", u',', 7},      {"-", u',', 7},
        {"2-", u',', 7},    {" 5", u',', 7},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ParseNumber(c.text, 7, c.separator), c.value) << '"' << c.text << '"';
}

// What the print and the clipboard take from a size edit: a number or nothing, never a default.
TEST(Barcode, SizeTextIsANumberOrNothing) {
    const struct {
        const char* text;
        QChar separator;
        std::optional<double> value;
    } cases[] = {
        {"0,3", u'.', 0.3},
        {"0.3", u',', 0.3},
        {"0,3", u',', 0.3},
        {" 10,8 ", u'.', 10.8},
        {"+2", u'.', 2},
        {"-1,5", u'.', -1.5},
        {",5", u'.', 0.5},
        {"2.", u'.', 2},
        {"0,300.00005-59999", u'.', std::nullopt},
        {"0,300.00005-59999", u',', std::nullopt},
        {"1,2,3", u',', std::nullopt},
        {"0,3,", u'.', std::nullopt},
        {"", u'.', std::nullopt},
        {"  ", u'.', std::nullopt},
        {"-", u'.', std::nullopt},
        {",", u'.', std::nullopt},
        {"2-", u'.', std::nullopt},
        {"0.3mm", u'.', std::nullopt},
        {"1e3", u'.', std::nullopt},
        {"0x10", u'.', std::nullopt},
        {"1 000", u'.', std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<double> read = ReadSizeNumber(c.text, c.separator);
        ASSERT_EQ(read.has_value(), c.value.has_value()) << '"' << c.text << '"';
        if (read) {
            EXPECT_DOUBLE_EQ(*read, *c.value) << '"' << c.text << '"';
        }
    }
    EXPECT_FALSE(ReadSizeNumber(QString(400, u'9'), u'.').has_value()) << "beyond a double";
}

TEST(Barcode, BarWidthOfZeroOrBelowUsesTheDefault) {
    const struct {
        const char* text;
        double fallback;
        bool mm;
        double dpi;
        std::int32_t pixels;
    } cases[] = {
        {"3", 1, false, 96, 3},      {"2,7", 1, false, 96, 2}, // whole pixels
        {"0", 1, false, 96, 1},      {"-2", 1, false, 96, 1},
        {"0,5", 1, false, 96, 1},                                      // truncates to 0
        {"", 1, false, 96, 1},       {"99999999999", 1, false, 96, 1}, // beyond any canvas
        {"0,3", 1, true, 96, 2},     {"0", 1, true, 96, 4},            // 1 mm
        {"-1", 1, true, 96, 4},      {"1,,", 1, true, 96, 4},
        {"0", 0.3, true, 600, 8}, // on paper: 0.3 mm
        {"-0,3", 0.3, true, 600, 8}, {"0,5", 0.3, true, 600, 12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BarWidthPixels(c.text, c.fallback, c.mm, c.dpi, u','), c.pixels)
            << '"' << c.text << "\" mm " << c.mm;
}

// A label is at most an A4 sheet's long side wide: 1123 pixels at 96 dpi. "EB123456" in Code 128B
// has 123 modules, so bars of 9 pixels fit and bars of 10 do not.
TEST(Barcode, BarsWiderThanALabelAreNotDrawn) {
    SetLanguage("ENG");
    EXPECT_EQ(LabelWidthPixels(96), 1123);
    EXPECT_EQ(LabelWidthPixels(1200), 14032);
    EXPECT_EQ(BarWidthLimit("EB123456", kBarcode128B, 1123), 9);
    EXPECT_EQ(BarWidthLimit("EB123456", kBarcode128B, 123), 1);
    EXPECT_EQ(BarWidthLimit("EB123456", kBarcode128B, 122), 0) << "not even one pixel fits";
    EXPECT_EQ(BarWidthLimit("EB123456", kBarcode128C, 1123), -1) << "no encoding";

    ASSERT_EQ(QImage(1, 1, QImage::Format_RGB32).logicalDpiX(), 96);
    const BarcodePicture widest = DrawBarcode("EB123456", kBarcode128B, QSize(200, 100), 9);
    EXPECT_EQ(widest.Label, "CODE 128-B : EB123456");
    EXPECT_EQ(widest.Image.width(), 123 * 9 - 1 + 20);
    EXPECT_EQ(ScanLine(widest.Image, 40),
              ExpectedScanLine(ExpectedEB123456Widths(), 9, 9, widest.Image.width()));

    const BarcodePicture tooWide = DrawBarcode("EB123456", kBarcode128B, QSize(200, 100), 10);
    EXPECT_EQ(tooWide.Label, "Failure ");
    EXPECT_EQ(tooWide.Image.size(), QSize(196, 96));
    for (int y = 0; y < tooWide.Image.height(); ++y)
        ASSERT_EQ(ScanLine(tooWide.Image, y), std::string(196, '0')) << "line " << y;
}

TEST(Barcode, RefusalNamesTheWidestWidth) {
    // Hundredths of a millimetre rounded down, so that the width named still fits.
    EXPECT_EQ(MillimetreLimitText(9, 96, u','), "2,38 mm");
    EXPECT_EQ(MmToPixels(96, 2.38), 9);
    EXPECT_EQ(MillimetreLimitText(80, 1200, u'.'), "1.69 mm");
    EXPECT_EQ(MmToPixels(1200, 1.69), 80);
    EXPECT_EQ(MillimetreLimitText(0, 96, u','), "0,00 mm");

    SetLanguage("ENG");
    EXPECT_EQ(LabelTooNarrowText("9 Pixel"),
              "The code does not fit on the label!\nSingle LineWidth at most 9 Pixel");
    SetLanguage("GER");
    EXPECT_EQ(LabelTooNarrowText("2,38 mm"),
              "Der Code passt nicht auf das Etikett!\nEinzel-Linienbreite höchstens 2,38 mm");
    for (const char* code : {"ITA", "FRA", "ESP"}) {
        SetLanguage(code);
        EXPECT_TRUE(LabelTooNarrowText("1 Pixel").endsWith(" 1 Pixel")) << code;
    }
    SetLanguage("SWE");
    EXPECT_TRUE(LabelTooNarrowText("1 Pixel").isEmpty()) << "no texts in this language";
    SetLanguage("GER");
}

TEST(Barcode, KeyFilterOfTheSizeEdits) {
    const QChar dropped;
    const struct {
        QChar key;
        const char* editText;
        bool mm;
        QChar separator;
        QChar result;
    } cases[] = {
        {u',', "1", true, u',', u','},     {u'.', "1", true, u',', u','},
        {u',', "1", true, u'.', u'.'},     {u',', "1,5", true, u',', dropped},
        {u'.', "0,3", true, u'.', u'.'}, // the edit holds no '.' separator yet
        {u'.', "1", false, u',', dropped}, {u',', "1", false, u',', dropped},
        {u'7', "1", false, u',', u'7'},    {u'0', "", true, u',', u'0'},
        {u'\b', "1", false, u',', u'\b'},  {u'-', "", false, u',', u'-'},
        {u'a', "", true, u',', dropped},   {u' ', "", true, u',', dropped},
        {u'+', "", true, u',', dropped},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterSizeKey(c.key, c.editText, c.mm, c.separator), c.result)
            << "key " << static_cast<int>(c.key.unicode()) << " in \"" << c.editText << "\" mm "
            << c.mm;
}

// A barcode reader of the Debian archive (zbar-tools) reads the picture back.
TEST(Barcode, ReaderDecodesThePicture) {
    const QString zbarimg = QStandardPaths::findExecutable("zbarimg");
    if (zbarimg.isEmpty())
        GTEST_SKIP() << "zbarimg (package zbar-tools) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    const struct {
        std::int32_t encoding;
        const char* text;
        const char* read;
    } cases[] = {
        {kBarcode128B, "EB123456", "EB123456"}, {kBarcode128, "Quantrel-7", "Quantrel-7"},
        {kBarcode128C, "20261217", "20261217"}, {kBarcode39, "EB123456", "EB123456"},
        {kBarcode93, "EB123456", "EB123456"},   {kBarcodeEan, "123456789012", "1234567890128"},
        {kBarcodeI25, "123456", "123456"},
    };
    int index = 0;
    for (const auto& c : cases) {
        const BarcodePicture picture = DrawBarcode(c.text, c.encoding, QSize(300, 120), 2);
        const QString file = dir.filePath(QString("code%1.png").arg(index++));
        ASSERT_TRUE(picture.Image.save(file));
        QProcess reader;
        reader.start(zbarimg, {"--raw", "-q", file});
        ASSERT_TRUE(reader.waitForFinished(60000));
        EXPECT_EQ(QString::fromLatin1(reader.readAllStandardOutput()).trimmed(), c.read)
            << c.encoding << " " << c.text;
    }
}

} // namespace
