#pragma once

#include "serial/ports/PortNames.h"

#include <cstdio>
#include <string>

// This platform's terminal and standard streams, the files a trace may go to, its system
// console, and its words for ports in the help. One implementation per platform.
namespace pelmora::cli {

// Makes sure that standard input, output and error each have a descriptor from the start. One
// that the caller closed ("list >&-") is taken by a stand-in that refuses every transfer, so
// that no port opened later lands in its place and a write there fails as it should.
void HoldStandardStreams();

// Closes the descriptor of standard output or error after its last flush. False, with errno
// set, when the close reports an error (a file system that writes late).
bool CloseStandardStream(std::FILE *stream);

// True when standard input is a terminal that a person can answer on: not a pipe, a file or
// the null device.
bool InputIsTerminal();

// How a read of one answer line from standard input ended. Only Line is an answer: the
// others end the questions, and nothing is taken for Yes or No.
enum class InputLine {
    Line,        // a whole line, ended by the Enter key
    EndOfInput,  // Ctrl-D (Ctrl-Z on Windows), or the input ended before a line was complete
    ReadError,   // the terminal could not be read (it went away)
    Interrupted, // Ctrl-C, Ctrl-Break or a signal that the program noted stopped the read
};

// Reads one line from standard input, without its line end, into `line`.
InputLine ReadInputLine(std::string &line);

// Whether the person at this terminal reads UTF-8: a UTF-8 locale (LC_ALL, LC_CTYPE, LANG) on
// Linux, the UTF-8 code page on a Windows console.
bool PeopleReadUtf8Here();

// Opens FILE for the trace, created or emptied, without ever waiting: a FIFO that nobody
// reads is refused, as is anything that is not a file or a FIFO (a directory, a terminal or
// another device), and such a device is not even opened. Returns null and says why in
// `problem` when the file can't take the trace.
std::FILE *OpenTraceFile(const std::string &path, std::string &problem);

// The help's words for this platform's ports.
struct PortWords {
    const char *devicePath; // the device path that a PORT may be
    bool numberedDevices;   // whether the numbers stand for fixed device paths, to be listed
    const char *devices;    // what else is said of the devices behind the numbers
    const char *portsFiles; // where the ports files are, in the order they are read
};
extern const PortWords kPortWords;

// True when port n is the machine's active system console (the kernel writes its messages
// there, and a login may listen on it).
bool IsSystemConsolePort(const PortNames &names, int n);

} // namespace pelmora::cli
