#pragma once

#include <cstddef>
#include <cstdint>

// The bounds of a network port's work, in ticks of its clock (milliseconds), whatever its
// server sends. An open makes one deadline at its start, and each step takes what remains of
// it, up to its own bound.
namespace pelmora::network_bounds {
inline constexpr std::uint32_t kConnect = 3000; // the name's lookup and the connection
// An RFC 2217 server agrees on COM port control,
inline constexpr std::uint32_t kComPortAgreed = 3000;
// takes the settings and answers the rate,
inline constexpr std::uint32_t kRateAnswer = 2000;
// and answers the purge of its buffers (a server that does not is tolerated after this).
inline constexpr std::uint32_t kPurgeAnswer = 300;
// A raw TCP server that closes the connection within this of the connect (one that serves
// another client says so and closes) fails the open.
inline constexpr std::uint32_t kRawSettle = 100;
inline constexpr std::uint32_t kRfc2217Open =
    kConnect + kComPortAgreed + kRateAnswer + kPurgeAnswer;
inline constexpr std::uint32_t kRawOpen = kConnect + kRawSettle;
// A new rate on an open RFC 2217 port: its answer, and the purge of what the instrument sent.
inline constexpr std::uint32_t kRateChange = kRateAnswer + kPurgeAnswer;
// Sending data (and the answers to the server's Telnet options), held back while the server
// has suspended the flow.
inline constexpr std::uint32_t kWrite = 1000;
// What one wait takes in from the server at most, so that a server that never stops sending
// cannot hold a wait past its deadline.
inline constexpr std::size_t kReceiveBytes = 4096;
} // namespace pelmora::network_bounds
