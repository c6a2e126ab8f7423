#include "tools/cli/arguments/OutputOptions.h"

namespace pelmora::cli {

void AddOutputOptions(OptionTable &options, OutputOptions &output) {
    options.push_back(FlagOption("--json", output.json));
    options.push_back(
        {"--trace", OptionValue::Optional, [&output](const std::optional<std::string> &file) {
             // A file's name can't be empty: "--trace=" is no option at all.
             if (file && file->empty()) {
                 return std::optional<std::string>(UnknownOption("--trace="));
             }
             output.trace = file.value_or("");
             return std::optional<std::string>();
         }});
}

} // namespace pelmora::cli
