// What the benchmarks share: a generated device type file of the maker's style and the median
// time of a piece of work.
#pragma once

#include "platform/CodePage.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

inline constexpr int kLargeFileParameters = 2000;
inline constexpr int kParametersPerGroup = 100;

// Every data type and display form, selection lists, cyclic, write-only and computed rows, send and
// invert buttons, a cam page, help texts in two languages, error and info texts, firmware data.
inline QByteArray GenerateLargeTypeFile(int parameters) {
    static const char* const types[] = {"BYTE", "WORD",   "DWORD,H", "CHAR",    "SHORT,L",
                                        "LONG", "LONG,A", "HUGE",    "FLOAT,2", "STRING"};
    static const char* const access[] = {"rw", "ro", "cr,100", "cx,250", "wo", "rw", "mathc"};
    static const char* const units[] = {"mm", "steps", "SendeButton", "rpm", "Invertieren"};
    const int groups = (parameters + kParametersPerGroup - 1) / kParametersPerGroup;
    QStringList lines = {"[Encoder]",       "Name=Benchmark encoder ; generated",
                         "Bitmap=",         "[FileInfo]",
                         "Date=01.06.2024", "[ErrorTextENG]"};
    for (int e = 1; e <= 50; ++e)
        lines << QStringLiteral("%1=Error text number %1").arg(e);
    lines << "[InfoTextENG]";
    for (int i = 1; i <= 50; ++i)
        lines << QStringLiteral("%1.1=First line of %1").arg(i)
              << QStringLiteral("%1.2=Second line").arg(i);
    for (int g = 1; g <= groups; ++g)
        lines << QStringLiteral("[Group%1]").arg(g)
              << QStringLiteral("Parameter=%1")
                     .arg(
                         std::min(kParametersPerGroup, parameters - (g - 1) * kParametersPerGroup));
    for (const char* language : {"ENG", "GER"}) {
        lines << QStringLiteral("[PrmText%1]").arg(language);
        for (int n = 0; n < parameters; ++n) {
            const int g = n / kParametersPerGroup + 1;
            const int p = n % kParametersPerGroup;
            if (p == 0)
                lines
                    << QStringLiteral("%1=Group %1 %2%3").arg(g).arg(language, g == 2 ? ",N" : "");
            lines << QStringLiteral("%1.%2=Parameter %3,%4").arg(g).arg(p).arg(n).arg(units[n % 5]);
            if (n % 10 == 3)
                for (int s = 0; s < 4; ++s)
                    lines << QStringLiteral("%1.%2.%3=Choice %3").arg(g).arg(p).arg(s);
        }
    }
    for (int n = 0; n < parameters; ++n) {
        const int g = n / kParametersPerGroup + 1;
        const int p = n % kParametersPerGroup;
        const QString section = QStringLiteral("%1.%2").arg(g).arg(p);
        lines << "[" + section + "]"
              << QStringLiteral("PrmNo=0x%1").arg(n + 0x100, 4, 16, QChar('0'))
              << QStringLiteral("AccessType=%1").arg(access[n % 7])
              << QStringLiteral("Visible=%1").arg(n % 13 ? "1" : "0") << "Min=0"
              << QStringLiteral("Max=%1").arg(n % 7 == 6 ? "F:0,5" : "1000") << "Default=1"
              << QStringLiteral("Select=%1")
                     .arg(n % 10 == 3   ? 4
                          : n % 10 == 7 ? 1
                                        : 0)
              << QStringLiteral("Type=%1").arg(types[n % 10]);
        if (n % 10 == 9)
            lines << "Length=64";
        if (n % 10 == 3)
            for (int s = 0; s < 4; ++s)
                lines << QStringLiteral("[%1.%2]").arg(section).arg(s)
                      << QStringLiteral("Value=%1").arg(s * 10);
    }
    for (int n = 0; n < parameters; n += 3) {
        const QString section =
            QStringLiteral("%1.%2").arg(n / kParametersPerGroup + 1).arg(n % kParametersPerGroup);
        for (const char* language : {"ENG", "GER"})
            lines << QStringLiteral("[HelpText%1.%2]").arg(language, section)
                  << "1=What this parameter sets."
                  << "2=Its unit and range."
                  << "3=Its default.";
    }
    lines << "[ReadZQIC]"
          << "Enabled=1";
    return EncodeCp1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// The generated file, "Large.ZQ", in a folder of its own for the whole run.
struct LargeTypeFile {
    QTemporaryDir Folder;
    QString Path;

    LargeTypeFile() : Path(Folder.filePath(QStringLiteral("Large.ZQ"))) {
        QFile file(Path);
        if (file.open(QIODevice::WriteOnly))
            file.write(GenerateLargeTypeFile(kLargeFileParameters));
    }

    static LargeTypeFile& Instance() {
        static LargeTypeFile file;
        return file;
    }
};

// The median of `rounds` timings of `work`, in seconds.
inline double SecondsPer(auto&& work, int rounds) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace bench
