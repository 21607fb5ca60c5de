#include "app/program/Brands.h"

#include <QFileInfo>

int32_t BrandIndex = 0;
QString BrandTitle;
QString BrandFirmName;
QString BrandFileFilter;
QString BrandPrmFilter;
QString BrandWebAddress;

namespace {

// `prefix` is put with its hyphen before each entry; an empty prefix puts nothing.
QString FileFilter(const QString& prefix, bool withReports) {
    const QString p = prefix.isEmpty() ? QString() : prefix + QLatin1Char('-');
    // The blanks after the backup entry are part of the filter as the brands have always shipped
    // it.
    QString filter = p + QStringLiteral("Parameter-Datei (*.PRM)|*.PRM|") + p +
                     QStringLiteral("BackUp-Datei (*.BAK)") + QString(31, QLatin1Char(' ')) +
                     QStringLiteral("|*.BAK|") + p + QStringLiteral("Grafik-Datei (*.GRF)|*.GRF");
    if (withReports)
        filter += QStringLiteral("|Report-Datei (*.QRP)|*.QRP");
    return filter;
}

QString PrmFilter(const QString& prefix) {
    const QString p = prefix.isEmpty() ? QString() : prefix + QLatin1Char('-');
    return p + QStringLiteral("Parameter-Datei (*.PRM)|*.PRM");
}

TBrand Brand(const char* title, const char* firm, const QString& prefix, bool withReports,
             const char* web, const QString& prmPrefix) {
    return {QString::fromLatin1(title), QString::fromLatin1(firm), FileFilter(prefix, withReports),
            PrmFilter(prmPrefix), QString::fromLatin1(web)};
}

} // namespace

const std::array<TBrand, kBrandCount>& BrandTable() {
    static const std::array<TBrand, kBrandCount> table = {
        Brand("Quantrel", "Zequent", QStringLiteral("ZQ"), true, "www.zequent.com//",
              QStringLiteral("ZQ")),
        Brand("Ferrolab Tool", "Osmira", QStringLiteral("KV"), false, "www.osmira.com//",
              QStringLiteral("KV")),
        Brand("Spindo", "Dantrix", QStringLiteral("DX"), false, "www.dantrix.com//",
              QStringLiteral("DX")),
        Brand("Nivora", "NIV", QStringLiteral("NIV"), false, "www.nivora.com//",
              QStringLiteral("NIV")),
        Brand("TramvikConfigurationTool", "Tramvik", QStringLiteral("Tramvik"), true,
              "www.tramvik.com//", QStringLiteral("TRAMVIK")),
        Brand("Prontel", "Prontel", QString(), false, "", QString()),
    };
    return table;
}

QString ApplicationTitle(const QString& programPath) {
    const QString name = QFileInfo(programPath).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

int FindBrand(const QString& title) {
    for (const int row : {0, 1, 2, 4, 3, 5})
        if (BrandTable()[row].Title.compare(title, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

int32_t SelectBrand(const QString& programPath) {
    const int row = FindBrand(ApplicationTitle(programPath));
    BrandIndex = row < 0 ? 0 : row;
    const TBrand none;
    const TBrand& brand = row < 0 ? none : BrandTable()[row];
    BrandTitle = brand.Title;
    BrandFirmName = brand.FirmName;
    BrandFileFilter = brand.FileFilter;
    BrandPrmFilter = brand.PrmFilter;
    BrandWebAddress = brand.WebAddress;
    return BrandIndex;
}
