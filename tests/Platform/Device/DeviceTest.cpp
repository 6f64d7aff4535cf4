/*
 * Checks the rule that decides from a list of interface states whether the network is reachable,
 * and the platform name the system reports. The states are made by hand, so the result does not
 * depend on the machine's own network.
 */
#include "Platform/Device/Network.h"
#include "Platform/Device/PlatformInfo.h"

#include <gtest/gtest.h>

using namespace Platform::Device;

TEST(Network, ReachableOnlyThroughAnInterfaceOtherThanLoopbackThatIsUpRunningAndAddressed)
{
    // The four flags are, in order, up, running, loopback and addressed; each refused case below
    // switches one of them the wrong way.
    const InterfaceState loopback{"lo", true, true, true, true};
    const InterfaceState wired{"eth0", true, true, false, true};
    struct Case {
        const char* name;
        std::vector<InterfaceState> interfaces;
        bool reachable;
    };
    const Case cases[] = {
        {"nothing", {}, false},
        {"loopback only", {loopback}, false},
        {"wired", {loopback, wired}, true},
        {"wired but down", {loopback, {"eth0", false, true, false, true}}, false},
        {"no link", {{"eth0", true, false, false, true}}, false},
        {"no address", {{"wlan0", true, true, false, false}}, false},
        {"one of two", {{"eth0", true, false, false, true}, {"wlan0", true, true, false, true}}, true},
    };
    for (const Case& test : cases)
        EXPECT_EQ(AnyInterfaceReachable(test.interfaces), test.reachable) << test.name;
}

TEST(PlatformInfo, TheSystemReportsLinux) { EXPECT_EQ(SystemPlatformInfo().PlatformName(), "Linux"); }
