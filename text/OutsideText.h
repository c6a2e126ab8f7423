#pragma once

#include <string>
#include <string_view>

namespace pelmora {

// Text from outside the program (a device path, an instrument's reply, a command-line
// argument, an environment variable) made safe to show to a person on a terminal or in a
// window: printable ASCII stays as it is, the backslash included (a Windows path reads as
// Windows writes it); valid UTF-8 text stays text where people read UTF-8; control characters,
// direction overrides and bytes that are not valid UTF-8 become escapes (\n, \t, \r, \xNN),
// so that nothing outside can drive the terminal. The trace shows bytes exactly with
// EscapeForTrace instead.
std::string EscapeOutsideTextForPeople(std::string_view text);

// Text from outside quoted in a sentence: in single quotes, escaped as above, and cut after
// maxBytes with "..." so that a long text cannot bury the sentence.
std::string QuotedForPeople(std::string_view text, std::size_t maxBytes = 60);

// Whether people read this program's text as UTF-8 (its terminal's locale); true until told
// otherwise. Otherwise every byte outside ASCII is escaped.
void SetPeopleReadUtf8(bool utf8);

// Drops C0/C1 control characters, DEL and malformed UTF-8, and trims blanks at both ends:
// for text from the system (sysfs, a link name, a driver's friendly name) that is shown in a
// window and on a terminal as a name, where an escape would read as part of it.
std::string SanitiseText(std::string_view text);

} // namespace pelmora
