/*
 * Checks how ClassifyErrorAnswer sorts an instrument's answer into silence, no error, an error
 * number or not a number, and when NoAnswerAfterIdentity decides that the queries sent after the
 * identity got no answer at all.
 */
#include "instrument/ErrorAnswer.h"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

TEST(ErrorAnswer, TellsErrorNumbersFromNoErrorSilenceAndNoise) {
    using Kind = ErrorAnswerKind;
    const struct {
        const char *answer;
        Kind kind;
        const char *number;
    } cases[] = {
        {"", Kind::None, ""},
        {"0", Kind::NoError, ""},
        {"+0", Kind::NoError, ""},
        {"000", Kind::NoError, ""},
        {"0,\"No error\"", Kind::NoError, ""},
        {" 0 , \"No error\" ", Kind::NoError, ""},
        {"-113", Kind::Error, "-113"},
        {"-113,\"Undefined header\"", Kind::Error, "-113"},
        {"201", Kind::Error, "201"},
        {"0201,\"Busy\"", Kind::Error, "0201"},
        // Far beyond any integer type: still an error number, kept as written.
        {"123456789012345678901234567890", Kind::Error, "123456789012345678901234567890"},
        {" ", Kind::NotANumber, ""},
        {"-", Kind::NotANumber, ""},
        {"OK", Kind::NotANumber, ""},
        {"Tamrik Instruments,TLD-4020", Kind::NotANumber, ""},
        {"0;0", Kind::NotANumber, ""},
        {"12abc", Kind::NotANumber, ""},
        {"\x1b[2J", Kind::NotANumber, ""},
    };
    for (const auto &c : cases) {
        const ErrorAnswer answer = ClassifyErrorAnswer(c.answer);
        // Each message quotes the answer, so an empty or blank case can be told apart.
        EXPECT_EQ(answer.kind, c.kind) << '"' << c.answer << '"';
        EXPECT_EQ(answer.number, c.number) << '"' << c.answer << '"';
    }
}

TEST(ErrorAnswer, SilenceAfterTheIdentityMeansNoLineGotAnyAnswer) {
    const std::vector<ErrorQuery> none;
    const std::vector<ErrorQuery> silent = {{"ERR?\r\n", ""}, {"*RST;*RST 1;ERR?;LOCAL\r\n", ""}};
    // A late answer, or noise, is still something heard.
    const std::vector<ErrorQuery> oneLate = {{"ERR?\r\n", ""}, {"*RST;*RST 1;ERR?;LOCAL\r\n", "0"}};
    // A lone DEL byte is noise, not an empty answer, so it counts as heard.
    const std::vector<ErrorQuery> noise = {{"ERR?\r\n", "\x7f"}};
    // An empty list is not silence: there must be at least one query, and every one of them
    // unanswered.
    EXPECT_FALSE(NoAnswerAfterIdentity(none));
    EXPECT_TRUE(NoAnswerAfterIdentity(silent));
    EXPECT_FALSE(NoAnswerAfterIdentity(oneLate));
    EXPECT_FALSE(NoAnswerAfterIdentity(noise));
}

} // namespace
} // namespace pelmora
