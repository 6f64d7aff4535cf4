#pragma once
// Network reachability: whether the device has a network connection at all. Like the engines
// players are used to, this looks at the device's own interfaces and sends nothing, so "reachable"
// means a route out may exist, not that a given service answers.
//
// SystemNetwork reads the interfaces on every call (getifaddrs). ScriptedNetwork answers what the
// test set, and counts the questions.
#include <span>
#include <string>

namespace Platform::Device {

class Network {
public:
    virtual ~Network() = default;
    [[nodiscard]] virtual bool IsReachable() const = 0;
};

// One network interface as the device reports it.
struct InterfaceState {
    std::string name;
    bool up = false;      // configured up by the administrator
    bool running = false; // the link is there (cable, radio)
    bool loopback = false;
    bool hasAddress = false; // an IPv4 or IPv6 address is assigned
};

// Reachable when an interface other than the loopback is up, running and has an address.
[[nodiscard]] bool AnyInterfaceReachable(std::span<const InterfaceState> interfaces);

class SystemNetwork final : public Network {
public:
    [[nodiscard]] bool IsReachable() const override;
};

class ScriptedNetwork final : public Network {
public:
    explicit ScriptedNetwork(bool reachable = true) : m_reachable(reachable) {}
    void SetReachable(bool reachable) { m_reachable = reachable; }
    [[nodiscard]] bool IsReachable() const override
    {
        ++m_questions;
        return m_reachable;
    }
    [[nodiscard]] int Questions() const { return m_questions; }

private:
    bool m_reachable;
    mutable int m_questions = 0;
};

} // namespace Platform::Device
