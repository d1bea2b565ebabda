// Another program opening a device, as a user's program would: without root's rights.
#pragma once

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// How another program's open of the device ends: 0 if it opened it, else its errno. Root passes
// the kernel's exclusive hold, so the other program runs as nobody when the test runs as root.
inline int OpenByAnotherProgram(const std::string& path)
{
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(254);
        const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        _exit(fd == -1 ? errno : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
