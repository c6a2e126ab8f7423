// The Telnet decoder of network ports, on a stream built from the input and on the input
// taken as a stream.
//
// Input: the size of the pieces the stream is fed in, then records (data, a negotiation, a
// whole subnegotiation, one cut short by a command), each turned into its wire bytes.
// Invariants: every input ends; fed in pieces of any size, the decoder gives exactly the data
// of the records (IAC IAC undone) and their events in order, each at its place in the data;
// a subnegotiation is reported only whole and never past its bound. The raw input fed whole
// and in pieces decodes the same, with no more data bytes than it holds.
#include "serial/network/TelnetCodec.h"
#include "tests/fuzz/Require.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::fuzz {
namespace {

struct Decoded {
    std::string data;
    std::vector<TelnetEvent> events;
};

bool operator==(const Decoded &a, const Decoded &b) {
    return a.data == b.data && a.events == b.events;
}

Decoded Decode(std::string_view wire, std::size_t piece) {
    TelnetDecoder decoder;
    Decoded out;
    for (std::size_t at = 0; at < wire.size(); at += piece) {
        const std::string_view part = wire.substr(at, piece);
        const std::size_t before = out.data.size();
        decoder.Feed(part, out.data, out.events);
        Require(out.data.size() - before <= part.size());
    }
    for (const TelnetEvent &event : out.events) {
        Require(event.value.size() <= TelnetDecoder::kMaxSubnegotiation);
        Require(event.at <= out.data.size());
    }
    return out;
}

class Records {
public:
    explicit Records(std::string_view input) : m_input(input) {}
    bool AtEnd() const { return m_input.empty(); }
    std::uint8_t Byte() {
        if (m_input.empty()) {
            return 0;
        }
        const auto byte = static_cast<std::uint8_t>(m_input.front());
        m_input.remove_prefix(1);
        return byte;
    }
    std::string Bytes(std::size_t count) {
        const std::string out(m_input.substr(0, count));
        m_input.remove_prefix(out.size());
        return out;
    }

private:
    std::string_view m_input;
};

void CheckBuiltStream(std::string_view input) {
    Records records(input);
    const std::size_t piece = records.Byte() % 16 + 1;
    std::string wire;
    Decoded expected;
    while (!records.AtEnd()) {
        const std::uint8_t kind = records.Byte();
        switch (kind % 4) {
        case 0: {
            const std::string data = records.Bytes(records.Byte());
            wire += TelnetEscape(data);
            expected.data += data;
            break;
        }
        case 1: {
            const auto command = static_cast<std::uint8_t>(telnet::kWill + records.Byte() % 4);
            const std::uint8_t option = records.Byte();
            wire += TelnetNegotiation(command, option);
            const TelnetEvent::Kind kinds[] = {TelnetEvent::Kind::Will, TelnetEvent::Kind::Wont,
                                               TelnetEvent::Kind::Do, TelnetEvent::Kind::Dont};
            expected.events.push_back(
                {kinds[command - telnet::kWill], option, {}, expected.data.size()});
            break;
        }
        case 2: {
            const std::uint8_t option = records.Byte();
            const std::string value = records.Bytes(records.Byte() % 100);
            wire += TelnetSubnegotiation(option, value);
            if (value.size() <= TelnetDecoder::kMaxSubnegotiation) {
                expected.events.push_back(
                    {TelnetEvent::Kind::Subnegotiation, option, value, expected.data.size()});
            }
            break;
        }
        default: {
            // Cut short by a NOP, which ends it and carries nothing.
            std::string cut =
                TelnetSubnegotiation(records.Byte(), records.Bytes(records.Byte() % 8));
            cut.resize(cut.size() - 2);
            wire += cut + "\xff\xf1";
            break;
        }
        }
    }
    Require(Decode(wire, piece) == expected);
}

void CheckRawStream(std::string_view input) {
    const Decoded whole = Decode(input, input.size() + 1);
    Require(whole.data.size() <= input.size());
    for (const std::size_t piece : {1, 2, 7}) {
        Require(Decode(input, piece) == whole);
    }
}

} // namespace
} // namespace pelmora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    pelmora::fuzz::CheckBuiltStream(input);
    pelmora::fuzz::CheckRawStream(input);
    return 0;
}
