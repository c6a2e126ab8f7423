#pragma once

#include "serial/ComPort.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pelmora::cli {

// The serial trace for a person reading it: every line starts with the milliseconds since the
// writer was made (the command's start) and ends with a plain line feed, on standard error or
// in a file. Declare it before the port it traces, so that it outlives the port's last line.
// A trace file that can't be written is reported (NoteOutputFailure), once.
class TraceWriter {
public:
    ~TraceWriter();

    // Traces the port's events as OutputOptions::trace asks: not at all, to standard error
    // (""), or to a file, which is created or emptied. Returns why that file can't take a
    // trace; nothing is opened on the serial side before.
    std::optional<std::string> Attach(CComPort &port, const std::optional<std::string> &target);

private:
    void Take(std::string_view piece);
    void Failed(int error);

    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> m_file{nullptr, std::fclose};
    std::string m_path;
    bool m_failed = false;
    std::string m_line; // the pieces of the line being written
};

} // namespace pelmora::cli
