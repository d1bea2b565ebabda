// Random log lines for the tests: empty, short, hex and long lines, with and without spaces.
#pragma once

#include <random>
#include <string>

inline std::string RandomLine(std::mt19937& random)
{
    static const char Hex[] = "0123456789ABCDEF";
    const auto pick = [&random](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
    std::string line;
    switch (pick(5)) {
    case 0:
        break;
    case 1:
        line.assign(1 + pick(20), 'w');
        break;
    case 2:
        for (std::size_t bytes = 1 + pick(300); bytes > 0; --bytes)
            line += std::string{Hex[pick(16)], Hex[pick(16)], ' '};
        break;
    default:
        for (std::size_t length = 1 + pick(1200); line.size() < length;)
            line += pick(6) == 0 ? ' ' : static_cast<char>('a' + pick(26));
    }
    return line;
}
