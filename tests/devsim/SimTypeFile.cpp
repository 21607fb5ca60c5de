#include "tests/devsim/SimTypeFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace qntlsim {

namespace {

std::string lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string upper(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string trim(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && (isBlank(text[end - 1]) || text[end - 1] == '\r')) {
        --end;
    }
    return text.substr(begin, end - begin);
}

bool iniBool(const IniText& ini, const std::string& section, const std::string& key) {
    auto text = ini.value(section, key);
    if (!text) {
        return false;
    }
    auto number = lenientInteger(cutIniComment(*text));
    return number && *number != 0;
}

void putLittleEndian(std::vector<std::uint8_t>& bytes, std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

SimDataType parseType(const std::string& cutType) {
    std::string name = upper(cutType);
    name = name.substr(0, name.find(','));
    name = trim(name.substr(0, name.find('(')));
    static const std::pair<const char*, SimDataType> names[] = {
        {"BYTE", SimDataType::Byte},   {"WORD", SimDataType::Word},
        {"DWORD", SimDataType::Dword}, {"CHAR", SimDataType::Char},
        {"SHORT", SimDataType::Short}, {"LONG", SimDataType::Long},
        {"LARGE", SimDataType::Large}, {"HUGE", SimDataType::Huge},
        {"FLOAT", SimDataType::Float}, {"STRING", SimDataType::String}};
    for (const auto& [text, type] : names) {
        if (name == text) {
            return type;
        }
    }
    return SimDataType::Long;
}

int typeLength(SimDataType type) {
    switch (type) {
    case SimDataType::Byte:
    case SimDataType::Char:
        return 1;
    case SimDataType::Word:
    case SimDataType::Short:
        return 2;
    case SimDataType::Dword:
    case SimDataType::Long:
        return 4;
    case SimDataType::Large:
    case SimDataType::Huge:
    case SimDataType::Float:
        return 8;
    case SimDataType::String:
        return 101;
    }
    return 4;
}

std::vector<std::uint8_t> defaultBytes(SimDataType type, const std::string& cutText,
                                       const std::string& rawText) {
    std::vector<std::uint8_t> bytes(8, 0);
    switch (type) {
    case SimDataType::String: {
        std::string text = rawText.substr(0, 255);
        bytes.assign(text.begin(), text.end());
        bytes.push_back(0);
        break;
    }
    case SimDataType::Float: {
        std::string text = trim(cutText);
        std::replace(text.begin(), text.end(), ',', '.');
        float value = std::strtof(text.c_str(), nullptr);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        putLittleEndian(bytes, bits, 4);
        break;
    }
    default:
        putLittleEndian(bytes, static_cast<std::uint64_t>(lenientInteger(cutText).value_or(0)), 8);
        break;
    }
    return bytes;
}

} // namespace

std::optional<IniText> IniText::load(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error) {
            *error = "cannot open " + path;
        }
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return parse(text.str());
}

IniText IniText::parse(const std::string& text) {
    IniText ini;
    std::istringstream lines(text);
    std::string line;
    Section* current = nullptr;
    while (std::getline(lines, line)) {
        std::string trimmed = trim(line);
        if (trimmed.empty() || trimmed[0] == ';') {
            continue;
        }
        if (trimmed[0] == '[') {
            std::size_t close = trimmed.find(']');
            ini.sections_.push_back(
                {trim(
                     trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1)),
                 {}});
            current = &ini.sections_.back();
            ini.sectionOrder_.push_back(current->name);
            continue;
        }
        std::size_t equals = trimmed.find('=');
        if (current == nullptr || equals == std::string::npos) {
            continue;
        }
        current->entries.emplace_back(trim(trimmed.substr(0, equals)),
                                      trim(trimmed.substr(equals + 1)));
    }
    return ini;
}

const IniText::Section* IniText::find(const std::string& section) const {
    const std::string wanted = lower(section);
    for (const Section& candidate : sections_) {
        if (lower(candidate.name) == wanted) {
            return &candidate;
        }
    }
    return nullptr;
}

bool IniText::hasSection(const std::string& section) const {
    return find(section) != nullptr;
}

std::optional<std::string> IniText::value(const std::string& section,
                                          const std::string& key) const {
    const Section* found = find(section);
    if (found == nullptr) {
        return std::nullopt;
    }
    const std::string wanted = lower(key);
    for (const auto& [name, text] : found->entries) {
        if (lower(name) == wanted) {
            return text;
        }
    }
    return std::nullopt;
}

