// The port map and the built-in mapping from COM port numbers to devices.
#include "PortNames.h"
#include "PortMap.h"

#include <filesystem>

namespace serial {

namespace {

// Both port bounds are inclusive, and firstDevice is the device number that firstPort gets; later
// ports count up from it one for one.
struct DeviceRange {
    unsigned firstPort;
    unsigned lastPort;
    const char* devicePrefix;
    unsigned firstDevice;
};

// Built-in serial ports first, as Windows numbers its on-board ports first; USB adapters next.
constexpr DeviceRange BuiltInRanges[] = {
    {1, 4, "/dev/ttyS", 0},
    {5, 36, "/dev/ttyUSB", 0},
    {37, 68, "/dev/ttyACM", 0},
    {69, 96, "/dev/ttyS", 4},
};

// The link names ports by one byte.
constexpr unsigned HighestPort = 255;

constexpr std::string_view DevicePrefix = R"(\\.\)";

bool StartsWithComIgnoringCase(std::string_view name)
{
    // Setting bit 0x20 turns an ASCII capital into its small letter ('C', 0x43, becomes 0x63); the
    // size test comes first so that the indexing stays in bounds.
    return name.size() >= 3 && (name[0] | 0x20) == 'c' && (name[1] | 0x20) == 'o' && (name[2] | 0x20) == 'm';
}

}

std::optional<unsigned> ComPortNumber(std::string_view name)
{
    if (!name.starts_with(DevicePrefix))
        return std::nullopt;
    name.remove_prefix(DevicePrefix.size());
    if (!StartsWithComIgnoringCase(name))
        return std::nullopt;
    const std::string_view digits = name.substr(3);
    // At most three digits keeps the number at 999 or below, so the sum cannot overflow before the
    // range check.
    if (digits.empty() || digits.size() > 3 || digits[0] == '0')
        return std::nullopt;
    unsigned number = 0;
    for (char digit : digits) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        number = number * 10 + static_cast<unsigned>(digit - '0');
    }
    return number <= HighestPort ? std::optional(number) : std::nullopt;
}

std::string BuiltInDevicePath(unsigned port)
{
    for (const DeviceRange& range : BuiltInRanges)
        if (port >= range.firstPort && port <= range.lastPort)
            return range.devicePrefix + std::to_string(range.firstDevice + port - range.firstPort);
    return "";
}

std::string DevicePathForName(std::string_view name)
{
    const std::optional<unsigned> port = ComPortNumber(name);
    if (!port)
        return "";
    if (const std::string directory = PortMapDirectory(); !directory.empty()) {
        const std::filesystem::path entry = std::filesystem::path(directory) / ("COM" + std::to_string(*port));
        std::error_code error;
        // symlink_status does not follow the link, so an entry whose device is unplugged still
        // counts: its path is returned, and opening it fails, rather than the built-in mapping
        // silently choosing another device.
        if (std::filesystem::exists(std::filesystem::symlink_status(entry, error)))
            return entry.string();
    }
    return BuiltInDevicePath(*port);
}

}
