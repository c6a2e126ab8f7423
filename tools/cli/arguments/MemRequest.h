#pragma once

#include "serial/ports/PortMap.h"
#include "tools/cli/arguments/Arguments.h"
#include "tools/cli/arguments/PortRequest.h"

#include <optional>
#include <string>

namespace pelmora::cli {

enum class MemValueKind { Float, Short, Byte, Block };

// One "pelmora-cli mem read|write" as given on the command line.
struct MemRequest : PortRequest {
    bool write = false;
    int address = 0;
    MemValueKind kind = MemValueKind::Byte;
    int blockLength = 0;  // for a block read
    float floatValue = 0; // the value of a write
    short shortValue = 0; // written as its 16 bits; -32768 to 65535 are accepted
    int shortGiven = 0;   // the short value as given, 65535 as 65535, for the report
    unsigned char byteValue = 0;
    bool lastFieldZero = false;
    bool yes = false;
    // A write fails (exit 1) when the instrument reported an error or did not answer at all.
    bool strict = false;
};

inline constexpr int kMaxBlockLength = 65536;

// How many bytes of instrument memory the request covers from its address.
int ByteCount(const MemRequest &request);

// Reads the arguments after "mem"; `ports` says which device paths and URLs stand for ports. On
// wrong usage returns what is wrong, and the request is not to be run. Does no I/O beyond looking
// up a device path given as the port.
std::optional<std::string> ParseMemRequest(const Arguments &args, PortMap &ports,
                                           MemRequest &request);

} // namespace pelmora::cli
