#include "app/program/Brands.h"

#include <gtest/gtest.h>

namespace {

TEST(Brands, TitleIsTheProgramFileNameUpToItsFirstDot) {
    EXPECT_EQ(ApplicationTitle(QStringLiteral("/opt/zq/Quantrel")), QStringLiteral("Quantrel"));
    EXPECT_EQ(ApplicationTitle(QStringLiteral("./Spindo.bin.old")), QStringLiteral("Spindo"));
    EXPECT_EQ(ApplicationTitle(QStringLiteral("/a.b/Ferrolab Tool.exe")),
              QStringLiteral("Ferrolab Tool"));
    EXPECT_EQ(ApplicationTitle(QStringLiteral("Prontel")), QStringLiteral("Prontel"));
}

TEST(Brands, ProgramNameSelectsTheRowWithoutRegardToCase) {
    const struct {
        const char* Program;
        int Row;
    } cases[] = {
        {"/usr/bin/Quantrel", 0},
        {"/usr/bin/ferrolab tool", 1},
        {"SPINDO.exe", 2},
        {"nivora", 3},
        {"/x/TramvikConfigurationTool", 4},
        {"prontel", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Program);
        EXPECT_EQ(SelectBrand(QString::fromLatin1(c.Program)), c.Row);
        EXPECT_EQ(BrandTitle, BrandTable()[c.Row].Title);
        EXPECT_EQ(BrandFirmName, BrandTable()[c.Row].FirmName);
        EXPECT_EQ(BrandFileFilter, BrandTable()[c.Row].FileFilter);
        EXPECT_EQ(BrandPrmFilter, BrandTable()[c.Row].PrmFilter);
        EXPECT_EQ(BrandWebAddress, BrandTable()[c.Row].WebAddress);
    }
}

TEST(Brands, UnknownProgramNameLeavesRowZeroWithEmptyTexts) {
    SelectBrand(QStringLiteral("/usr/bin/Spindo"));
    EXPECT_EQ(SelectBrand(QStringLiteral("/usr/bin/Quantrel2")), 0);
    EXPECT_TRUE(BrandTitle.isEmpty());
    EXPECT_TRUE(BrandFirmName.isEmpty());
    EXPECT_TRUE(BrandFileFilter.isEmpty());
    EXPECT_TRUE(BrandPrmFilter.isEmpty());
    EXPECT_TRUE(BrandWebAddress.isEmpty());
}

TEST(Brands, FiltersAndFirmNamesAsShipped) {
    const QString blanks(31, QLatin1Char(' '));
    const auto& t = BrandTable();
    EXPECT_EQ(t[0].FileFilter,
              QStringLiteral("ZQ-Parameter-Datei (*.PRM)|*.PRM|ZQ-BackUp-Datei (*.BAK)") + blanks +
                  QStringLiteral("|*.BAK|ZQ-Grafik-Datei (*.GRF)|*.GRF|Report-Datei "
                                 "(*.QRP)|*.QRP"));
    EXPECT_EQ(t[2].FileFilter,
              QStringLiteral("DX-Parameter-Datei (*.PRM)|*.PRM|DX-BackUp-Datei (*.BAK)") + blanks +
                  QStringLiteral("|*.BAK|DX-Grafik-Datei (*.GRF)|*.GRF"));
    EXPECT_EQ(
        t[4].FileFilter,
        QStringLiteral("Tramvik-Parameter-Datei (*.PRM)|*.PRM|Tramvik-BackUp-Datei (*.BAK)") +
            blanks +
            QStringLiteral("|*.BAK|Tramvik-Grafik-Datei (*.GRF)|*.GRF|Report-Datei (*.QRP)|*.QRP"));
    EXPECT_EQ(t[5].FileFilter,
              QStringLiteral("Parameter-Datei (*.PRM)|*.PRM|BackUp-Datei (*.BAK)") + blanks +
                  QStringLiteral("|*.BAK|Grafik-Datei (*.GRF)|*.GRF"));

    const char* prmFilters[] = {
        "ZQ-Parameter-Datei (*.PRM)|*.PRM",      "KV-Parameter-Datei (*.PRM)|*.PRM",
        "DX-Parameter-Datei (*.PRM)|*.PRM",      "NIV-Parameter-Datei (*.PRM)|*.PRM",
        "TRAMVIK-Parameter-Datei (*.PRM)|*.PRM", "Parameter-Datei (*.PRM)|*.PRM"};
    const char* firms[] = {"Zequent", "Osmira", "Dantrix", "NIV", "Tramvik", "Prontel"};
    for (int row = 0; row < kBrandCount; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(t[row].PrmFilter, QLatin1String(prmFilters[row]));
        EXPECT_EQ(t[row].FirmName, QLatin1String(firms[row]));
        // Only rows 0 and 4 offer report files; only row 5 has no web address.
        EXPECT_EQ(t[row].FileFilter.endsWith(QLatin1String("|Report-Datei (*.QRP)|*.QRP")),
                  row == 0 || row == 4);
        EXPECT_EQ(t[row].WebAddress.isEmpty(), row == 5);
        if (row != 5) {
            EXPECT_TRUE(t[row].WebAddress.endsWith(QLatin1String("//")));
        }
    }
    EXPECT_TRUE(t[1].FileFilter.startsWith(QLatin1String("KV-Parameter-Datei")));
    EXPECT_TRUE(t[3].FileFilter.startsWith(QLatin1String("NIV-Parameter-Datei")));
}

} // namespace
