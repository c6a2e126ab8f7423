#pragma once

#include "tools/cli/arguments/Arguments.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::cli {

// What an option of the command line takes after its name.
enum class OptionValue {
    None,     // "--name" alone
    Optional, // "--name", or "--name=VALUE" (VALUE may be empty)
    Attached, // "--name=VALUE" only
    Separate, // "--name=VALUE", or "--name VALUE" in the next argument
};

// Takes an option's value (nothing when it was given without one) into a request; what is wrong
// with it, if anything.
using TakeOption =
    std::function<std::optional<std::string>(const std::optional<std::string> &value)>;

struct Option {
    std::string_view name;
    OptionValue value;
    TakeOption take;
};

// The options that one command takes, every command's read the same way.
using OptionTable = std::vector<Option>;

// Takes an argument that is no option (a port, an address); what is wrong with it, if anything.
using TakeOperand = std::function<std::optional<std::string>(const std::string &arg)>;

// Takes a command's one operand into `operand`; a second one is `tooMany`.
TakeOperand OneOperand(std::optional<std::string> &operand, std::string tooMany);

// Which arguments that begin with '-' are still operands.
enum class DashedOperands {
    None,
    Numbers, // "-4": a negative number
};

// An option without a value that sets `flag`.
Option FlagOption(std::string_view name, bool &flag);

// "unknown option 'ARG'"
std::string UnknownOption(const std::string &arg);

// Reads the arguments in order, each option by the table and every other argument by `operand`,
// and stops at the first problem. An argument that begins with '-' is an option; one that is
// not in the table is an unknown option.
std::optional<std::string> ReadArguments(const Arguments &args, const OptionTable &options,
                                         const TakeOperand &operand,
                                         DashedOperands dashed = DashedOperands::None);

} // namespace pelmora::cli
