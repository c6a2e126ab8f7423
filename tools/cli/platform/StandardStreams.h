#pragma once

#include <cstdio>

namespace pelmora::cli {

// Makes sure that standard input, output and error each have a descriptor from the start. One
// that the caller closed ("list >&-") is taken by a stand-in that refuses every transfer, so
// that no port opened later lands in its place and a write there fails as it should.
void HoldStandardStreams();

// Closes the descriptor of standard output or error after its last flush. False, with errno
// set, when the close reports an error (a file system that writes late).
bool CloseStandardStream(std::FILE *stream);

} // namespace pelmora::cli
