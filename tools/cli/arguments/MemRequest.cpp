/*
 * Parses "mem read" and "mem write" into a MemRequest. ParseMemRequest builds an option table
 * whose four kind options share one kindGiven flag, so only one may appear, and each passes its
 * value through TakeValue into the matching request field. Plain arguments are only collected at
 * first. Afterwards it checks, in this order, the count of PORT and ADDRESS, the port, the
 * address, that a kind was given, that the byte range fits below INT_MAX, and the --strict and
 * --yes rules.
 */
#include "tools/cli/arguments/MemRequest.h"

#include "serial/ports/PortMap.h"
#include "tools/cli/arguments/PortArgument.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>

namespace pelmora::cli {

namespace {

// A whole decimal integer, or a hexadecimal one after "0x", from low to high.
bool ParseInteger(const std::string &text, long long low, long long high, long long &value) {
    // The sign is stripped before from_chars, which takes no '-' for an unsigned type, and is put
    // back once the magnitude has been read; "-0x10" gives base 16, magnitude 16, value -16.
    const bool negative = text.starts_with('-');
    std::string_view digits(text);
    digits.remove_prefix(negative ? 1 : 0);
    int base = 10;
    if (digits.starts_with("0x") || digits.starts_with("0X")) {
        digits.remove_prefix(2);
        base = 16;
    }
    unsigned long long magnitude = 0;
    // "0x" with no digits leaves an empty view, which from_chars rejects, so it fails here.
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    // Trailing characters fail, and a magnitude above INT64_MAX is refused so the negation and
    // cast below cannot overflow; "-9223372036854775808" is therefore refused too.
    if (ec != std::errc() || end != digits.data() + digits.size() ||
        magnitude > static_cast<unsigned long long>(INT64_MAX)) {
        return false;
    }
    value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    // The range test comes after the sign: "-1" for a byte becomes -1, below the low end of 0, and
    // fails.
    return value >= low && value <= high;
}

// A decimal number that a float can hold; otherwise what is wrong with it.
std::optional<std::string> ParseFloat(const std::string &text, float &value) {
    float parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // Leftover characters fail, as does every error but out of range, which gets its own message
    // below.
    if (text.empty() || end != text.data() + text.size() ||
        (ec != std::errc() && ec != std::errc::result_out_of_range)) {
        return "--float takes a number, such as 1.5 or -2e-3";
    }
    // On out of range, from_chars leaves parsed as it was, so its value cannot tell too large from
    // too small.
    if (ec == std::errc::result_out_of_range) {
        // Out of range one way or the other: the same text read as a double tells which.
        double wide = 0;
        // "1e-50" reads as the double 1e-50, below 1 in size, so it is too close to 0; "1e39"
        // reads as 1e39, so it is too large.
        std::from_chars(text.data(), text.data() + text.size(), wide);
        if (std::fabs(wide) < 1) {
            return "--float=" + text +
                   " is too close to 0 for a float: the smallest is about 1.4e-45 (give 0 to "
                   "write 0)";
        }
        return "--float=" + text + " is too large for a float: the largest is about 3.4e+38";
    }
    // from_chars accepts "inf" and "nan", and those end up here.
    if (!std::isfinite(parsed)) {
        return "--float takes a finite number, such as 1.5 or -2e-3";
    }
    value = parsed;
    return std::nullopt;
}

// Takes the value of a --float=V, --short=V, --byte=V or --block=N into the request.
std::optional<std::string> TakeValue(MemRequest &request, const std::string &value) {
    long long number = 0;
    // KindOption sets request.kind just before calling, so the switch picks the kind just given.
    switch (request.kind) {
    case MemValueKind::Float:
        return ParseFloat(value, request.floatValue);
    case MemValueKind::Short:
        if (!ParseInteger(value, INT16_MIN, UINT16_MAX, number)) {
            return "--short takes an integer from -32768 to 65535 (or 0x0 to 0xFFFF)";
        }
        // Both -1 and 65535 keep the bits 0xFFFF in shortValue; shortGiven keeps the number as
        // typed, so the report can show 65535.
        request.shortValue = static_cast<short>(static_cast<std::uint16_t>(number));
        request.shortGiven = static_cast<int>(number);
        return std::nullopt;
    case MemValueKind::Byte:
        if (!ParseInteger(value, 0, UINT8_MAX, number)) {
            return "--byte takes an integer from 0 to 255 (or 0x0 to 0xFF)";
        }
        request.byteValue = static_cast<unsigned char>(number);
        return std::nullopt;
    case MemValueKind::Block:
        // A block length of 0 or a negative one fails against the low end of 1.
        if (!ParseInteger(value, 1, kMaxBlockLength, number)) {
            return "--block takes a length from 1 to 65536";
        }
        request.blockLength = static_cast<int>(number);
        return std::nullopt;
    }
    // Only a value outside the enum's four kinds gets here.
    return std::nullopt;
}

// "--float[=V]", "--short[=V]", "--byte[=V]" or "--block=N": the kind of value, given once; its
// value, which a write and a block read need and another read must not have.
Option KindOption(std::string_view name, MemValueKind kind, MemRequest &request, bool &kindGiven) {
    // With OptionValue::Optional both "--float" and "--float=1.5" match, and "--float=" gives an
    // empty value.
    return {name, OptionValue::Optional,
            [name, kind, &request,
             &kindGiven](const std::optional<std::string> &value) -> std::optional<std::string> {
                // All four options share kindGiven by reference, so any second kind option is
                // refused, even a repeat of the same one.
                if (kindGiven) {
                    return "give only one of --float, --short, --byte and --block";
                }
                kindGiven = true;
                request.kind = kind;
                // A block is for reading only, so a write refuses it even before its value is
                // looked at.
                if (request.write && kind == MemValueKind::Block) {
                    return "mem write takes --float=V, --short=V or --byte=V";
                }
                const bool needsValue = request.write || kind == MemValueKind::Block;
                const std::string given(name);
                // "mem write --byte" needs a value and has none, so it gets "'--byte' needs a
                // value: --byte=V"; "mem read --byte=3" gets "mem read takes '--byte' without a
                // value".
                if (needsValue != value.has_value()) {
                    return needsValue ? "'" + given + "' needs a value: " + given + "=V"
                                      : "mem read takes '" + given + "' without a value";
                }
                return value ? TakeValue(request, *value) : std::nullopt;
            }};
}

} // namespace

// A float, a short and a byte cover fixed sizes of 4, 2 and 1 bytes, and a block covers its own
// length.
int ByteCount(const MemRequest &request) {
    switch (request.kind) {
    case MemValueKind::Float:
        return 4;
    case MemValueKind::Short:
        return 2;
    case MemValueKind::Byte:
        return 1;
    case MemValueKind::Block:
        return request.blockLength;
    }
    // Only a value outside the four kinds gets here.
    return 0;
}

std::optional<std::string> ParseMemRequest(const Arguments &args, PortMap &ports,
                                           MemRequest &request) {
    // The verb must come first; "mem --float read" is refused here.
    if (args.empty() || (args.front() != "read" && args.front() != "write")) {
        return "mem needs read or write";
    }
    // Set before the table is read, because each KindOption checks request.write while its option
    // is taken.
    request.write = args.front() == "write";
    bool kindGiven = false;
    // Not const, because AddOutputOptions appends --json and --trace to it.
    OptionTable options{
        KindOption("--float", MemValueKind::Float, request, kindGiven),
        KindOption("--short", MemValueKind::Short, request, kindGiven),
        KindOption("--byte", MemValueKind::Byte, request, kindGiven),
        KindOption("--block", MemValueKind::Block, request, kindGiven),
        FlagOption("--last-field-zero", request.lastFieldZero),
        FlagOption("--yes", request.yes),
        FlagOption("--strict", request.strict),
    };
    AddOutputOptions(options, request.output);
    std::vector<std::string> positional;
    // Operands are only collected here; their count and meaning are checked after every option has
    // been read.
    const auto takeOperand = [&positional](const std::string &arg) {
        positional.push_back(arg);
        return std::optional<std::string>();
    };
    // The verb is left out, so only the options and the two operands are read.
    const Arguments rest(args.begin() + 1, args.end());
    // Negative addresses begin with '-'.
    if (auto problem = ReadArguments(rest, options, takeOperand, DashedOperands::Numbers)) {
        return problem;
    }
    if (positional.size() != 2) {
        return "mem " + args.front() + " needs PORT and ADDRESS";
    }
    // The port is checked before the address, so when both are bad the port's problem is the one
    // reported.
    if (auto problem = TakePortArgument(positional[0], ports, request.port)) {
        return problem;
    }
    request.portNamed = positional[0];
    long long address = 0;
    // An address may be negative, down to INT32_MIN.
    if (!ParseInteger(positional[1], INT32_MIN, INT32_MAX, address)) {
        return "'" + positional[1] + "' is not an address: give an integer such as 100 or 0x64";
    }
    request.address = static_cast<int>(address);
    // The kind is checked only after the port and address, so a bad port or address is reported
    // first.
    if (!kindGiven) {
        return request.write ? "say what to write: --float=V, --short=V or --byte=V"
                             : "say what to read: --float, --short, --byte or --block=N";
    }
    // The commands carry each address as an int: a range past the highest one cannot be
    // asked for.
    const int count = ByteCount(request);
    // The sum is done in long long so that it cannot overflow: address 2147483646 with --float
    // gives 2147483646 + 4 - 1 = 2147483649 and is refused, while with --short it gives 2147483647
    // and is accepted.
    if (static_cast<long long>(request.address) + count - 1 > INT_MAX) {
        return "the " + std::to_string(count) + " bytes from address " + positional[1] +
               " go past the highest address, 2147483647";
    }
    // The usage checks above all come first, so --strict on a read is reported only once the rest
    // is valid.
    if (request.strict && !request.write) {
        return "--strict is for mem write: a read already fails without a valid answer";
    }
    if (request.write && !request.yes) {
        return "a write changes the instrument's memory: add --yes to go ahead";
    }
    return std::nullopt;
}

} // namespace pelmora::cli
