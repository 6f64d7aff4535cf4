#pragma once
// Helpers shared by the formula tests: a formula's value as the text a template shows, or the
// message of the error it raises.
#include "Numora/Numora.h"

#include <gtest/gtest.h>

#include <string>

namespace NumoraTest {

struct Case {
    const char* formula;
    const char* expected; // the value's text, or the error's message
};

inline std::string Eval(Numora::Numora& engine, const std::string& formula)
{
    try {
        return Numora::ToString(engine.Parse(formula)->Evaluate());
    } catch (const Numora::Error& error) {
        return std::string("error: ") + error.what();
    }
}

inline std::string Eval(const std::string& formula)
{
    static Numora::Numora engine;
    return Eval(engine, formula);
}

// Runs a table of cases against one engine and reports every mismatch with its formula.
inline void ExpectAll(Numora::Numora& engine, std::initializer_list<Case> cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(Eval(engine, c.formula), c.expected) << "formula: " << c.formula;
}

inline void ExpectAll(std::initializer_list<Case> cases)
{
    Numora::Numora engine;
    ExpectAll(engine, cases);
}

} // namespace NumoraTest
