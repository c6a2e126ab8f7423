#pragma once

namespace pelmora::cli {

// Whether the person at this terminal reads UTF-8: a UTF-8 locale (LC_ALL, LC_CTYPE, LANG) on
// Linux, the UTF-8 code page on a Windows console.
bool PeopleReadUtf8Here();

} // namespace pelmora::cli