std::string IniText::value(const std::string& section, const std::string& key,
                           const std::string& fallback) const {
    return value(section, key).value_or(fallback);
}

std::string cutIniComment(const std::string& text) {
    std::string cut = text.substr(0, text.find(';'));
    while (!cut.empty() && static_cast<unsigned char>(cut.back()) <= ' ') {
        cut.pop_back();
    }
    return cut;
}

std::optional<std::int64_t> lenientInteger(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    }
    if (i >= text.size()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        }
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    const auto magnitude = static_cast<std::int64_t>(value);
    return negative ? -magnitude : magnitude;
}

int wireLength(SimDataType type) {
    switch (type) {
    case SimDataType::Float:
        return 4;
    case SimDataType::String:
        return -1;
    default:
        return typeLength(type);
    }
}

const SimParameterInfo* SimTypeFile::find(std::uint16_t number) const {
    for (const SimParameterInfo& parameter : parameters) {
        if (parameter.number == number) {
            return &parameter;
        }
    }
    return nullptr;
}

std::optional<SimTypeFile> SimTypeFile::load(const std::string& path, std::string* error) {
    auto ini = IniText::load(path, error);
    if (!ini) {
        return std::nullopt;
    }
    return fromIni(*ini);
}

SimTypeFile SimTypeFile::fromIni(const IniText& ini) {
    SimTypeFile file;
    file.deviceName = cutIniComment(ini.value("Encoder", "Name", "Invalid device"));
    file.readZqic = iniBool(ini, "ReadZQIC", "Enabled");
    file.readBuildNumber = iniBool(ini, "BuildNumber", "Enabled");
    file.readDiagMemory = iniBool(ini, "ReadDiagMemory", "Enabled");

    for (const std::string& section : ini.sections()) {
        const std::size_t at = section.find("Group");
        if (at == std::string::npos) {
            continue;
        }
        std::string numberText = section;
        numberText.erase(at, 5);
        const int group = static_cast<int>(lenientInteger(numberText).value_or(0));
        const int count = static_cast<int>(
            lenientInteger(cutIniComment(ini.value(section, "Parameter", "0"))).value_or(0));
        for (int index = 0; index < count; ++index) {
            const std::string name = std::to_string(group) + "." + std::to_string(index);
            if (!ini.hasSection(name)) {
                break;
            }
            SimParameterInfo info;
            info.group = group;
            info.index = index;
            info.number = static_cast<std::uint16_t>(
                lenientInteger(cutIniComment(ini.value(name, "PrmNo", "0"))).value_or(0));
            const std::string access = cutIniComment(ini.value(name, "AccessType", ""));
            if (access.find("math") != std::string::npos) {
                continue; // computed on the PC, unknown to the device
            }
            info.accessType = access;
            if (access.find("ro") != std::string::npos) {
                info.readable = true;
            } else if (access.find("wo") != std::string::npos) {
                info.readable = false;
                info.writable = true;
            } else if (access.find("rw") != std::string::npos) {
                info.writable = true;
            } else {
                info.cyclic = true;
                info.writable = access.find("cr") == std::string::npos &&
                                access.find("cx") != std::string::npos;
            }
            info.type = parseType(cutIniComment(ini.value(name, "Type", "")));
            info.length = typeLength(info.type);
            if (info.type == SimDataType::String) {
                auto length = lenientInteger(cutIniComment(ini.value(name, "Length", "")));
                if (length && *length > 0) {
                    info.length = static_cast<int>(std::min<std::int64_t>(*length, 250));
                }
            }
            info.minimum = lenientInteger(cutIniComment(ini.value(name, "Min", ""))).value_or(0);
            info.maximum = lenientInteger(cutIniComment(ini.value(name, "Max", ""))).value_or(0);
            info.selectCount = static_cast<int>(
                lenientInteger(cutIniComment(ini.value(name, "Select", ""))).value_or(0));
            const std::string rawDefault = ini.value(name, "Default", "0");
            info.defaultValue = defaultBytes(info.type, cutIniComment(rawDefault), rawDefault);
            file.parameters.push_back(info);
        }
    }
    if (const SimParameterInfo* cams = file.find(0x6003)) {
        file.camsPerTrack = std::max(0, cams->selectCount);
    }
    if (const SimParameterInfo* tracks = file.find(0x6004)) {
        file.tracks = std::max(0, tracks->selectCount);
    }
    return file;
}

} // namespace qntlsim
