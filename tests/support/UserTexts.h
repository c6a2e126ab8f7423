#pragma once

// Every fixed text that Pelmora shows its users, word for word as users and manuals know them,
// typing errors included. The tests hold what the command line and both windows show against
// these literals, never against the program's own constants, so that a reworded text fails.
namespace pelmora::test::user_texts {

// The messages of a reset.
inline constexpr const char *kSelectPort = "Please select a COM port first.";
inline constexpr const char *kOpenFailed = "Could not open COM port";
inline constexpr const char *kReopenFailed = "Could not reopen COM port";
inline constexpr const char *kNotFound =
    "Could not connect to the instrument at either 9600 or 38400 baud. Ensure you have the "
    "correct port selected, and if using the RS232 interface, make sure the baud rate is set to "
    "either 9600 or 38400 baud.";
inline constexpr const char *kEraseSavedQuestion =
    "Would you like to erase saves configuruations, scripts, and key assignments (if supported "
    "by your instrument)?";
inline constexpr const char *kResetCalibrationQuestion =
    "Would you like to reset all laser or TEC user calibration data (if supported by your "
    "instrument)? WARNING: if your instrument has been re-calibrated using these user "
    "calibration parameters, this could change the performance on your instrument.";
inline constexpr const char *kSuccess = "Instrument reset to factory defaults. Adjust limits and "
                                        "other settings as needed for your application.";
inline constexpr const char *kConnectionLost =
    "The connection to the instrument was lost during the reset. Check the connection and try "
    "again.";
inline constexpr const char *kForcing = "Forcing update.";
// Said after the outcome when the instrument answered nothing after its identity.
inline constexpr const char *kNoAnswerAfterIdentity =
    "The instrument did not answer after identifying itself: none of the lines sent since got an "
    "answer; check that it is still connected.";

// The main dialog: its caption, then its texts in template order.
inline constexpr const char *kMainCaption = "Instrument Reset";
inline constexpr const char *kMainTexts[] = {
    "Instrument Reset",
    "This program sends a *RST command to the instrument to reset it to factory defauts.",
    "After the reset, make sure any limits are re-adjusted as needed for your application.",
    "Select the port your instrument is connected to and click Reset.",
    "Close",
    "Reset",
    "&Z - Force",
};
inline constexpr const char *kAboutEntry = "&About Pelmora...";

// The About box.
inline constexpr const char *kAboutCaption = "About Pelmora";
inline constexpr const char *kAboutTitle = "Pelmora - RESET";

} // namespace pelmora::test::user_texts
