/*
 * Implements mem read and mem write. The arguments become a MemRequest, ConnectToInstrument opens
 * the port and finds the instrument, and then one typed read or write runs at the requested
 * address. Parsing comes before any port is opened, so a usage error never touches a port. Read
 * and Write print their own result on standard output. When they return false, RunMemCommand
 * prints a message on standard error that depends on the direction, and ends with kExitFailure.
 */
#include "tools/cli/Commands.h"

#include "instrument/InstrumentConnection.h"
#include "instrument/MemoryAccess.h"
#include "instrument/ResetMessages.h"
#include "serial/ComPort.h"
#include "serial/PortNames.h"
#include "tools/cli/MemOutput.h"
#include "tools/cli/MemRequest.h"

#include <iostream>
#include <vector>

namespace pelmora::cli {

namespace {

constexpr const char *kMemHelp =
    R"help(Usage: pelmora-cli mem read PORT ADDRESS --float|--short|--byte|--block=N [OPTIONS]
       pelmora-cli mem write PORT ADDRESS --float=V|--short=V|--byte=V [OPTIONS] --yes

Reads or writes the instrument's memory by address. The instrument is found first as the
reset finds it: 38400 baud, then 9600, and it must identify itself as a Tamrik or Orvandell
instrument. Values lie in its memory least significant byte first.

  PORT               COM<n> or <n> (1-255), or a device path that stands for one
  ADDRESS            the address of the first byte: an integer such as 100, -4 or 0x64
  --float[=V]        a 4-byte IEEE 754 single-precision number
  --short[=V]        a 2-byte value (-32768 to 65535)
  --byte[=V]         one byte (0 to 255)
  --block=N          read N bytes (1 to 65536), 64 to a command, shown as a hex dump
  --last-field-zero  send 0 instead of 1 in the last field of every command
  --yes              go ahead with a write: it changes the instrument's memory
  --trace            show every line sent and received on standard error

A read prints the value and its bits ("1 (0x3F800000)"); a write prints what it wrote.
Exit status: 0 done, 1 port or instrument failed or no valid answer to a read, 2 wrong
usage (nothing was opened; also a write without --yes).
)help";

// Finds the instrument as the reset does; false after saying why it could not.
bool Connect(CComPort &port, int portNumber) {
    const ConnectResult connected = ConnectToInstrument(port, portNumber);
    // Every status has its own case; the return after the switch only covers a value outside the
    // enumeration. Both open failures are described from the port's last recorded error and device
    // path.
    switch (connected.status) {
    case ConnectStatus::Connected:
        return true;
    case ConnectStatus::OpenFailed:
    case ConnectStatus::ReopenFailed:
        std::cerr << DescribeOpenError(port.LastOpenError(), port.LastDevicePath()) << '\n';
        return false;
    case ConnectStatus::NotFound:
        std::cerr << "pelmora-cli: " << reset_messages::kNotFound << '\n';
        return false;
    }
    return false;
}

// Reads and prints; false when no valid answer came.
bool Read(CComPort &port, const MemRequest &r) {
    // Each kind reads into a local of its own width and prints it only when the read succeeded. A
    // failed read therefore leaves standard output empty.
    switch (r.kind) {
    case MemValueKind::Float: {
        float value = 0;
        const bool ok = MemReadFloat(port, r.address, r.lastFieldZero, value);
        if (ok) {
            std::cout << DescribeFloat(value) << '\n';
        }
        return ok;
    }
    case MemValueKind::Short: {
        short value = 0;
        const bool ok = MemReadShort(port, r.address, r.lastFieldZero, value);
        if (ok) {
            std::cout << DescribeShort(value) << '\n';
        }
        return ok;
    }
    case MemValueKind::Byte: {
        unsigned char value = 0;
        const bool ok = MemReadByte(port, r.address, r.lastFieldZero, value);
        if (ok) {
            std::cout << DescribeByte(value) << '\n';
        }
        return ok;
    }
    case MemValueKind::Block: {
        // The buffer holds exactly blockLength bytes, the count MemReadBlock is told to fill.
        // HexDump labels its lines starting from r.address.
        std::vector<unsigned char> bytes(static_cast<size_t>(r.blockLength));
        const bool ok = MemReadBlock(port, r.address, r.lastFieldZero, bytes.data(), r.blockLength);
        if (ok) {
            std::cout << HexDump(r.address, bytes.data(), r.blockLength);
        }
        return ok;
    }
    }
    return false;
}

// Writes and says what was written; false when the port was lost on the way.
bool Write(CComPort &port, const MemRequest &r) {
    // ok starts false, so the message is printed only after a write that reported success. The
    // text describes the value requested, not one read back from the instrument.
    bool ok = false;
    std::string written;
    switch (r.kind) {
    case MemValueKind::Float:
        ok = MemWriteFloat(port, r.address, r.lastFieldZero, r.floatValue);
        written = DescribeFloat(r.floatValue);
        break;
    case MemValueKind::Short:
        ok = MemWriteShort(port, r.address, r.lastFieldZero, r.shortValue);
        written = DescribeShort(r.shortValue);
        break;
    case MemValueKind::Byte:
        ok = MemWriteByte(port, r.address, r.lastFieldZero, r.byteValue);
        written = DescribeByte(r.byteValue);
        break;
    case MemValueKind::Block:
        break; // refused when the arguments were read
    }
    if (ok) {
        std::cout << "Wrote " << written << " at " << r.address << ".\n";
    }
    return ok;
}

} // namespace

int RunMemCommand(const Arguments &args) {
    // Help is checked before parsing, so --help works whatever else is given.
    if (AsksForHelp(args)) {
        std::cout << kMemHelp;
        return kExitSuccess;
    }
    MemRequest request;
    if (const std::optional<std::string> problem =
            ParseMemRequest(args, PortNames::FromEnvironment(), request)) {
        return UsageError(*problem);
    }
    CComPort port;
    // Tracing is switched on before Connect, so the identification exchange appears in the trace
    // too.
    port.m_bTrace = request.trace;
    if (!Connect(port, request.port)) {
        return kExitFailure;
    }
    if (request.write ? Write(port, request) : Read(port, request)) {
        return kExitSuccess;
    }
    std::cerr << (request.write ? "pelmora-cli: the connection to the instrument was lost during "
                                  "the write; it may be incomplete\n"
                                : "pelmora-cli: the instrument gave no valid answer to the read\n");
    return kExitFailure;
}

} // namespace pelmora::cli
