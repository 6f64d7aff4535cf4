// libFuzzer target over the formula engine: the input is a formula text (any bytes), run through
// the "&" join, the tokenizer, the parser, folding and evaluation, with folding on and off. A
// Numora::Error is the expected outcome of bad input; anything else (a crash, a sanitizer report,
// another exception) is a fault.
#include "Numora/Numora.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

Numora::Numora& Engine(bool optimize)
{
    static Numora::Numora folding;
    static Numora::Numora plain;
    static bool once = [] {
        folding.SeedRandom(1);
        plain.SeedRandom(1);
        plain.SetOptimizeExpressions(false);
        folding.GetVariables().Set(u"x", 2.5);
        plain.GetVariables().Set(u"x", 2.5);
        return true;
    }();
    (void)once;
    return optimize ? folding : plain;
}

void Run(Numora::Numora& engine, std::string_view formula)
{
    try {
        Numora::Value value = engine.Parse(formula)->Evaluate();
        (void)Numora::ToString(value);
    } catch (const Numora::Error&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view formula(reinterpret_cast<const char*>(data), size);
    Run(Engine(true), formula);
    Run(Engine(false), formula);
    Run(Engine(true), Numora::Numora::JoinAmpersands(formula));
    return 0;
}
