// Which device a Windows port name such as "\\.\COM5" stands for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace serial {

// The port number, 1 to 255, in "\\.\COM<n>" ("com" in any case; no leading zero), or none for
// any other name, COM0 and COM256 included.
std::optional<unsigned> ComPortNumber(std::string_view name);

// The built-in mapping, used when the port map has no entry: COM1-COM4 = /dev/ttyS0-3,
// COM5-COM36 = /dev/ttyUSB0-31, COM37-COM68 = /dev/ttyACM0-31, COM69-COM96 = /dev/ttyS4-31.
// Empty for any other number.
std::string BuiltInDevicePath(unsigned port);

// The device path for a port name: the port map's entry COM<n> if there is one (a symlink to
// the device), else, as without a port map, the built-in mapping. Empty if the name stands for no port.
std::string DevicePathForName(std::string_view name);

}
