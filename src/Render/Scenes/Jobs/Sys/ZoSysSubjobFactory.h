#pragma once
// The sys commands by name: "save" gives ZoSysSaveSubjob, and so on.
#include "Render/Scenes/Jobs/Sys/ZoSysSubjob.h"

#include <memory>
#include <string>
#include <string_view>

namespace Render::Scenes::Jobs::Sys {

class ZoSysSubjobFactory {
public:
    enum class ZoSysJobType {
        Default,
        Save,
        Load,
        Reload,
        Language,
        Cg,
        CgOpen,
        Music,
        Sound,
        Voice,
        Resolution,
        Exit,
        InitDb,
        EmptyCg,
        EmptySave,
        Autoplay,
        Checkpoint,
        Playtime,
    };

    // The command with its first character upper-cased must name an enumerator exactly; otherwise
    // the error line "Not support sys command ..." and Default.
    [[nodiscard]] static ZoSysJobType GetZoSysJobType(const std::string& command);
    [[nodiscard]] static std::string_view Name(ZoSysJobType type);
    // The subjob of the record's command, or null (with an info line) when there is none.
    [[nodiscard]] static std::shared_ptr<ZoSysSubjob> Create(const Structs::Game::Job& job);
};

} // namespace Render::Scenes::Jobs::Sys
