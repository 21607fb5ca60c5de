// The trace list: a time-stamped record of how long start-up and the user's actions took, written
// into the log file on request. The first line holds the time of day of the start; every later line
// the time elapsed since then, taken from the monotonic clock so that a run past midnight (or a
// clock change) keeps counting up.
#pragma once

#include "platform/Clock.h"

#include <QString>
#include <QStringList>
#include <chrono>

// Starts the list anew with the "Start-Time" line. Called first thing at start-up.
void StartTrace();
// Appends `text` with the time elapsed since `StartTrace`.
void TraceStep(const QString& text);
// Every line written so far; empty before `StartTrace`.
const QStringList& TraceList();

// a - b.
std::chrono::milliseconds DateTimeDifference(Clock::TimePoint a, Clock::TimePoint b);

// "hh:mm:ss.mmm  = " followed by `text`; hours go on counting past 23.
QString TraceLine(std::chrono::milliseconds time, const QString& text);

// Every line, as it is written, is also passed to `sink` (a test hook of the program; nullptr
// removes it).
void SetTraceSink(void (*sink)(const QString& line));
