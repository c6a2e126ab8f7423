#pragma once

#include "instrument/ErrorAnswer.h"
#include "instrument/FormatText.h"
#include "serial/ComPort.h"

#include <string>
#include <string_view>
#include <vector>

// Reading and writing the instrument's memory cells by address, over a port that the caller
// has opened at the instrument's rate. Values lie in instrument memory least significant byte
// first. The flag bLastFieldZero puts 0 instead of 1 into the last field of every command.
namespace pelmora {

inline constexpr int kCellReplyLimitMs = 1000;
inline constexpr int kChunkReplyLimitMs = 3000;
inline constexpr int kWriteReplyLimitMs = 250;
inline constexpr int kBlockChunkSize = 64;

// Each read returns true only when every reply had the expected length and held hexadecimal
// digits alone; otherwise the caller's variable or buffer is left as it was.
bool MemReadFloat(CComPort &port, int address, bool bLastFieldZero, float &value);
bool MemReadShort(CComPort &port, int address, bool bLastFieldZero, short &value);
bool MemReadByte(CComPort &port, int address, bool bLastFieldZero, unsigned char &value);
// Reads in chunks of 64 bytes; a length of 0 reads nothing and succeeds, a negative one fails.
// Fails without asking further once the port has closed itself.
bool MemReadBlock(CComPort &port, int address, bool bLastFieldZero, unsigned char *buffer,
                  int length);

// Each write sends one "!!WRITE" line per byte and reads its answer without examining it;
// `answers`, when given, receives each line sent with the answer read after it.
// False when the port is not open before or during the write: the bytes from there on have
// not reached the instrument.
bool MemWriteFloat(CComPort &port, int address, bool bLastFieldZero, float value,
                   std::vector<ErrorQuery> *answers = nullptr);
bool MemWriteShort(CComPort &port, int address, bool bLastFieldZero, short value,
                   std::vector<ErrorQuery> *answers = nullptr);
bool MemWriteByte(CComPort &port, int address, bool bLastFieldZero, unsigned char value,
                  std::vector<ErrorQuery> *answers = nullptr);
// A length of 0 or less writes nothing.
bool MemWriteBlock(CComPort &port, int address, bool bLastFieldZero, const unsigned char *bytes,
                   int length, std::vector<ErrorQuery> *answers = nullptr);

// The first two characters of the text read as a base-16 number the way strtol reads them
// (white space skipped, a sign accepted, stopping at the first non-digit; 0 without digits).
int HexByteValue(std::string_view text);

// Sends the formatted command, which carries its own line ending, and puts the one reply line
// read within 1000 ms into `reply`. True when the reply is not empty. On a port that is not
// open it sends and waits for nothing: `reply` is emptied and the result is false.
bool QueryFormatted(CComPort &port, std::string &reply, const char *format, ...)
    PELMORA_PRINTF_FORMAT(3, 4);
bool QueryFormattedV(CComPort &port, std::string &reply, const char *format, va_list values)
    PELMORA_PRINTF_FORMAT(3, 0);

} // namespace pelmora
