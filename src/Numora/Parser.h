#pragma once
// One parse of one formula: the tokenizer and the recursive-descent reader. Its read position and
// current token live here, not in the engine, so an evaluation may start another parse.
#include "Numora/Expression.h"

#include <string_view>

namespace Numora {

class Numora;

class Parser {
public:
    Parser(Numora& engine, std::u16string_view text);
    // The whole formula's tree (not folded).
    [[nodiscard]] ExpressionPtr ParseFormula();

private:
    void GetToken();
    void ReadNumber();
    void ReadText();
    void ReadDate();
    void ReadIdentifier();

    [[nodiscard]] ExpressionPtr ParseNested();
    [[nodiscard]] ExpressionPtr ParseLeftAssociative(TKTYPE type, ExpressionPtr (Parser::*next)());
    [[nodiscard]] ExpressionPtr ParseCompare();
    [[nodiscard]] ExpressionPtr ParseAddSub();
    [[nodiscard]] ExpressionPtr ParseMulDiv();
    [[nodiscard]] ExpressionPtr ParsePower();
    [[nodiscard]] ExpressionPtr ParseUnary();
    [[nodiscard]] ExpressionPtr ParseAtom();
    // After "(" has been read: the arguments up to ")", which stays the current token.
    [[nodiscard]] Parameters GetParameters();
    [[nodiscard]] ExpressionPtr ParseMemberPath();
    [[nodiscard]] ExpressionPtr Checked(ExpressionPtr node) const;

    Numora& _ce;
    std::u16string_view _expr;
    size_t _len;
    size_t _ptr = 0;
    Token _token;
    int _depth = 0;
};

} // namespace Numora
