#include "tools/cli/arguments/HistoryRequest.h"

#include "tools/cli/arguments/OptionTable.h"

#include <cctype>

namespace pelmora::cli {

namespace {

// True when `text` has the digits of `form` where form has '9', and form's other characters as
// they are.
bool HasForm(const std::string &text, const std::string &form) {
    if (text.size() != form.size()) {
        return false;
    }
    for (std::size_t i = 0; i < form.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (form[i] == '9' ? !digit : text[i] != form[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

bool IsSinceTime(const std::string &text) {
    // Records compare by their time's text, which is in this same order of fields.
    return HasForm(text, "9999-99-99") || HasForm(text, "9999-99-99T99:99") ||
           HasForm(text, "9999-99-99T99:99:99");
}

std::optional<std::string> ParseHistoryRequest(const Arguments &args, HistoryRequest &request) {
    const OptionTable options{
        FlagOption("--json", request.json),
        {"--since", OptionValue::Attached,
         [&request](const std::optional<std::string> &value) -> std::optional<std::string> {
             if (!IsSinceTime(*value)) {
                 return "--since takes a date in UTC: YYYY-MM-DD, or YYYY-MM-DDTHH:MM[:SS]";
             }
             request.since = value;
             return std::nullopt;
         }},
    };
    return ReadArguments(args, options,
                         OneOperand(request.of, "give one port or serial number at most"));
}

} // namespace pelmora::cli
