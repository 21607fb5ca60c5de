#include "app/files/ReportFile.h"

#include "app/files/GraphicValueFile.h"

#include <QDataStream>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>

#include <algorithm>

namespace {

constexpr char kMagic[8] = {'Q', 'N', 'T', 'L', 'Q', 'R', 'P', '1'};
constexpr quint16 kVersion = 1;
// Bounds that no real report reaches; a file beyond them is refused before anything is allocated.
constexpr quint32 kMaxPages = 100000;
constexpr quint32 kMaxSteps = 1000000;

void WriteStep(QDataStream& out, const TReportStep& step) {
    out << quint8(step.StepKind) << step.Rect << step.Points << step.Text << step.FontFamily
        << step.FontSize << step.Bold << qint32(step.Alignment) << step.Colour << step.PenWidth
        << step.Image;
}

bool ReadStep(QDataStream& in, TReportStep& step) {
    quint8 kind = 0;
    qint32 alignment = 0;
    in >> kind >> step.Rect >> step.Points >> step.Text >> step.FontFamily >> step.FontSize >>
        step.Bold >> alignment >> step.Colour >> step.PenWidth >> step.Image;
    if (kind < quint8(TReportStep::Kind::Text) || kind > quint8(TReportStep::Kind::Fill))
        return false;
    step.StepKind = static_cast<TReportStep::Kind>(kind);
    step.Alignment = alignment;
    return in.status() == QDataStream::Ok;
}

void PlayStep(QPainter& painter, const TReportStep& step) {
    switch (step.StepKind) {
    case TReportStep::Kind::Text:
        painter.setPen(step.Colour);
        painter.setFont(ReportFont(step.FontFamily, step.FontSize, step.Bold));
        painter.drawText(step.Rect, step.Alignment, step.Text);
        break;
    case TReportStep::Kind::Line:
        if (step.Points.size() == 2) {
            painter.setPen(QPen(step.Colour, step.PenWidth));
            painter.drawLine(step.Points[0], step.Points[1]);
        }
        break;
    case TReportStep::Kind::Frame:
        painter.setPen(QPen(step.Colour, step.PenWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(step.Rect);
        break;
    case TReportStep::Kind::Fill:
        painter.fillRect(step.Rect, step.Colour);
        break;
    case TReportStep::Kind::Picture:
        if (!step.Image.isNull())
            painter.drawImage(step.Rect, step.Image);
        break;
    case TReportStep::Kind::Curve:
        painter.save();
        painter.setClipRect(step.Rect, Qt::IntersectClip);
        painter.setPen(
            QPen(step.Colour, step.PenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(step.Points);
        painter.restore();
        break;
    }
}

class PreviewDialog : public TReportPreview {
public:
    void Show(const TPreparedReport& report) override {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setDocName(report.Title);
        QPrintPreviewDialog dialog(&printer);
        dialog.setWindowTitle(report.Title);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                         [&report](QPrinter* target) { PrintReport(report, *target); });
        dialog.exec();
    }
};

PreviewDialog DefaultPreview;
TReportPreview* CurrentPreview = &DefaultPreview;
std::function<GraphicFileProgress*()> CurrentProgress;

// The progress window for as long as it lives.
class PrintProgress {
public:
    PrintProgress(const TPreparedReport& report)
        : Progress(CurrentProgress ? CurrentProgress() : nullptr) {
        if (Progress)
            Progress->Begin(report.Title, QStringLiteral("Please wait ..."),
                            static_cast<int32_t>(report.Pages.size()));
    }
    ~PrintProgress() {
        if (Progress)
            Progress->End();
    }
    PrintProgress(const PrintProgress&) = delete;
    PrintProgress& operator=(const PrintProgress&) = delete;
    void Page(int done) {
        if (Progress)
            Progress->Step(done);
    }

private:
    GraphicFileProgress* Progress;
};

} // namespace

QFont ReportFont(const QString& family, double size, bool bold) {
    QFont font(family);
    // Report units are device independent; the painter's scale brings them to the device.
    font.setPixelSize(std::max(1, qRound(size)));
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    // Spacing, however small, keeps the shaper from joining letters into ligatures: names and
    // values stay searchable and copyable letter by letter in the PDF.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.1);
    return font;
}

void PlayReportPage(QPainter& painter, const TPreparedReport& report, int page,
                    const QRectF& target) {
    if (page < 0 || page >= report.Pages.size() || report.Sheet.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(target.topLeft());
    painter.scale(target.width() / report.Sheet.width(), target.height() / report.Sheet.height());
    for (const TReportStep& step : report.Pages[page].Steps)
        PlayStep(painter, step);
    painter.restore();
}

bool PrintReport(const TPreparedReport& report, QPrinter& printer) {
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF target(0, 0, paper.width(), paper.height());
    PrintProgress progress(report);
    for (int page = 0; page < report.Pages.size(); ++page) {
        if (page > 0 && !printer.newPage())
            return false;
        PlayReportPage(painter, report, page, target);
        progress.Page(page + 1);
    }
    return painter.end();
}

void SetReportProgress(std::function<GraphicFileProgress*()> progress) {
    CurrentProgress = std::move(progress);
}

bool PrintReportToPdf(const TPreparedReport& report, const QString& fileName) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(report.Title);
    printer.setCreator(QStringLiteral("Quantrel"));
    return PrintReport(report, printer);
}

bool SaveReportFile(const TPreparedReport& report, const QString& fileName) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(kMagic, sizeof kMagic);
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_6_0);
    out << kVersion << report.Title << report.Sheet << quint32(report.Pages.size());
    for (const TReportPage& page : report.Pages) {
        out << quint32(page.Steps.size());
        for (const TReportStep& step : page.Steps)
            WriteStep(out, step);
    }
    if (out.status() != QDataStream::Ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<TPreparedReport> LoadReportFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    char magic[sizeof kMagic] = {};
    if (file.read(magic, sizeof magic) != qint64(sizeof magic) ||
        !std::equal(std::begin(magic), std::end(magic), std::begin(kMagic)))
        return std::nullopt;
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    quint16 version = 0;
    TPreparedReport report;
    quint32 pages = 0;
    in >> version;
    if (in.status() != QDataStream::Ok || version != kVersion)
        return std::nullopt;
    in >> report.Title >> report.Sheet >> pages;
    if (in.status() != QDataStream::Ok || pages > kMaxPages || report.Sheet.isEmpty())
        return std::nullopt;
    for (quint32 p = 0; p < pages; ++p) {
        quint32 steps = 0;
        in >> steps;
        if (in.status() != QDataStream::Ok || steps > kMaxSteps)
            return std::nullopt;
        TReportPage page;
        for (quint32 s = 0; s < steps; ++s) {
            TReportStep step;
            if (!ReadStep(in, step))
                return std::nullopt;
            page.Steps.append(std::move(step));
        }
        report.Pages.append(std::move(page));
    }
    return report;
}

void TReportBuilder::NewPage() {
    Report.Pages.append(TReportPage());
}

void TReportBuilder::Add(TReportStep step) {
    if (Report.Pages.isEmpty())
        NewPage();
    Report.Pages.last().Steps.append(std::move(step));
}

void TReportBuilder::Text(const QRectF& rect, const QString& text, double size, bool bold,
                          int alignment, const QString& family) {
    if (text.isEmpty())
        return;
    TReportStep step;
    step.StepKind = TReportStep::Kind::Text;
    step.Rect = rect;
    step.Text = text;
    step.FontFamily = family.isEmpty() ? QString::fromLatin1(kReportFontFamily) : family;
    step.FontSize = size;
    step.Bold = bold;
    step.Alignment = alignment;
    step.Colour = Qt::black;
    Add(std::move(step));
}

void TReportBuilder::Line(QPointF from, QPointF to, double width, const QColor& colour) {
    TReportStep step;
    step.StepKind = TReportStep::Kind::Line;
    step.Points = {from, to};
    step.PenWidth = width;
    step.Colour = colour;
    Add(std::move(step));
}

void TReportBuilder::Frame(const QRectF& rect, double width, const QColor& colour) {
    TReportStep step;
    step.StepKind = TReportStep::Kind::Frame;
    step.Rect = rect;
    step.PenWidth = width;
    step.Colour = colour;
    Add(std::move(step));
}

void TReportBuilder::Fill(const QRectF& rect, const QColor& colour) {
    TReportStep step;
    step.StepKind = TReportStep::Kind::Fill;
    step.Rect = rect;
    step.Colour = colour;
    Add(std::move(step));
}

void TReportBuilder::Picture(const QRectF& rect, const QImage& image) {
    if (image.isNull())
        return;
    TReportStep step;
    step.StepKind = TReportStep::Kind::Picture;
    step.Rect = rect;
    // Held as the report file stores it, so that a saved report is the same report: plain pixels
    // without a scale (the step's box places the picture).
    step.Image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                               : QImage::Format_RGB32);
    step.Image.setDevicePixelRatio(1);
    Add(std::move(step));
}

void TReportBuilder::Curve(const QPolygonF& points, const QRectF& clip, double width,
                           const QColor& colour) {
    if (points.isEmpty())
        return;
    TReportStep step;
    step.StepKind = TReportStep::Kind::Curve;
    step.Rect = clip;
    step.Points = points;
    step.PenWidth = width;
    step.Colour = colour;
    Add(std::move(step));
}

double TReportBuilder::TextWidth(const QString& text, double size, bool bold) {
    return QFontMetricsF(ReportFont(QString::fromLatin1(kReportFontFamily), size, bold))
        .horizontalAdvance(text);
}

QString TReportBuilder::Elided(const QString& text, double size, bool bold, double width) {
    return QFontMetricsF(ReportFont(QString::fromLatin1(kReportFontFamily), size, bold))
        .elidedText(text, Qt::ElideRight, width);
}

TReportPreview& ReportPreview() {
    return *CurrentPreview;
}

void SetReportPreview(TReportPreview* preview) {
    CurrentPreview = preview ? preview : &DefaultPreview;
}
