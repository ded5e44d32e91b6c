/*
 * Raises the process to I/O privilege level 3 through iopl and turns a failure into a sentence for
 * the user, with extra advice for two errno values.
 */
#include "machines/linux/port_privilege.h"

#include <sys/io.h>

#include <cerrno>
#include <cstring>

namespace linuxpc {

namespace {

constexpr int kFullIoPrivilege = 3;

}  // namespace

std::string RequestPortAccess()
{
    if (iopl(kFullIoPrivilege) == 0) {
        return {};
    }
    // Copied first, because the string work below may change errno.
    const int error = errno;
    std::string reason = "direct I/O port access was refused (iopl: ";
    reason += std::strerror(error);
    reason += ")";
    if (error == EPERM) {
        reason += "; hdvx must run as root (it needs CAP_SYS_RAWIO)";
    } else if (error == ENOSYS) {
        reason +=
            "; this kernel was built without I/O privilege levels (CONFIG_X86_IOPL_IOPERM): "
            "hdvx-sat reaches the drives through the kernel's ATA drivers instead";
    }
    return reason + ".";
}

}  // namespace linuxpc
