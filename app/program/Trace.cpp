#include "app/program/Trace.h"

#include <QTime>

namespace {

QStringList Lines;
Clock::TimePoint TraceStartTime;
void (*Sink)(const QString&) = nullptr;

void Append(const QString& line) {
    Lines.append(line);
    if (Sink)
        Sink(line);
}

} // namespace

QString TraceLine(std::chrono::milliseconds time, const QString& text) {
    const qint64 total = std::max<qint64>(0, time.count());
    return QString::asprintf("%02lld:%02lld:%02lld.%03lld  = ", total / 3600000, total / 60000 % 60,
                             total / 1000 % 60, total % 1000) +
           text;
}

std::chrono::milliseconds DateTimeDifference(Clock::TimePoint a, Clock::TimePoint b) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(a - b);
}

void StartTrace() {
    TraceStartTime = AppClock().Now();
    const QTime now = AppClock().CurrentDateTime().time();
    Lines.clear();
    Append(TraceLine(std::chrono::milliseconds(now.msecsSinceStartOfDay()),
                     QStringLiteral("Start-Time")));
}

void TraceStep(const QString& text) {
    Append(TraceLine(DateTimeDifference(AppClock().Now(), TraceStartTime), text));
}

const QStringList& TraceList() {
    return Lines;
}

void SetTraceSink(void (*sink)(const QString& line)) {
    Sink = sink;
}
