// Which ioctl sets a line's rate, read with termios2 (apart: <asm/termbits.h> clashes with <termios.h>).
#include <asm/ioctls.h>
#include <asm/termbits.h>

// The layer sets every rate with TCSETS2, and gives the rate in c_ospeed even under a Bnnn name.
bool SetsRate(unsigned long request, const void* argument, unsigned rate)
{
    return rate != 0 && request == TCSETS2 && static_cast<const termios2*>(argument)->c_ospeed == rate;
}
