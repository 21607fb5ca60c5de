#include "app/files/ParameterReport.h"

#include "app/dialogs/Global.h"
#include "app/files/LogInForm.h"
#include "app/model/CamTable.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/program/Brands.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace {

constexpr int kMsgFileNotSaved = 19;
constexpr int kMsgFileNotLoaded = 108;
constexpr int kMsgReportFile = 228;
constexpr int kMsgInDirectory = 229;
constexpr int kMsgWouldBeCreated = 230;

// Character heights in report units (tenths of a millimetre) of the designed point sizes.
constexpr double kPoint = kReportUnitsPerPoint;
constexpr double kHeadLineSize = 20 * kPoint;
constexpr double kMinHeadLineSize = 14 * kPoint;
constexpr double kHeaderSize = 16 * kPoint;
constexpr double kTrackSize = 11 * kPoint;
constexpr double kTextSize = 10 * kPoint;
constexpr double kFooterSize = 8 * kPoint;

// The sheet: a frame 10 mm inside the edge, the bands 5 mm inside the frame, the footer at the
// bottom of the frame.
constexpr double kFrameMargin = 100;
constexpr double kFrameWidth = 5;
constexpr double kLeft = 150;
constexpr double kRight = kA4Width - 150;
constexpr double kTop = 150;
constexpr double kFooterTop = kA4Height - kFrameMargin - 110;
constexpr double kBottom = kFooterTop - 20;

constexpr double kLineHeight = 50;
constexpr double kHeaderHeight = 100;
constexpr double kTrackHeight = 66;
// Detail columns: name, value, unit.
constexpr double kNameLeft = kLeft + 30;
constexpr double kNameWidth = 720;
constexpr double kValueLeft = kNameLeft + kNameWidth + 20;
constexpr double kValueWidth = 760;
constexpr double kUnitLeft = kValueLeft + kValueWidth + 20;

// Device pixels per pixel of the brand logo: about 400 dots per inch at its printed size.
constexpr qreal kLogoScale = 6;

constexpr int kLeftMiddle = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int kRightMiddle = Qt::AlignRight | Qt::AlignVCenter;

const QColor kBandShade(0xE8, 0xE8, 0xE8);
const QColor kRule(0xB0, 0xB0, 0xB0);

class ParameterLayout {
public:
    ParameterLayout(TPreparedReport& report, const QDateTime& printedAt)
        : Report(report), Out(report), PrintedAt(printedAt) {
        StartPage();
    }

    void Title(const TPrintTitle& title, const QImage& barcode, const QImage& brand) {
        const double brandWidth = brand.isNull() ? 0 : 320;
        if (!brand.isNull()) {
            const QSizeF size = QSizeF(brand.size()).scaled(brandWidth, 140, Qt::KeepAspectRatio);
            Out.Picture(QRectF(kRight - size.width(), Y + (140 - size.height()) / 2, size.width(),
                               size.height()),
                        brand);
        }
        // A long device name makes the headline smaller before it is cut.
        const double headWidth = kRight - kLeft - brandWidth - 60;
        double headSize = kHeadLineSize;
        while (headSize > kMinHeadLineSize &&
               TReportBuilder::TextWidth(title.HeadLine, headSize, true) > headWidth)
            headSize -= kPoint;
        Out.Text(QRectF(kLeft, Y, headWidth, 140),
                 TReportBuilder::Elided(title.HeadLine, headSize, true, headWidth), headSize, true);
        Y += 150;
        Out.Line({kLeft, Y}, {kRight, Y}, 4);
        Y += 30;

        // Left: where the print comes from; right: the device and its code.
        double captionWidth = 330;
        for (const QString* caption :
             {&title.DateCaption, &title.ProjectCaption, &title.OwnerCaption, &title.UserCaption,
              &title.MaschNoCaption})
            captionWidth =
                std::max(captionWidth, TReportBuilder::TextWidth(*caption, kTextSize, true) + 40);
        double left = Y;
        const auto pair = [&](const QString& caption, const QString& text) {
            Out.Text(QRectF(kLeft, left, captionWidth, kLineHeight), caption, kTextSize, true);
            Out.Text(QRectF(kLeft + captionWidth, left, 700, kLineHeight),
                     TReportBuilder::Elided(text, kTextSize, false, 700), kTextSize);
            left += kLineHeight;
        };
        pair(title.DateCaption, title.DateText);
        pair(title.ProjectCaption, title.ProjectText);
        pair(title.OwnerCaption, title.OwnerText);
        Out.Text(QRectF(kLeft, left, 1000, kLineHeight), title.ArtNo, kTextSize);
        left += kLineHeight;
        Out.Text(QRectF(kLeft, left, 1000, kLineHeight), title.SerNo, kTextSize);
        left += kLineHeight;
        if (title.LogInShown) {
            pair(title.UserCaption, title.LoggedInUser);
            pair(title.MaschNoCaption, title.MaschNo);
        }

        const double rightColumn = kLeft + 1000;
        double rightCaption = 0;
        for (const QString* caption :
             {&title.DeviceCaption, &title.FirmwareCaption, &title.FirmwareDateCaption})
            rightCaption =
                std::max(rightCaption, TReportBuilder::TextWidth(*caption, kTextSize, true) + 60);
        double right = Y;
        const auto device = [&](const QString& caption, const QString& text) {
            Out.Text(QRectF(rightColumn, right, rightCaption, kLineHeight), caption, kTextSize,
                     true);
            Out.Text(QRectF(rightColumn + rightCaption, right, kRight - rightColumn - rightCaption,
                            kLineHeight),
                     text, kTextSize);
            right += kLineHeight;
        };
        device(title.DeviceCaption, title.DeviceText);
        device(title.FirmwareCaption, title.FirmwareText);
        device(title.FirmwareDateCaption, title.FirmwareDateText);
        right += 20;
        if (title.BarcodeShown && !barcode.isNull()) {
            const QSizeF size =
                QSizeF(barcode.size()).scaled(kRight - rightColumn, 160, Qt::KeepAspectRatio);
            Out.Picture(QRectF(rightColumn, right, size.width(), size.height()), barcode);
            right += size.height() + 10;
        }
        Out.Text(QRectF(rightColumn, right, kRight - rightColumn, kLineHeight), title.BarcodeLabel,
                 kTextSize);
        right += kLineHeight;
        Y = std::max(left, right) + 30;

        qsizetype lines = kPrintCommentLines;
        while (lines > 0 && title.CommentLines[lines - 1].isEmpty())
            --lines;
        Out.Text(QRectF(kLeft, Y, kRight - kLeft, kLineHeight), title.CommentCaption, kTextSize,
                 true);
        Y += kLineHeight;
        for (qsizetype line = 0; line < lines; ++line) {
            Out.Text(QRectF(kLeft + 40, Y, kRight - kLeft - 40, kLineHeight),
                     TReportBuilder::Elided(title.CommentLines[line], kTextSize, false,
                                            kRight - kLeft - 40),
                     kTextSize);
            Y += kLineHeight;
        }
        Y += 20;
        Out.Line({kLeft, Y}, {kRight, Y}, 4);
        Y += 30;
    }

