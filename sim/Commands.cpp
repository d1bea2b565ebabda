// The device's command interpreter: one received line in, the reply out, with no input or output of its own.
#include "Commands.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>

#include "DumpStream.h"
#include "FloodStream.h"

namespace sim {
namespace {

// Turns a line into a Reply by splitting off the command word in upper case and comparing it with
// the known ones. Short answers are returned whole as text, while DUMP and FLOOD check their
// argument and hand back a stream that yields the bytes later, so a long reply is never built
// here. An argument that does not parse ends as the ERROR text. Nothing is remembered from one
// line to the next.
constexpr std::string_view Ok = "OK\r\n";
constexpr std::string_view Error = "ERROR\r\n";
constexpr std::string_view Identification = "comline-sim simulated device\r\n"
                                            "version 1\r\n"
                                            "commands: AT ATI HELLO ECHO DUMP FLOOD\r\n";

// The argument is a view into the line given to Split, so it must not outlive that line. No value
// means there was no space; an empty one means nothing followed the space.
struct CommandLine {
    std::string word;
    std::optional<std::string_view> argument;
};

CommandLine Split(std::string_view line)
{
    const auto space = line.find(' ');
    CommandLine command;
    // Without a space, find gives npos and substr takes the whole line as the word. Only ASCII
    // letters are changed, whatever the locale.
    for (const char c : line.substr(0, space))
        command.word += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (space != std::string_view::npos)
        command.argument = line.substr(space + 1);
    return command;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::optional<std::uint64_t> ParseDumpCount(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::uint64_t count = 0;
    for (const char c : text) {
        if (!IsDigit(c))
            return std::nullopt;
        count = count * 10 + static_cast<unsigned>(c - '0');
        // Checked after each digit, so count is at most 100,000,000 before the next multiplication
        // and cannot overflow, however many digits come.
        if (count > MaxDumpBytes)
            return std::nullopt;
    }
    return count;
}

// Plain decimal only: from_chars alone would also take a sign, "inf" and "nan".
std::optional<std::chrono::nanoseconds> ParseFloodDuration(std::string_view text)
{
    if (text.empty() || !(IsDigit(text.front()) || text.front() == '.'))
        return std::nullopt;
    double seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds, std::chars_format::fixed);
    // The whole text must be used up: "1e3" stops at the "e" in fixed format and is refused. The
    // negated comparison would refuse a NaN as well.
    if (error != std::errc() || end != text.data() + text.size() || !(seconds <= MaxFloodSeconds))
        return std::nullopt;
    // Rounded to the nearest nanosecond: "0.25" gives 250,000,000, and the limit of 3600 seconds
    // fits easily in 64 bits.
    return std::chrono::nanoseconds(std::llround(seconds * 1e9));
}

Reply Text(std::string_view bytes)
{
    return Reply{std::string(bytes), nullptr};
}

Reply Dump(std::string_view argument)
{
    const auto count = ParseDumpCount(argument);
    if (!count)
        return Text(Error);
    return Reply{{}, std::make_unique<DumpStream>(*count)};
}

Reply Flood(std::string_view argument)
{
    const auto duration = ParseFloodDuration(argument);
    if (!duration)
        return Text(Error);
    return Reply{{}, std::make_unique<FloodStream>(*duration)};
}

} // namespace

Reply Interpret(std::string_view line)
{
    const CommandLine command = Split(line);
    if (command.word == "ECHO")
        return Text(command.argument.value_or(std::string_view()));
    // A missing argument is passed on as empty text, which the parser refuses, so a bare DUMP or
    // FLOOD gets ERROR.
    if (command.word == "DUMP")
        return Dump(command.argument.value_or(std::string_view()));
    if (command.word == "FLOOD")
        return Flood(command.argument.value_or(std::string_view()));
    // Must come after the commands that take an argument and before those that take none. Even "AT
    // " with a trailing space is refused here.
    if (command.argument)
        return Text(Error);
    if (command.word == "AT")
        return Text(Ok);
    if (command.word == "ATI")
        return Text(std::string(Identification) + std::string(Ok));
    if (command.word == "HELLO")
        return Text("Hello");
    return Text(Error);
}

} // namespace sim
