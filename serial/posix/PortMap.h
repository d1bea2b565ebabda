// Where the port map is: the one rule that the serial layer reads by and the simulator publishes by.
#pragma once

#include <string>

namespace serial {

// The port map's directory: $COMLINE_PORTS if set, else $XDG_CONFIG_HOME/comline/ports if set, else
// $HOME/.config/comline/ports. Empty, for no port map, when none of the three is set (an empty value counts as
// unset), rather than a directory at the root of the file system.
std::string PortMapDirectory();

}
