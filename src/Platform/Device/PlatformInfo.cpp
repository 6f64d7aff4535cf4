/*
 * Returns the system name that `uname` reports, or "Linux" when the call fails or the name is
 * empty.
 */
#include "Platform/Device/PlatformInfo.h"

#include <sys/utsname.h>

namespace Platform::Device {

std::string SystemPlatformInfo::PlatformName() const
{
    utsname names{};
    if (uname(&names) == 0 && names.sysname[0] != '\0')
        return names.sysname;
    return "Linux";
}

} // namespace Platform::Device
