#pragma once
// The name of the platform the player runs on, as the engine reports it to the game and to the
// services it talks to ("Linux" here; other engines say "Android", "IPhonePlayer", ...).
//
// SystemPlatformInfo asks the kernel (uname), which gives "Linux" on every machine this player is
// built for. ScriptedPlatformInfo answers the name the test gives.
#include <string>

namespace Platform::Device {

class PlatformInfo {
public:
    virtual ~PlatformInfo() = default;
    [[nodiscard]] virtual std::string PlatformName() const = 0;
};

class SystemPlatformInfo final : public PlatformInfo {
public:
    [[nodiscard]] std::string PlatformName() const override;
};

class ScriptedPlatformInfo final : public PlatformInfo {
public:
    explicit ScriptedPlatformInfo(std::string name) : m_name(std::move(name)) {}
    [[nodiscard]] std::string PlatformName() const override { return m_name; }

private:
    std::string m_name;
};

} // namespace Platform::Device