    void Table(const TPrintTable& table) {
        for (qsizetype i = 0; i < table.Records.size(); ++i) {
            const TPrintRecord& record = table.Records[i];
            const bool header = table.HeaderBreak(i);
            const bool track = table.TrackBreak(i) && !record.NOCKENBAHN.isEmpty();
            // A group band stays with its first line.
            Room((header ? kHeaderHeight : 0) + (track ? kTrackHeight : 0) + kLineHeight);
            if (header) {
                Y += 10;
                Out.Fill(QRectF(kLeft, Y, kRight - kLeft, kHeaderHeight - 20), kBandShade);
                Out.Text(QRectF(kLeft + 20, Y, kRight - kLeft - 40, kHeaderHeight - 20),
                         record.HEADER, kHeaderSize, true);
                Y += kHeaderHeight - 10;
            }
            if (track) {
                Out.Text(QRectF(kLeft + 20, Y, kRight - kLeft - 40, kTrackHeight),
                         record.NOCKENBAHN, kTrackSize, true);
                Y += kTrackHeight;
            }
            Out.Text(QRectF(kNameLeft, Y, kNameWidth, kLineHeight),
                     TReportBuilder::Elided(record.PRMNAME, kTextSize, false, kNameWidth),
                     kTextSize);
            Out.Text(QRectF(kValueLeft, Y, kValueWidth, kLineHeight),
                     TReportBuilder::Elided(record.PRMTEXT, kTextSize, false, kValueWidth),
                     kTextSize);
            Out.Text(QRectF(kUnitLeft, Y, kRight - kUnitLeft, kLineHeight),
                     TReportBuilder::Elided(record.PRMUNIT, kTextSize, false, kRight - kUnitLeft),
                     kTextSize);
            Y += kLineHeight;
            Out.Line({kNameLeft, Y - 4}, {kRight - 10, Y - 4}, 1, kRule);
        }
    }

    // The footers go on once the page count is known.
    void Finish() {
        const qsizetype pages = Report.Pages.size();
        const QString when = QLocale().toString(PrintedAt.date(), QLocale::ShortFormat) + "  " +
                             PrintedAt.time().toString(QStringLiteral("hh:mm:ss"));
        for (qsizetype page = 0; page < pages; ++page) {
            TPreparedReport single;
            single.Pages.append(TReportPage());
            TReportBuilder footer(single);
            footer.Line({kLeft, kFooterTop}, {kRight, kFooterTop}, 2);
            footer.Text(QRectF(kLeft, kFooterTop + 10, 600, 60),
                        QString::number(page + 1) + " / " + QString::number(pages), kFooterSize);
            footer.Text(QRectF(kRight - 800, kFooterTop + 10, 800, 60), when, kFooterSize, false,
                        kRightMiddle);
            Report.Pages[page].Steps.append(single.Pages[0].Steps);
        }
    }

private:
    void StartPage() {
        Out.NewPage();
        Out.Frame(QRectF(kFrameMargin, kFrameMargin, kA4Width - 2 * kFrameMargin,
                         kA4Height - 2 * kFrameMargin),
                  kFrameWidth);
        Y = kTop;
    }
    void Room(double height) {
        if (Y + height > kBottom)
            StartPage();
    }

