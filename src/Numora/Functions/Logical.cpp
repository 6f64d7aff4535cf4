/*
 * Registers the logical functions with an engine, each as a lambda that pulls its arguments'
 * values on demand.
 */
#include "Numora/Functions/Logical.h"

#include "Numora/Numora.h"

namespace Numora {

void Logical::Register(Numora& engine)
{
    // Stops at the first false argument, so an error in a later one is not raised: AND(FALSE(), 1
    // + "x") is simply false.
    engine.RegisterFunction("AND", 1, Numora::AnyNumber, [](const Parameters& p) {
        for (const ExpressionPtr& argument : p)
            if (!argument->EvaluateBoolean())
                return Value(false);
        return Value(true);
    });
    engine.RegisterFunction("OR", 1, Numora::AnyNumber, [](const Parameters& p) {
        for (const ExpressionPtr& argument : p)
            if (argument->EvaluateBoolean())
                return Value(true);
        return Value(false);
    });
    engine.RegisterFunction("NOT", 1, [](const Parameters& p) { return Value(!p[0]->EvaluateBoolean()); });
    // The branch not chosen is never evaluated, and the chosen one keeps its own kind.
    engine.RegisterFunction("IF", 3, [](const Parameters& p) {
        return p[0]->EvaluateBoolean() ? p[1]->Evaluate() : p[2]->Evaluate();
    });
    engine.RegisterFunction("TRUE", 0, [](const Parameters&) { return Value(true); });
    engine.RegisterFunction("FALSE", 0, [](const Parameters&) { return Value(false); });
}

} // namespace Numora
