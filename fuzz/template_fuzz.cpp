// libFuzzer target over the template language: the input is a template text ("$" substitution,
// "=" formula, "#" literal, "/" template function), evaluated against a small game database and a
// set of parameters, plain and with the array form of function arguments. Substitution errors are
// thrown to the caller by design and caught here; a crash, a sanitizer report or a hang is a fault.
#include "FuzzCommon.h"

#include "Render/Models/Db.h"
#include "Render/Models/TypeString.h"
#include "Render/Structs/RecordJson.h"

#include "Platform/Core/OneShotTimer.h"

#include <exception>

using Render::Models::Db;
using Render::Models::TypeString;

namespace {

const TypeString::JsonMap& Parameters()
{
    static const auto parameters = TypeString::Json::parse(R"({"a": 5, "neg": -5, "score": 1, "o": {"x": {"y": 1}},
        "list": ["p", "q,r", 3], "flag": true, "big": 1E+15, "word": "Tom & Jerry", "nul": null})")
                                       .get<TypeString::JsonMap>();
    return parameters;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::SilenceConsole();
    static Platform::ManualTimerSource timers;
    Db::SetTimerSource(timers);
    Db::SetMainThreadInvoker([](std::function<void()>) {});
    auto root = Render::Structs::ReadRoot(R"({"db": {
        "base": {"items": {"properties": {"gold": {"type": "integer"}, "name": {"type": "string"},
                 "ratio": {"type": "float"}}},
                 "default": [{"id": 1, "gold": 150, "name": "Alice", "ratio": 0.5}]},
        "hero": {"items": {"properties": {"hp": {"type": "integer"}}},
                 "default": [{"id": 1, "hp": 10}, {"id": 2, "hp": 20}]}}})",
                                          "fuzz");
    Db::Install(*root->db, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text = Fuzz::Text(data, size);
    for (bool arrays : {false, true}) {
        try {
            (void)TypeString::Stringlize(text, &Parameters(), false, arrays);
        } catch (const std::exception&) {
        }
    }
    return 0;
}
