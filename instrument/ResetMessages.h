/*
 * Holds the texts the reset procedure hands to its user: one for each way a run ends with a
 * message, and the two yes-or-no questions whose answers decide which extra reset lines are sent.
 */
#pragma once

// The texts the reset procedure shows, word for word as users and manuals know them.
namespace pelmora::reset_messages {

// Shown when the port number is 0.
inline constexpr const char *kSelectPort = "Please select a COM port first.";
inline constexpr const char *kOpenFailed = "Could not open COM port";
inline constexpr const char *kReopenFailed = "Could not reopen COM port";
// Shown while the port is still open at the second rate; it is closed right after.
inline constexpr const char *kNotFound =
    "Could not connect to the instrument at either 9600 or 38400 baud. Ensure you have the "
    "correct port selected, and if using the RS232 interface, make sure the baud rate is set "
    "to either 9600 or 38400 baud.";
inline constexpr const char *kEraseSavedQuestion =
    "Would you like to erase saves configuruations, scripts, and key assignments (if "
    "supported by your instrument)?";
inline constexpr const char *kResetCalibrationQuestion =
    "Would you like to reset all laser or TEC user calibration data (if supported by your "
    "instrument)? WARNING: if your instrument has been re-calibrated using these user "
    "calibration parameters, this could change the performance on your instrument.";
inline constexpr const char *kSuccess = "Instrument reset to factory defaults. Adjust limits and "
                                        "other settings as needed for your application.";
// Shown when the port is found closed before or after sending a reset line.
inline constexpr const char *kConnectionLost =
    "The connection to the instrument was lost during the reset. Check the connection and try "
    "again.";

} // namespace pelmora::reset_messages
