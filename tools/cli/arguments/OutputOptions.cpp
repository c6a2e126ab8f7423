#include "tools/cli/arguments/OutputOptions.h"

namespace pelmora::cli {

bool TakeOutputOption(const std::string &arg, OutputOptions &options) {
    if (arg == "--json") {
        options.json = true;
        return true;
    }
    if (arg == "--trace") {
        options.trace = "";
        return true;
    }
    const std::string traceToFile = "--trace=";
    if (arg.starts_with(traceToFile) && arg.size() > traceToFile.size()) {
        options.trace = arg.substr(traceToFile.size());
        return true;
    }
    return false;
}

} // namespace pelmora::cli
