#pragma once

// What the simulated device takes from a device type file: its name, its parameters and their
// start values, its cam counts and the identification switches. The file is a Windows ini text
// (Windows-1252, CRLF or LF); texts are kept as the file's bytes.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qntlsim {

// A small ini reader with the Windows rules: names compared without case, first match wins,
// values as written.
class IniText {
public:
    static std::optional<IniText> load(const std::string& path, std::string* error = nullptr);
    static IniText parse(const std::string& text);

    const std::vector<std::string>& sections() const { return sectionOrder_; }
    bool hasSection(const std::string& section) const;
    std::optional<std::string> value(const std::string& section, const std::string& key) const;
    std::string value(const std::string& section, const std::string& key,
                      const std::string& fallback) const;

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    const Section* find(const std::string& section) const;

    std::vector<Section> sections_;
    std::vector<std::string> sectionOrder_;
};

// Drops everything from the first ";" and trailing blanks and control characters.
std::string cutIniComment(const std::string& text);
// Optional blanks and sign, decimal digits or hexadecimal after "$", "x" or "0x".
std::optional<std::int64_t> lenientInteger(const std::string& text);

enum class SimDataType { Byte, Word, Dword, Char, Short, Long, Large, Huge, Float, String };

struct SimParameterInfo {
    std::uint16_t number = 0;
    int group = 0;
    int index = 0;
    std::string accessType; // as cut from the file
    bool readable = true;
    bool writable = false;
    bool cyclic = false;
    SimDataType type = SimDataType::Long;
    int length = 4; // registered length (STRING: the Length key)
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
    int selectCount = 0;
    std::vector<std::uint8_t> defaultValue; // bytes as the device holds them at power-on
};

struct SimTypeFile {
    std::string deviceName;
    bool readZqic = false;
    bool readBuildNumber = false;
    bool readDiagMemory = false;
    std::vector<SimParameterInfo> parameters; // file order; computed parameters are left out
    int camsPerTrack = 0;                     // Select of 0x6003
    int tracks = 0;                           // Select of 0x6004

    const SimParameterInfo* find(std::uint16_t number) const;

    // Nothing when the file cannot be read; a file with odd entries still gives a device
    // (unknown types are LONG, a group stops at its first missing parameter section).
    static std::optional<SimTypeFile> load(const std::string& path, std::string* error = nullptr);
    static SimTypeFile fromIni(const IniText& ini);
};

// Number of value bytes the device puts into a read answer of a parameter of this type.
int wireLength(SimDataType type);

} // namespace qntlsim
