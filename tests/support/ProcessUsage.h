// What this process has used so far, as tests and benchmarks read it: CPU time, resident memory, page faults.
#pragma once

#include <cstddef>

// CPU time of every thread of the process, user and system, in seconds.
double ProcessCpuSeconds();

// CPU time of the calling thread alone, in seconds: a loaded machine stretches it far less than the time on the
// clock.
double ThreadCpuSeconds();

// The process's memory that is in RAM now, in bytes.
std::size_t ResidentBytes();

// Page faults so far that needed no reading from disk: each first touch of a page is one.
long MinorPageFaults();
