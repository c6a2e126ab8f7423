/*
 * Reads a command's arguments left to right: an operand goes to the caller's TakeOperand, and any
 * other argument is matched against the option table by name. The value comes after '=', or from
 * the next argument for a Separate option, and goes to that option's take function. The first
 * problem that a callback returns, or an unknown option, ends the read.
 */
#include "tools/cli/arguments/OptionTable.h"

#include <cctype>
#include <utility>

namespace pelmora::cli {

namespace {

// A lone "-" is never an operand; with Numbers, "-4" is an operand but "-x" is not.
bool IsOperand(const std::string &arg, DashedOperands dashed) {
    if (!arg.starts_with('-')) {
        return true;
    }
    return dashed == DashedOperands::Numbers && arg.size() > 1 &&
           std::isdigit(static_cast<unsigned char>(arg[1])) != 0;
}

// The value that `arg` gives `option` after an '=', or nothing when it has none; false when
// `arg` is not that option.
bool Matches(const Option &option, const std::string &arg, std::optional<std::string> &value) {
    // Cleared first, so a match by bare name reports no value.
    value.reset();
    if (arg == option.name) {
        // A bare name matches every kind but Attached, so "--since" alone matches nothing and ends
        // as an unknown option.
        return option.value != OptionValue::Attached;
    }
    // The '=' test keeps "--jsonx" from matching "--json"; "--trace=" matches with an empty value.
    const bool attached = arg.size() > option.name.size() && arg.starts_with(option.name) &&
                          arg[option.name.size()] == '=';
    // "=VALUE" on a None option matches nothing, so "--json=1" is an unknown option.
    if (!attached || option.value == OptionValue::None) {
        return false;
    }
    value = arg.substr(option.name.size() + 1);
    return true;
}

} // namespace

Option FlagOption(std::string_view name, bool &flag) {
    // Giving the flag twice just sets it again; that is no error.
    return {name, OptionValue::None, [&flag](const std::optional<std::string> &) {
                flag = true;
                return std::optional<std::string>();
            }};
}

TakeOperand OneOperand(std::optional<std::string> &operand, std::string tooMany) {
    return [&operand, tooMany = std::move(tooMany)](const std::string &arg) {
        // The first operand is kept; every later one returns tooMany and stops the read.
        if (operand) {
            return std::optional<std::string>(tooMany);
        }
        operand = arg;
        return std::optional<std::string>();
    };
}

std::string UnknownOption(const std::string &arg) {
    return "unknown option '" + arg + "'";
}

std::optional<std::string> ReadArguments(const Arguments &args, const OptionTable &options,
                                         const TakeOperand &operand, DashedOperands dashed) {
    for (auto arg = args.begin(); arg != args.end(); ++arg) {
        if (IsOperand(*arg, dashed)) {
            if (std::optional<std::string> problem = operand(*arg)) {
                return problem;
            }
            continue;
        }
        const Option *found = nullptr;
        std::optional<std::string> value;
        // The first option in table order that matches wins.
        for (const Option &option : options) {
            if (Matches(option, *arg, value)) {
                found = &option;
                break;
            }
        }
        if (found == nullptr) {
            return UnknownOption(*arg);
        }
        // A Separate option without '=' takes the next argument even if it begins with '-'; as the
        // last argument it gets no value.
        if (found->value == OptionValue::Separate && !value && arg + 1 != args.end()) {
            value = *++arg;
        }
        if (std::optional<std::string> problem = found->take(value)) {
            return problem;
        }
    }
    return std::nullopt;
}

} // namespace pelmora::cli