    TPreparedReport& Report;
    TReportBuilder Out;
    QDateTime PrintedAt;
    double Y = kTop;
};

QString DataFolder() {
    return Config.DataPath.isEmpty() ? Config.ProgramDir + QStringLiteral("Data") : Config.DataPath;
}

} // namespace

QImage BrandPictureForPrint() {
    const int row = BrandIndex >= 0 && BrandIndex < kBrandCount && BrandIndex != 5 ? BrandIndex : 0;
    return BrandLogo(row, kLogoScale).toImage();
}

TPrintLogIn LogInForPrint() {
    if (!LogInForm)
        return {};
    return {LogInForm->EditUser->text(), LogInForm->EditMaschNo->text()};
}

TPreparedReport LayoutParameterPrint(const TPrintTitle& title, const TPrintTable& table,
                                     const QImage& barcode, const QImage& brand,
                                     const QDateTime& printedAt) {
    TPreparedReport report;
    report.Title = QStringLiteral("Parameter-Print");
    ParameterLayout layout(report, printedAt);
    layout.Title(title, barcode, brand);
    layout.Table(table);
    layout.Finish();
    return report;
}

void PreviewSavedReport(const QString& fileName) {
    const std::optional<TPreparedReport> report = LoadReportFile(fileName);
    if (!report) {
        AppDialogs().Message(DialogKind::Error, LanguageText(kMsgFileNotLoaded), Ok);
        return;
    }
    ReportPreview().Show(*report);
}

TQuickReport2::TQuickReport2(TMain& window) : Window(window) {
    CheckBde();
}

bool TQuickReport2::CheckBde() {
    return true;
}

void TQuickReport2::PreviewSavedReport(const QString& fileName) {
    ::PreviewSavedReport(fileName);
}

TPrintTitleSource TQuickReport2::TitleSource() const {
    TPrintTitleSource source;
    const TMain& w = Window;
    source.DeviceComboText = w.LoadedDeviceName();
    if (w.DevFileDate)
        source.TypeFileDate = w.DevFileDate->text();
    if (w.EditProjectText)
        source.Project = w.EditProjectText->text();
    if (w.EditOwnerText)
        source.Owner = w.EditOwnerText->text();
    source.ArtShown = !w.ArtLabel->isHidden();
    source.ArtText = w.ArtLabel->text();
    source.SerShown = !w.SerLabel->isHidden();
    source.SerText = w.SerLabel->text();
    if (w.Memo1 && !w.Memo1->toPlainText().isEmpty())
        source.Memo = w.Memo1->toPlainText().split(QLatin1Char('\n'));
    source.Device = w.DeviceLabel->text();
    source.Firmware = w.FirmwareLabel->text();
    source.FirmwareDate = w.FirmwareDateLabel->text();
    source.ZQICText = w.ZQICValue->text();
    source.HashDevice = w.HashDevice;
    if (source.HashDevice && LogIn)
        source.LogIn = LogIn();
    return source;
}

void TQuickReport2::BuildParameterPrint(bool toFile) {
    // 1.
    const TPrintTitle title = BuildPrintTitle(TitleSource());
    const QImage barcode =
        title.BarcodeShown && BarcodePicture ? BarcodePicture(Window.ZQICValue->text()) : QImage();
    const QImage brand = BrandPicture ? BrandPicture() : QImage();
    // 2. to 5.
    TPrintTable table;
    if (Window.PageControl1 && PrmComboList)
        table = BuildPrintTable(CollectPrintPages(*Window.PageControl1, *PrmComboList),
                                FindCamNames(*PrmComboList), std::span<const TCamRow>(CamTable));
    const QDateTime now = Now();
    Prepared = LayoutParameterPrint(title, table, barcode, brand, now);
    // 6.
    if (!toFile) {
        ReportPreview().Show(Prepared);
        return;
    }
    const QString name = SavedReportName(Window.ArtLabel->text(), Window.SerLabel->text(),
                                         QLocale().toString(now.date(), QLocale::ShortFormat),
                                         now.time().toString(QStringLiteral("hh:mm:ss")));
    const QString folder = DataFolder();
    QDir().mkpath(folder);
    SavedFileName = QDir(folder).filePath(name);
    if (!SaveReportFile(Prepared, SavedFileName)) {
        // Nothing tells the user of a report file that is not there.
        SavedFileName.clear();
        AppDialogs().Message(DialogKind::Error, LanguageText(kMsgFileNotSaved), Ok);
        return;
    }
    AppDialogs().Message(DialogKind::Information,
                         LanguageText(kMsgReportFile) + name + LanguageText(kMsgInDirectory) +
                             folder + LanguageText(kMsgWouldBeCreated),
                         Ok);
}
