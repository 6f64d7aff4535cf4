#include "Render/Models/Db.h"

#include "Render/Models/I18n.h"
#include "Render/Models/TypeString.h"
#include "Render/Utils/Number.h"

namespace Render::Models {

std::optional<std::string> Db::RunJob(const Structs::Game::Job& job, const Structs::Game::JsonMap* parameters,
                                      bool isCgPlaying)
{
    if (!Structs::Game::IsNotBlank(job.to))
        return std::nullopt;
    // The source may be any JSON value; a translation of "from.from" replaces it.
    const std::string written = job.from.from ? TypeString::WrittenText(*job.from.from) : std::string();
    const std::string source = I18n::Trans("from.from", job.t, written);
    std::string value = TypeString::Stringlize(source, parameters, false, false);
    (void)Set(*job.to, Json(value), isCgPlaying);
    return value;
}

} // namespace Render::Models
