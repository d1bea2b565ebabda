// Line n of the log benchmarks' appending runs: 64 bytes, words and a number, as a device's replies look.
#pragma once

#include <string>

inline std::string SampleLine(int n)
{
    std::string line = "reply " + std::to_string(n) + " value ";
    line.resize(64, 'x');
    return line;
}
