#pragma once

// Low latency on the serial drivers that offer it. An FTDI adapter otherwise holds a short
// reply for up to its latency timer (16 ms by default on Linux) before handing it over, which
// every exchange of a reset or a block read would wait for.
namespace pelmora {

// The port's driver flags from before low latency was asked, and whether they are to be
// given back.
struct SerialFlagsBefore {
    bool giveBack = false;
    int flags = 0;
};

// Reads the flags of an open port. Nothing is to be given back where the driver has no such
// flags (a pseudo-terminal) or has low latency already. Async-signal-safe.
SerialFlagsBefore SerialFlagsOf(int fd) noexcept;
// Asks the port's driver for low latency; false when it refuses, and then nothing changed.
// Async-signal-safe.
bool AskLowLatency(int fd, const SerialFlagsBefore &before) noexcept;
// Gives the port its low-latency flag from `before`, when that is to be given back.
// Async-signal-safe: for a program about to end on a signal.
void GiveLowLatencyBack(int fd, const SerialFlagsBefore &before) noexcept;

} // namespace pelmora
