// The six brands the program is sold under. The brand is chosen from the name the program file was
// started with, so one build serves every brand through a link or copy named after it.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

struct TBrand {
    QString Title; // program title; also the name of the configuration file
    QString FirmName;
    QString FileFilter; // open and save dialogs of parameter, backup, graphic (and report) files
    QString PrmFilter;  // dialogs that accept parameter files only
    QString WebAddress; // web domain followed by "//"; empty for a brand without one
};

inline constexpr int kBrandCount = 6;

const std::array<TBrand, kBrandCount>& BrandTable();

// The program file's name without its folder, cut at its first dot.
QString ApplicationTitle(const QString& programPath);

// The row whose title equals `title` without regard to case, rows compared in the order 0, 1, 2,
// 4, 3, 5; -1 when none does.
int FindBrand(const QString& title);

// The selected brand and its texts. No match leaves the index 0 and every text empty.
extern int32_t BrandIndex;
extern QString BrandTitle;
extern QString BrandFirmName;
extern QString BrandFileFilter;
extern QString BrandPrmFilter;
extern QString BrandWebAddress;

// Selects the brand of the program started as `programPath`; returns `BrandIndex`.
int32_t SelectBrand(const QString& programPath);
