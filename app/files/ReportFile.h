// Prepared reports: the pages of a print as recorded drawing steps, in tenths of a millimetre on
// an A4 portrait sheet. A report is laid out once; the preview, the printer, a PDF file and a
// saved report file (".qrp") all play the same recorded pages, so a saved report shows exactly
// what was printed.
//
// The report file is our own container:
//   "QNTLQRP1" (8 bytes), format version (quint16), then a QDataStream (Qt 6.0 format) with the
//   report title, the sheet size, the page count and per page its steps.
// A file that is not such a container, of a newer version, or cut short loads as nothing.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

class GraphicFileProgress;
class QFont;
class QPainter;
class QPrinter;

// Tenths of a millimetre per millimetre.
inline constexpr double kReportUnitsPerMm = 10.0;
// Report units per typographic point (0.3528 mm): character heights of the designed point sizes.
inline constexpr double kReportUnitsPerPoint = 0.3528 * kReportUnitsPerMm;
// A4 portrait in report units.
inline constexpr double kA4Width = 2100.0;
inline constexpr double kA4Height = 2970.0;

struct TReportStep {
    enum class Kind : quint8 { Text = 1, Line = 2, Frame = 3, Picture = 4, Curve = 5, Fill = 6 };
    Kind StepKind = Kind::Text;
    QRectF Rect;         // Text, Frame, Picture, Fill: the box; Curve: the clip box
    QPolygonF Points;    // Line: two points; Curve: the polyline
    QString Text;        // Text
    QString FontFamily;  // Text
    double FontSize = 0; // Text: character height in report units
    bool Bold = false;   // Text
    int Alignment = 0;   // Text: Qt::Alignment flags
    QColor Colour;       // pen (Text, Line, Frame, Curve) or brush (Fill)
    double PenWidth = 0; // Line, Frame, Curve, in report units
    QImage Image;        // Picture
    bool operator==(const TReportStep&) const = default;
};

struct TReportPage {
    QList<TReportStep> Steps;
};

struct TPreparedReport {
    QString Title;
    QSizeF Sheet{kA4Width, kA4Height};
    QList<TReportPage> Pages;
};

// Records steps onto the pages of a report.
class TReportBuilder {
public:
    explicit TReportBuilder(TPreparedReport& report) : Report(report) {}
    // Starts a new page; the steps go to the last page.
    void NewPage();
    void Text(const QRectF& rect, const QString& text, double size, bool bold = false,
              int alignment = 0x81 /* left | vcenter */, const QString& family = {});
    void Line(QPointF from, QPointF to, double width, const QColor& colour = Qt::black);
    void Frame(const QRectF& rect, double width, const QColor& colour = Qt::black);
    void Fill(const QRectF& rect, const QColor& colour);
    void Picture(const QRectF& rect, const QImage& image);
    void Curve(const QPolygonF& points, const QRectF& clip, double width, const QColor& colour);
    // The width of `text` in report units.
    static double TextWidth(const QString& text, double size, bool bold = false);
    static QString Elided(const QString& text, double size, bool bold, double width);

private:
    void Add(TReportStep step);
    TPreparedReport& Report;
};

// The family of every report text: what the printed forms were designed with; the font
// configuration puts the nearest sans-serif face in its place.
inline constexpr char kReportFontFamily[] = "Arial";

// The font a text step is drawn with, at its size in report units.
QFont ReportFont(const QString& family, double size, bool bold);

// Draws `page` into `target` (device coordinates of the painter), scaled from the sheet size.
void PlayReportPage(QPainter& painter, const TPreparedReport& report, int page,
                    const QRectF& target);
// Prints every page on `printer` (A4 portrait, full page), showing the progress page by page;
// false when the painter cannot start.
bool PrintReport(const TPreparedReport& report, QPrinter& printer);
// Where printing shows its progress (asked at each print; none or null: no progress shown).
void SetReportProgress(std::function<GraphicFileProgress*()> progress);
// Prints the report into a PDF file; false when it cannot be written.
bool PrintReportToPdf(const TPreparedReport& report, const QString& fileName);

// The report file; false when it cannot be written whole (nothing is left behind then).
bool SaveReportFile(const TPreparedReport& report, const QString& fileName);
std::optional<TPreparedReport> LoadReportFile(const QString& fileName);

// Where a prepared report is shown. The GUI one opens the print preview modally; tests install
// their own.
class TReportPreview {
public:
    virtual ~TReportPreview() = default;
    virtual void Show(const TPreparedReport& report) = 0;
};

TReportPreview& ReportPreview();
// Installs `preview` (not owned; nullptr restores the print preview dialog).
void SetReportPreview(TReportPreview* preview);
