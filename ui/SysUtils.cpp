// StrToInt: decimal or hexadecimal text to a signed 32-bit integer, or EConvertError.
#include "SysUtils.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace {

std::optional<unsigned> DigitValue(char c, unsigned base)
{
    unsigned value;
    if (c >= '0' && c <= '9')
        value = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
        value = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
        value = static_cast<unsigned>(c - 'A' + 10);
    else
        return std::nullopt;
    if (value >= base)
        return std::nullopt;
    return value;
}

// Consumes a hex prefix and returns the base of the digits that follow.
unsigned TakeBase(std::string_view& rest)
{
    if (rest.starts_with('$')) {
        rest.remove_prefix(1);
        return 16;
    }
    if (rest.starts_with("0x") || rest.starts_with("0X")) {
        rest.remove_prefix(2);
        return 16;
    }
    return 10;
}

// The magnitude of a non-empty run of digits that fills the rest, if it is
// at most `limit`; checked digit by digit, so no length of text can wrap.
std::optional<std::uint64_t> Magnitude(std::string_view digits, unsigned base, std::uint64_t limit)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t magnitude = 0;
    for (char c : digits) {
        std::optional<unsigned> digit = DigitValue(c, base);
        if (!digit)
            return std::nullopt;
        magnitude = magnitude * base + *digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    return magnitude;
}

std::optional<int> ParseInteger(std::string_view rest)
{
    while (rest.starts_with(' ') || rest.starts_with('\t'))
        rest.remove_prefix(1);
    bool negative = rest.starts_with('-');
    if (negative || rest.starts_with('+'))
        rest.remove_prefix(1);
    unsigned base = TakeBase(rest);
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::optional<std::uint64_t> magnitude = Magnitude(rest, base, limit);
    if (!magnitude)
        return std::nullopt;
    std::int64_t value = negative ? -static_cast<std::int64_t>(*magnitude) : static_cast<std::int64_t>(*magnitude);
    return static_cast<int>(value);
}

}

int StrToInt(const ByteString& text)
{
    std::optional<int> value = ParseInteger(text);
    if (!value)
        throw EConvertError("'" + text + "' is not a valid integer value");
    return *value;
}
