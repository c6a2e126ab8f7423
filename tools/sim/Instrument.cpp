/*
 * The simulated instrument's command interpreter. Reply splits a line at semicolons and trims each
 * command. It joins the answers of the queries with semicolons into one reply line. Answer chooses
 * each answer from the profile and from the simulated memory, which !!WRITE changes and !!READ
 * reads. A TERMINAL OFF anywhere in the line appends AfterTerminalOff's lines after the reply.
 */
#include "tools/sim/Instrument.h"

#include <utility>

namespace pelmora::sim {

namespace {

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    // Only spaces are trimmed, not tabs: "  ERR? " becomes "ERR?", and a command made only of
    // spaces becomes empty.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

Instrument::Instrument(InstrumentProfile profile)
    : m_profile(std::move(profile)), m_memory(m_profile.memory) {}

std::string Instrument::Reply(std::string_view line) {
    if (m_profile.silent)
        return {};
    std::string answers;
    bool anyQuery = false;
    bool terminalOff = false;
    std::string_view rest = line;
    while (true) {
        const auto semicolon = rest.find(';');
        // With no semicolon left, substr(0, npos) takes the whole rest as the last command.
        const std::string_view command = Trim(rest.substr(0, semicolon));
        if (command == "TERMINAL OFF")
            terminalOff = true;
        if (const auto answer = Answer(command)) {
            if (anyQuery)
                answers += ';';
            answers += *answer;
            anyQuery = true;
        }
        if (semicolon == std::string_view::npos)
            break;
        rest.remove_prefix(semicolon + 1);
    }
    std::string out;
    if (anyQuery)
        out = answers + "\r\n";
    if (terminalOff)
        out += AfterTerminalOff();
    return out;
}

std::optional<std::string> Instrument::Answer(std::string_view command) {
    // This check comes before the memory commands, so with silentAfterIdn set, !!READ and !!WRITE
    // are ignored too.
    if (m_profile.silentAfterIdn && command != "*IDN?")
        return std::nullopt;
    // The argument handed to SimMemory begins with the space that follows the command word.
    if (command.starts_with("!!READ "))
        return m_memory.Read(command.substr(6));
    if (command.starts_with("!!WRITE ")) {
        m_memory.Write(command.substr(7));
        return std::nullopt;
    }
    // This check comes after the memory commands, so !!READ answers without a '?'; TERMINAL OFF
    // and other plain commands get nothing.
    if (!command.ends_with('?'))
        return std::nullopt;
    if (command == "*IDN?")
        return m_profile.idn;
    if (command == "ERR?")
        return m_profile.errAnswer;
    // Every other query gets a neutral value.
    return "0";
}

std::string Instrument::AfterTerminalOff() const {
    std::string out;
    for (int k = 1; k <= m_profile.chattyLines; ++k)
        out += "STATUS " + std::to_string(k) + "\r\n";
    if (m_profile.blankInDrain)
        out += "\r\nPENDING\r\n";
    return out;
}

} // namespace pelmora::sim
