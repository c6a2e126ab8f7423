#pragma once

#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

// Other programs that have a terminal open without marking it (no lock file, no flock, no
// exclusive mode), found by their open descriptors in /proc.
namespace pelmora {

// The id of another process that has the character device `node` (as fstat() describes it)
// open, as far as this process may read the other processes' descriptors; nothing when none is
// found. This process does not count, nor does a process that holds the master end of the
// pseudo-terminal (the far end of the line, such as the instrument simulator). Many opens at
// once share one look through /proc.
std::optional<pid_t> FindOtherProcessHolding(const struct stat &node);

} // namespace pelmora
