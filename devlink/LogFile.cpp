#include "devlink/LogFile.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

std::atomic<bool> TLogFile::s_LoggingOn{false};

namespace {

// Date and time in the user's own formats (the environment's locale; the C locale without one).
std::string LocalDateAndTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::ostringstream text;
    try {
        text.imbue(std::locale(""));
    } catch (const std::exception&) {
        text.imbue(std::locale::classic());
    }
    text << std::put_time(&local, "%x") << "  " << std::put_time(&local, "%X");
    return text.str();
}

} // namespace

TLogFile::TLogFile(Clock clock) : m_Clock(std::move(clock)) {
    m_StartTime = m_Clock();
    m_LastTime = m_StartTime;
    WriteHeader();
}

std::string TLogFile::ElapsedPrefix(std::chrono::milliseconds elapsed) {
    const long long total = elapsed.count() < 0 ? 0 : elapsed.count();
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "%02lld:%02lld:%02lld.%03lld  = ", total / 3600000,
                  total / 60000 % 60, total / 1000 % 60, total % 1000);
    return prefix;
}

void TLogFile::WriteHeader() {
    if (!LoggingOn())
        return;
    const std::string rule(100, '-');
    std::lock_guard<std::mutex> lock(m_Lock);
    StoreLocked(" LogFile Quantrel.log");
    StoreLocked(" Start  : " + LocalDateAndTime());
    StoreLocked(rule);
    StoreLocked(rule);
}

void TLogFile::StartLine() {
    const auto now = m_Clock();
    std::lock_guard<std::mutex> lock(m_Lock);
    m_LastTime = now;
    m_CurrentLine =
        ElapsedPrefix(std::chrono::duration_cast<std::chrono::milliseconds>(now - m_StartTime));
}

void TLogFile::AppendLocked(const std::string& text) {
    const size_t room = kMaxLineLength - std::min(kMaxLineLength, m_CurrentLine.size());
    m_CurrentLine.append(text, 0, std::min(room, text.size()));
}

void TLogFile::AddText(bool replace, bool store, const std::string& text) {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (replace)
        m_CurrentLine.clear();
    AppendLocked(text);
    if (store && LoggingOn())
        StoreLocked(m_CurrentLine);
}

void TLogFile::AddHex(const uint8_t* bytes, int count) {
    std::string hex;
    hex.reserve(static_cast<size_t>(count > 0 ? count : 0) * 2);
    for (int i = 0; i < count; ++i) {
        hex += HexDigit(bytes[i] >> 4);
        hex += HexDigit(bytes[i] & 0x0F);
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    AppendLocked(hex);
}

void TLogFile::CommitLine() {
    if (!LoggingOn())
        return;
    std::lock_guard<std::mutex> lock(m_Lock);
    StoreLocked(m_CurrentLine);
}

void TLogFile::AddNotice(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_Lock);
    StoreLocked(text.substr(0, kMaxLineLength));
}

void TLogFile::StoreLocked(const std::string& line) {
    m_Lines.push_back(line);
}

std::string TLogFile::GetLine(int index) const {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (index < 0 || index >= static_cast<int>(m_Lines.size()))
        return {};
    return m_Lines[static_cast<size_t>(index)];
}

int TLogFile::LineCount() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return static_cast<int>(m_Lines.size());
}

std::string TLogFile::CurrentLine() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_CurrentLine;
}
