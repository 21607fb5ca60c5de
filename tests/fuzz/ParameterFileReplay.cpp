// Replays the parameter-file fuzz entry over the files named on the command line and over a fixed
// number of mutations of each, drawn from a fixed seed: the same inputs on every run, so a crash
// found here is found again. Mutations are what damages a text file in the field: bytes changed,
// lines cut, doubled or lost, the file cut short.
#include <QFile>
#include <QList>
#include <cstdint>
#include <cstdio>
#include <random>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

constexpr int kMutationsPerFile = 300;
constexpr std::uint32_t kSeed = 20240117;

void Run(const QByteArray& bytes) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                           static_cast<std::size_t>(bytes.size()));
}

QByteArray Mutate(QByteArray bytes, std::mt19937& random) {
    const auto pick = [&](qsizetype bound) {
        return bound <= 0 ? qsizetype{0}
                          : static_cast<qsizetype>(random() % static_cast<std::uint32_t>(bound));
    };
    static const char* const kTexts[] = {
        "=",        "[",      "]",      "\r\n", "\n",     "99999",        "-", "0x", "4294967296",
        "Visible=", "[0100]", "[Memo]", "\xFF", "Typ=11", "Value=1,5e308"};
    const int steps = 1 + static_cast<int>(random() % 4);
    for (int step = 0; step < steps; ++step) {
        const qsizetype at = pick(bytes.size() + 1);
        switch (random() % 6) {
        case 0:
            if (!bytes.isEmpty())
                bytes[pick(bytes.size())] = static_cast<char>(random() & 0xFF);
            break;
        case 1:
            bytes.insert(at, kTexts[random() % (sizeof kTexts / sizeof kTexts[0])]);
            break;
        case 2:
            bytes.remove(at, pick(40));
            break;
        case 3:
            bytes.truncate(at);
            break;
        case 4: { // a line doubled
            const qsizetype start = bytes.lastIndexOf('\n', at > 0 ? at - 1 : 0) + 1;
            const qsizetype end = bytes.indexOf('\n', at);
            bytes.insert(start, bytes.mid(start, end < 0 ? -1 : end - start + 1));
            break;
        }
        default: // a line lost
            bytes.remove(bytes.lastIndexOf('\n', at > 0 ? at - 1 : 0) + 1, pick(60));
            break;
        }
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    std::mt19937 random(kSeed);
    for (int i = 1; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        const QByteArray bytes = file.readAll();
        Run(bytes);
        for (int n = 0; n < kMutationsPerFile; ++n)
            Run(Mutate(bytes, random));
    }
    return 0;
}
