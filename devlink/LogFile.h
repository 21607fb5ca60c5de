// The in-memory telegram log of one link. The communication thread composes one line at a time;
// the caller's thread reads stored lines. Nothing is written to disk here.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class TLogFile {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr size_t kMaxLineLength = 2047;

    // The clock measures the elapsed time of the line prefixes; tests inject their own.
    explicit TLogFile(Clock clock = std::chrono::steady_clock::now);
    TLogFile(const TLogFile&) = delete;
    TLogFile& operator=(const TLogFile&) = delete;

    // Process-wide: lines are stored only while logging is on.
    static void SetLoggingOn(bool on) { s_LoggingOn.store(on); }
    static bool LoggingOn() { return s_LoggingOn.load(); }

    void WriteHeader();
    void StartLine();
    void AddText(bool replace, bool store, const std::string& text);
    void AddHex(const uint8_t* bytes, int count);
    void CommitLine();
    // Stores text as a line of its own also while logging is off: a failure the user must learn of.
    void AddNotice(const std::string& text);
    std::string GetLine(int index) const; // empty past the end
    int LineCount() const;
    std::string CurrentLine() const;

    static char HexDigit(int value) {
        return static_cast<char>(value < 10 ? '0' + value : 'A' + value - 10);
    }
    // "HH:MM:SS.mmm  = " of an elapsed time.
    static std::string ElapsedPrefix(std::chrono::milliseconds elapsed);

private:
    void StoreLocked(const std::string& line);
    void AppendLocked(const std::string& text);

    Clock m_Clock;
    std::chrono::steady_clock::time_point m_StartTime;
    std::chrono::steady_clock::time_point m_LastTime;
    mutable std::mutex m_Lock;
    std::string m_CurrentLine;
    std::vector<std::string> m_Lines;
    static std::atomic<bool> s_LoggingOn;
};
