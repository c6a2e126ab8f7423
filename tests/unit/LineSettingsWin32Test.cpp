/*
 * Checks that LineSettingsFrom sets the same line from any inherited port settings, whatever they
 * were.
 */
#include "serial/local/LineSettingsWin32.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The settings a careless previous user of the port could leave behind: every flag set and
// every character and limit odd.
DCB HostileSettings() {
    DCB dcb;
    // Filling with 0xFF sets every flag bit field and every character to all ones.
    std::memset(&dcb, 0xFF, sizeof dcb);
    // The length is kept correct, so only the contents are odd.
    dcb.DCBlength = sizeof dcb;
    dcb.BaudRate = 115200;
    dcb.ByteSize = 7;
    dcb.Parity = EVENPARITY;
    dcb.StopBits = TWOSTOPBITS;
    dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
    dcb.fRtsControl = RTS_CONTROL_TOGGLE;
    dcb.XonLim = 17;
    dcb.XoffLim = 23;
    return dcb;
}

DCB QuietSettings() {
    // The opposite extreme: every flag off and every character zero.
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    return dcb;
}

TEST(LineSettingsWin32, WhatEverThePortInheritedTheLineIsTheSame) {
    // Both starting points at both rates must give 8N1 with DTR and RTS on and no flow control or
    // error handling.
    for (const DCB &found : {HostileSettings(), QuietSettings()}) {
        for (const int rate : {38400, 9600}) {
            const DCB dcb = pelmora::LineSettingsFrom(found, rate);
            EXPECT_EQ(dcb.DCBlength, sizeof(DCB));
            EXPECT_EQ(dcb.BaudRate, static_cast<DWORD>(rate));
            EXPECT_EQ(dcb.ByteSize, 8);
            EXPECT_EQ(dcb.Parity, NOPARITY);
            EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
            EXPECT_EQ(dcb.fBinary, 1u);
            EXPECT_EQ(dcb.fParity, 0u);
            EXPECT_EQ(dcb.fOutxCtsFlow, 0u);
            EXPECT_EQ(dcb.fOutxDsrFlow, 0u);
            EXPECT_EQ(dcb.fDtrControl, static_cast<DWORD>(DTR_CONTROL_ENABLE));
            EXPECT_EQ(dcb.fDsrSensitivity, 0u);
            EXPECT_EQ(dcb.fTXContinueOnXoff, 1u);
            EXPECT_EQ(dcb.fOutX, 0u);
            EXPECT_EQ(dcb.fInX, 0u);
            EXPECT_EQ(dcb.fErrorChar, 0u);
            EXPECT_EQ(dcb.fNull, 0u);
            EXPECT_EQ(dcb.fRtsControl, static_cast<DWORD>(RTS_CONTROL_ENABLE));
            EXPECT_EQ(dcb.fAbortOnError, 0u);
            // The XON and XOFF characters are set to the standard DC1 and DC3 even when found as
            // zero.
            EXPECT_EQ(dcb.XonChar, 0x11);
            EXPECT_EQ(dcb.XoffChar, 0x13);
            EXPECT_EQ(dcb.EofChar, 0);
            // Limits and characters that nothing here uses stay as found.
            EXPECT_EQ(dcb.XonLim, found.XonLim);
            EXPECT_EQ(dcb.XoffLim, found.XoffLim);
            EXPECT_EQ(dcb.EvtChar, found.EvtChar);
        }
    }
}

} // namespace
