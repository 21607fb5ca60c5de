// Fuzz target of the telegram explanation: any bytes as a telegram of any kind, and the same bytes
// as the hexadecimal of a log line, must be explained without reading past them, and every
// explanation of a request or answer either reaches the checksum or says it is incomplete.
// Built for libFuzzer with clang; built with QNTL_FUZZ_REPLAY, a main replays a corpus grown from
// a fixed seed and then the files named on its command line.
#include "app/files/LogExplainer.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool holds) {
    if (!holds)
        std::abort();
}

void RequireEnding(const QString& hint, int kind) {
    if (kind == TelegramKind::Mirror)
        Require(hint == QLatin1String("Mirror-Sequence PC-Adapter"));
    else
        Require(hint.contains(QLatin1String("\nCheckSum = ")) ||
                hint.contains(QLatin1String("Telegram incomplete")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const int kind = data[0] % 3 + 1;
    // A view of the fuzzer's own buffer, so that a read past its end is caught.
    const QByteArrayView telegram(data + 1, static_cast<qsizetype>(size - 1));
    RequireEnding(ExplainTelegram(telegram, kind), kind);

    static const char* const kMarkers[] = {" Mirror : ", " Device : ", " PC-Cmd : "};
    const QString line = QStringLiteral("00:00:00.000  = ") + QLatin1String(kMarkers[kind - 1]) +
                         QString::fromLatin1(telegram.toByteArray().toHex().toUpper()) +
                         QStringLiteral(" OK ");
    const QString hint = ExplainLogLine(line);
    RequireEnding(hint, kind);
    if (telegram.size() <= kMaxExplainedBytes)
        Require(hint == ExplainTelegram(telegram, kind));

    // The raw bytes as a line of an edited log file.
    ExplainLogLine(
        QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}

#ifdef QNTL_FUZZ_REPLAY
#include <QFile>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Frames as the library logs them, with random types, lengths and values, cut at random places,
// and a share of random bytes.
std::vector<QByteArray> SeededCorpus(unsigned seed, int count) {
    std::mt19937 random(seed);
    auto below = [&random](int limit) {
        return static_cast<int>(random() % static_cast<unsigned>(limit));
    };
    static const int kTypes[] = {0x40, 0x20, 0x80, 0x50, 0x41, 0x00, 0xFF};
    static const int kNumbers[] = {0x8000, 0x8001, 0x8002, 0x8008, 0x6001, 0x8044, 0x2000, 0x0100};
    std::vector<QByteArray> corpus;
    for (int i = 0; i < count; ++i) {
        QByteArray input;
        input.append(static_cast<char>(below(256)));
        if (below(4) == 0) {
            const int size = below(300);
            for (int b = 0; b < size; ++b)
                input.append(static_cast<char>(below(256)));
        } else {
            const int dataLength = below(5) == 0 ? below(250) : below(9);
            const bool pc = below(2) == 0;
            input.append(static_cast<char>(pc ? 0xFF : 0x01));
            input.append(static_cast<char>(pc ? 0x01 : 0xFF));
            input.append(static_cast<char>(kTypes[below(7)]));
            input.append(static_cast<char>(below(6) == 0 ? below(256) : dataLength + 2));
            const int number = kNumbers[below(8)];
            input.append(static_cast<char>(number >> 8));
            input.append(static_cast<char>(number & 0xFF));
            for (int b = 0; b < dataLength; ++b)
                input.append(static_cast<char>(below(3) == 0 ? 0 : 'A' + below(26)));
            input.append(static_cast<char>(below(128) * 2));
            if (below(3) == 0)
                input.truncate(1 + below(static_cast<int>(input.size())));
        }
        corpus.push_back(input);
    }
    return corpus;
}

} // namespace

int main(int argc, char** argv) {
    constexpr unsigned kSeed = 20261217;
    constexpr int kInputs = 20000;
    for (const QByteArray& input : SeededCorpus(kSeed, kInputs)) {
        // An exact-size copy, so that the sanitizer build sees a read past the end.
        std::vector<std::uint8_t> bytes(input.begin(), input.end());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    for (int i = 1; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        const QByteArray content = file.readAll();
        std::vector<std::uint8_t> bytes(content.begin(), content.end());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("replayed %d seeded inputs and %d files\n", kInputs, argc - 1);
    return 0;
}
#endif
