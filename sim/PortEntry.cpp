// The simulator's entry in the port map: the link COM<n> that leads the terminal to the pseudo-terminal.
#include "PortEntry.h"
#include "PortMap.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace sim {
namespace {

namespace fs = std::filesystem;

// Claims a COM name in the port map directory and points its link at a device path. The
// constructor makes the directory, takes the lock and only then replaces the link, so a simulator
// that is refused leaves the holder's link alone. The destructor body runs before lock_ is
// destroyed, so the name is still held while the link is removed.
std::string LinkTarget(const fs::path& link)
{
    std::error_code error;
    return fs::read_symlink(link, error).string();
}

FileDescriptor LockPort(const fs::path& directory, const std::string& name, const fs::path& link)
{
    const fs::path lockPath = directory / ("." + name + ".lock");
    FileDescriptor lock(open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!lock.IsOpen())
        throw std::system_error(errno, std::generic_category(), "open " + lockPath.string());
    // The kernel drops the lock when its last descriptor closes, even after a crash, so a lock
    // file left on disk blocks nobody.
    if (flock(lock.Get(), LOCK_EX | LOCK_NB) == 0)
        return lock;
    if (errno != EWOULDBLOCK)
        throw std::system_error(errno, std::generic_category(), "flock " + lockPath.string());
    throw std::runtime_error(name + " is taken by another running comline-sim (" + link.string() + " -> " +
                             LinkTarget(link) + ")");
}

// A new link under a temporary name, renamed over the old one, so that the terminal never finds the name missing.
void ReplaceLink(const fs::path& link, const std::string& device)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(link, error);
    // symlink_status does not follow the link, so a dangling link passes here and is replaced,
    // while a regular file or a directory is refused.
    if (fs::exists(status) && !fs::is_symlink(status))
        throw std::runtime_error(link.string() + " exists and is not a link; not replacing it");
    fs::path temporary = link;
    temporary += ".new." + std::to_string(getpid());
    // A leftover from an earlier process with the same pid would make create_symlink fail.
    fs::remove(temporary, error);
    fs::create_symlink(device, temporary);
    fs::rename(temporary, link);
}

} // namespace

fs::path PortDirectory()
{
    const std::string directory = serial::PortMapDirectory();
    if (directory.empty())
        throw std::runtime_error("no port map: neither COMLINE_PORTS, XDG_CONFIG_HOME nor HOME is set");
    return directory;
}

PortEntry::PortEntry(const fs::path& directory, int port, const std::string& device)
    : name_("COM" + std::to_string(port))
    , link_(directory / name_)
    , device_(device)
{
    fs::create_directories(directory);
    lock_ = LockPort(directory, name_, link_);
    ReplaceLink(link_, device);
}

PortEntry::~PortEntry()
{
    // A missing link reads as an empty target, which does not match the device.
    if (LinkTarget(link_) == device_) {
        std::error_code error;
        fs::remove(link_, error);
    }
}

} // namespace sim
