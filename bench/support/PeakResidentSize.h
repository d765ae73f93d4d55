#pragma once
// The process's peak resident size, reset before what a benchmark measures
// and read after it.

#include <malloc.h>

#include <fstream>
#include <optional>
#include <string>

namespace bench_memory {

// Resets the process's peak resident size to what is resident now, the
// heap's free memory handed back first so that what earlier runs freed
// does not count. False where the kernel refuses the reset.
inline bool ResetPeakResidentSize()
{
    ::malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return bool(clear.flush());
}

// VmHWM of /proc/self/status in MB; nullopt when it cannot be read.
inline std::optional<double> PeakResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return std::nullopt;
}

} // namespace bench_memory
