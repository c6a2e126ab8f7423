#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pelmora::test {

// A process id that is gone: a child already reaped.
inline pid_t GonePid() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace pelmora::test
