/*
 * Checks two Win32 error helpers. MeansDeviceGone sorts error codes into those that mean the
 * device is gone and those that leave it in place. OpenErrorFromWin32 turns the error of a failed
 * open into a kind, the numeric code and a one-line detail that starts with the failing call's
 * name.
 */
#include "serial/local/SystemErrorsWin32.h"

#include <gtest/gtest.h>

namespace {

using pelmora::OpenErrorKind;

TEST(SystemErrorsWin32, AVanishedDeviceIsToldFromOtherFailures) {
    for (const DWORD gone :
         {ERROR_ACCESS_DENIED, ERROR_NOT_READY, ERROR_BAD_COMMAND, ERROR_GEN_FAILURE,
          ERROR_BROKEN_PIPE, ERROR_DEVICE_NOT_CONNECTED, ERROR_DEVICE_REMOVED,
          // What real USB-serial drivers answer once the adapter is unplugged.
          ERROR_DEV_NOT_EXIST, 433L /* ERROR_NO_SUCH_DEVICE */, ERROR_IO_DEVICE}) {
        EXPECT_TRUE(pelmora::MeansDeviceGone(gone)) << gone;
    }
    // Our own cancel of a wait that ran out, and failures that leave the device in place.
    for (const DWORD stays : {ERROR_OPERATION_ABORTED, ERROR_IO_PENDING, ERROR_INVALID_PARAMETER,
                              ERROR_SEM_TIMEOUT, ERROR_SUCCESS}) {
        // ERROR_SUCCESS is among these, so a zero code must not read as a lost device.
        EXPECT_FALSE(pelmora::MeansDeviceGone(stays)) << stays;
    }
}

TEST(SystemErrorsWin32, OpenFailuresFallIntoTheirKindsWithTheSystemsText) {
    const struct {
        DWORD error;
        OpenErrorKind kind;
    } cases[] = {
        {ERROR_ACCESS_DENIED, OpenErrorKind::Busy},
        {ERROR_SHARING_VIOLATION, OpenErrorKind::Busy},
        {ERROR_FILE_NOT_FOUND, OpenErrorKind::NotFound},
        {ERROR_PATH_NOT_FOUND, OpenErrorKind::NotFound},
        {ERROR_INVALID_PARAMETER, OpenErrorKind::Other},
    };
    for (const auto &c : cases) {
        const pelmora::OpenError error = pelmora::OpenErrorFromWin32(c.error, "CreateFile");
        EXPECT_EQ(error.kind, c.kind) << c.error;
        EXPECT_EQ(error.code, static_cast<int>(c.error));
        // The detail is the given call name, a colon and a space, then the system's text for the
        // code. It must be longer than that prefix and hold no line feed, so the system's message
        // is kept to one line.
        EXPECT_TRUE(error.detail.starts_with("CreateFile: ")) << error.detail;
        EXPECT_GT(error.detail.size(), std::string("CreateFile: ").size()) << error.detail;
        EXPECT_EQ(error.detail.find('\n'), std::string::npos) << error.detail;
    }
}

} // namespace
