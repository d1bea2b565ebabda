// Where the port map is.
#include "PortMap.h"

#include <cstdlib>

namespace serial {

namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    // getenv gives null for an unset variable, from which no std::string may be built; turning it
    // into "" also makes unset and empty look alike to the empty() tests below.
    return value ? value : "";
}

}

std::string PortMapDirectory()
{
    if (const std::string ports = Environment("COMLINE_PORTS"); !ports.empty())
        return ports;
    if (const std::string config = Environment("XDG_CONFIG_HOME"); !config.empty())
        return config + "/comline/ports";
    if (const std::string home = Environment("HOME"); !home.empty())
        return home + "/.config/comline/ports";
    return "";
}

}
