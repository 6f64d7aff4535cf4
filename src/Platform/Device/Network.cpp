/*
 * Decides reachability from the system's interface list. `IsReachable` folds the raw entries into
 * one state per interface name, then hands them to `AnyInterfaceReachable`, which is a pure check
 * on its input and needs no real network.
 */
#include "Platform/Device/Network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <vector>

namespace Platform::Device {

bool AnyInterfaceReachable(std::span<const InterfaceState> interfaces)
{
    // One interface must meet all four conditions itself; an empty list is unreachable.
    return std::any_of(interfaces.begin(), interfaces.end(), [](const InterfaceState& state) {
        return state.up && state.running && !state.loopback && state.hasAddress;
    });
}

bool SystemNetwork::IsReachable() const
{
    ifaddrs* list = nullptr;
    // A list that cannot be read counts as unreachable.
    if (getifaddrs(&list) != 0)
        return false;
    // getifaddrs gives one entry per address (and one without an address per link), so an
    // interface's entries are merged by name.
    std::vector<InterfaceState> interfaces;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        std::string name = entry->ifa_name ? entry->ifa_name : "";
        auto found = std::find_if(interfaces.begin(), interfaces.end(),
                                  [&](const InterfaceState& state) { return state.name == name; });
        if (found == interfaces.end()) {
            interfaces.push_back({name});
            // `push_back` may move the elements, so the iterator is taken afresh.
            found = interfaces.end() - 1;
        }
        // Flags only ever turn on while merging, so the order of the entries does not matter.
        found->up = found->up || (entry->ifa_flags & IFF_UP);
        found->running = found->running || (entry->ifa_flags & IFF_RUNNING);
        found->loopback = found->loopback || (entry->ifa_flags & IFF_LOOPBACK);
        // An entry's address may be null, which must not be dereferenced.
        int family = entry->ifa_addr ? entry->ifa_addr->sa_family : AF_UNSPEC;
        found->hasAddress = found->hasAddress || family == AF_INET || family == AF_INET6;
    }
    freeifaddrs(list);
    return AnyInterfaceReachable(interfaces);
}

} // namespace Platform::Device
