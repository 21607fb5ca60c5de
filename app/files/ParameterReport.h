// The parameter print ("Parameter-Print"): a title band on the first page, a group band per page
// caption, a group band per cam track, one detail line per parameter (name, value, unit) and a
// page footer with page number, date and time, inside a frame on every A4 page.
#pragma once

#include "app/files/PrintTable.h"
#include "app/files/ReportFile.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <functional>

class TMain;

// Lays out the print. `barcode` is drawn only when the title shows it; `brand` may be null.
TPreparedReport LayoutParameterPrint(const TPrintTitle& title, const TPrintTable& table,
                                     const QImage& barcode, const QImage& brand,
                                     const QDateTime& printedAt);

// Loads a saved report and shows it in the preview; an unreadable file: message 108.
void PreviewSavedReport(const QString& fileName);

// The title band's logo: the selected brand's, drawn sharp enough for print. Brand row 5 keeps
// the form's own picture, the program's first brand.
QImage BrandPictureForPrint();
// The user and machine named in the log-in form; none before the first log-in.
TPrintLogIn LogInForPrint();

class TQuickReport2 {
public:
    explicit TQuickReport2(TMain& window);

    // Fills the print from the main window and previews it, or (toFile) saves it as a report
    // file in the data folder and tells the user where.
    void BuildParameterPrint(bool toFile);
    void PreviewSavedReport(const QString& fileName);
    // The print needs no database engine here: always ready.
    bool CheckBde();

    // The barcode form's picture of `code`; none: a blank picture.
    std::function<QImage(const QString& code)> BarcodePicture;
    // The brand logo of the title band; none keeps the band without one.
    std::function<QImage()> BrandPicture = BrandPictureForPrint;
    // The log-in form's user and machine; none: both empty.
    std::function<TPrintLogIn()> LogIn = LogInForPrint;
    // The moment a print is made (footer, and the saved report's name).
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    // The report of the last build, and the file it was saved to (toFile only).
    TPreparedReport Prepared;
    QString SavedFileName;

private:
    TPrintTitleSource TitleSource() const;
    TMain& Window;
};
