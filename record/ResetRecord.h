#pragma once

#include "instrument/ResetProcedure.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

namespace pelmora {

// A record keeps its members in the order they are added, so that a person can read it too.
using RecordJson = nlohmann::ordered_json;

// The port a reset ran on, as the program that ran it knows it.
struct RecordedPort {
    std::string program;     // "cli" or "window"
    std::string named;       // as the user named it: "COM3", "3", a device path, a URL, "auto"
    int number = 0;          // the port number it stood for
    std::string device;      // the device path or URL opened
    std::string description; // the port's description (a USB adapter's identity), or empty
};

// Who ran the reset, where and when.
struct RecordedRun {
    std::chrono::system_clock::time_point time;
    std::string user;
    std::string host;
    std::string version;
};

// The outcome's name, as pelmora-cli's JSON output names it ("reset", "not-found" ...).
std::string ResetOutcomeName(ResetOutcome outcome);

// "2026-12-17T18:33:30.123Z": the time in UTC to the millisecond.
std::string UtcTimeText(std::chrono::system_clock::time_point time);

// One reset's record: who, where, when, which port and instrument, the answers to the two
// questions ("yes", "no", "not-asked"), every line sent after the identity, and the outcome.
// Bytes that came from the instrument are escaped as the trace escapes them.
RecordJson MakeResetRecord(const RecordedRun &run, const RecordedPort &port, ResetOutcome outcome,
                           const ResetHeard &heard);

// The record as one line of the file, newline included; bytes that are not UTF-8 (none come
// from the instrument, which is escaped) become U+FFFD.
std::string RecordLine(const RecordJson &record);

} // namespace pelmora
