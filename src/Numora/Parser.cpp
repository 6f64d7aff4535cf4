/*
 * Reads a formula into an expression tree by recursive descent with one token of lookahead.
 * GetToken skips blanks and stores the next token in _token; the parse methods test that token,
 * build nodes and call GetToken to move on. A parse method finds its first token already read, and
 * on return _token is the first one it didn't use, except after GetParameters, which stops on the
 * closing parenthesis. Weaker operators call stronger ones for their operands, from ParseCompare
 * down to ParseAtom. Bad input ends the parse by throwing Error.
 */
#include "Numora/Parser.h"

#include "Numora/Numora.h"
#include "Numora/Unicode.h"


namespace Numora {

namespace {

bool IsAsciiLetter(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }

Token Symbol(TKID id, TKTYPE type) { return Token{id, type, Value()}; }

[[noreturn]] void SyntaxError() { throw Error("Syntax error."); }

} // namespace

Parser::Parser(Numora& engine, std::u16string_view text) : _ce(engine), _expr(text), _len(text.size()) {}

ExpressionPtr Parser::ParseFormula()
{
    if (_len > 0 && _expr[0] == '=')
        _ptr = 1;
    GetToken();
    ExpressionPtr root = ParseCompare();
    // Leftover tokens mean the text wasn't one expression: in "1 2" parsing stops at the 2.
    if (_token.ID != TKID::END)
        SyntaxError();
    return root;
}

void Parser::GetToken()
{
    while (_ptr < _len && _expr[_ptr] <= 32)
        ++_ptr;
    if (_ptr >= _len) {
        // END has type GROUP, so it stops the operator loops, and ParseAtom reports "Expression
        // expected." for an empty formula or a missing operand.
        _token = Symbol(TKID::END, TKTYPE::GROUP);
        return;
    }
    const Culture& culture = _ce.CultureInfo();
    char16_t c = _expr[_ptr];
    // A decimal sign starts a number only when a digit follows: ".5" is a number, while the period
    // in "Order.Name" becomes PERIOD.
    bool startsNumber = IsDigit(c) || (c == culture.Decimal && _ptr + 1 < _len && IsDigit(_expr[_ptr + 1]));
    if (!IsAsciiLetter(c) && !startsNumber) {
        if (c == culture.ListSeparator) {
            ++_ptr;
            _token = Symbol(TKID::COMMA, TKTYPE::GROUP);
            return;
        }
        char16_t next = _ptr + 1 < _len ? _expr[_ptr + 1] : u'\0';
        auto take = [&](TKID id, TKTYPE type, size_t length) {
            _ptr += length;
            _token = Symbol(id, type);
        };
        switch (c) {
        case '+': return take(TKID::ADD, TKTYPE::ADDSUB, 1);
        case '-': return take(TKID::SUB, TKTYPE::ADDSUB, 1);
        case '(': return take(TKID::OPEN, TKTYPE::GROUP, 1);
        case ')': return take(TKID::CLOSE, TKTYPE::GROUP, 1);
        case '*': return take(TKID::MUL, TKTYPE::MULDIV, 1);
        case '.': return take(TKID::PERIOD, TKTYPE::GROUP, 1);
        case '/': return take(TKID::DIV, TKTYPE::MULDIV, 1);
        case '\\': return take(TKID::DIVINT, TKTYPE::MULDIV, 1);
        case '=': return take(TKID::EQ, TKTYPE::COMPARE, 1);
        case '^': return take(TKID::POWER, TKTYPE::POWER, 1);
        case '>':
            if (next == '=')
                return take(TKID::GE, TKTYPE::COMPARE, 2);
            return take(TKID::GT, TKTYPE::COMPARE, 1);
        case '<':
            if (next == '>')
                return take(TKID::NE, TKTYPE::COMPARE, 2);
            if (next == '=')
                return take(TKID::LE, TKTYPE::COMPARE, 2);
            return take(TKID::LT, TKTYPE::COMPARE, 1);
        default: break;
        }
    }
    if (startsNumber)
        return ReadNumber();
    if (c == '"')
        return ReadText();
    if (c == '#')
        return ReadDate();
    ReadIdentifier();
}

void Parser::ReadNumber()
{
    const Culture& culture = _ce.CultureInfo();
    std::string digits;
    bool fraction = false, exponent = false, percent = false;
    while (_ptr < _len) {
        char16_t c = _expr[_ptr];
        if (IsDigit(c)) {
            digits.push_back(static_cast<char>(c));
        } else if (c == culture.Decimal && !fraction && !exponent) {
            // A second decimal sign, or one after the exponent, isn't taken and ends the number. A
            // period is stored whatever the culture's sign, as ParseDecimal is given no culture.
            fraction = true;
            digits.push_back('.');
        } else if ((c == 'e' || c == 'E') && !exponent) {
            exponent = true;
            digits.push_back('e');
            if (_ptr + 1 < _len && (_expr[_ptr + 1] == '+' || _expr[_ptr + 1] == '-'))
                digits.push_back(static_cast<char>(_expr[++_ptr]));
        } else if (c == culture.Percent) {
            // The break skips the increment at the loop's end, so the sign is consumed here.
            // "1.5e2%" collects 1.5e2 and gives 150 / 100 = 1.5.
            percent = true;
            ++_ptr;
            break;
        } else {
            break;
        }
        ++_ptr;
    }
    std::optional<double> parsed = ParseDecimal(digits);
    if (!parsed)
        throw Error("Can't read the number " + digits + ".");
    double value = *parsed;
    if (percent)
        value /= 100;
    _token = Token{TKID::ATOM, TKTYPE::LITERAL, Value(value)};
}

void Parser::ReadText()
{
    size_t opening = _ptr++;
    if (opening + 1 == _len) {
        _token = Token{TKID::ATOM, TKTYPE::LITERAL, Value(std::u16string())};
        return;
    }
    std::u16string text;
    while (true) {
        size_t quote = _expr.find(u'"', _ptr);
        if (quote == std::u16string_view::npos)
            throw Error("Can't find final quote.");
        text.append(_expr.substr(_ptr, quote - _ptr));
        _ptr = quote + 1;
        // A doubled quote stands for one quote in the text. For "a""b" the first search takes a,
        // the pair adds a quote, and the second search takes b.
        if (_ptr < _len && _expr[_ptr] == '"') {
            text.push_back(u'"');
            ++_ptr;
            continue;
        }
        break;
    }
    _token = Token{TKID::ATOM, TKTYPE::LITERAL, Value(std::move(text))};
}

void Parser::ReadDate()
{
    size_t closing = _expr.find(u'#', _ptr + 1);
    if (closing == std::u16string_view::npos)
        throw Error("Can't find final date delimiter ('#').");
    std::u16string_view text = _expr.substr(_ptr + 1, closing - _ptr - 1);
    _ptr = closing + 1;
    std::optional<Date> date = ParseDate(text);
    if (!date)
        throw Error("Can't read the date " + Unicode::ToUtf8(text) + ".");
    _token = Token{TKID::ATOM, TKTYPE::LITERAL, Value(*date)};
}

void Parser::ReadIdentifier()
{
    // Letters outside ASCII need IdentifierChars. Since GetToken tests operators first, an extra
    // character that is also an operator can't begin a name but can continue one.
    const std::u16string& extra = _ce.IdentifierChars();
    auto isExtra = [&](char16_t c) { return !extra.empty() && extra.find(c) != std::u16string::npos; };
    char16_t first = _expr[_ptr];
    if (!IsAsciiLetter(first) && first != '_' && !isExtra(first))
        throw Error("Identifier expected.");
    size_t start = _ptr++;
    while (_ptr < _len) {
        char16_t c = _expr[_ptr];
        if (!IsAsciiLetter(c) && !IsDigit(c) && c != '_' && !isExtra(c))
            break;
        ++_ptr;
    }
    _token = Token{TKID::ATOM, TKTYPE::IDENTIFIER, Value(std::u16string(_expr.substr(start, _ptr - start)))};
}

ExpressionPtr Parser::Checked(ExpressionPtr node) const
{
    // _depth doesn't grow along an operator chain, but the tree does: each "+" in 1+1+1 puts the
    // tree so far below a new node. This is the test that bounds such chains.
    if (node->Height() > Numora::MaxTreeHeight)
        SyntaxError();
    return node;
}

ExpressionPtr Parser::ParseNested()
{
    // Counts the levels now open, so 256 pass and the next is refused before the call stack grows
    // further. A throw leaves _depth raised, which has no effect because Numora::Parse makes a new
    // Parser per formula.
    if (++_depth > Numora::MaxNesting)
        SyntaxError();
    ExpressionPtr node = ParseCompare();
    --_depth;
    return node;
}

// Each binary level: operands from the next level, joined left to right while the token is of
// this level's type.
ExpressionPtr Parser::ParseLeftAssociative(TKTYPE type, ExpressionPtr (Parser::*next)())
{
    ExpressionPtr node = (this->*next)();
    while (_token.Type == type) {
        // Copied before GetToken overwrites _token. Feeding node back as the left operand makes
        // 10-4-3 group as (10-4)-3 and 2^3^2 as (2^3)^2.
        Token op = _token;
        GetToken();
        ExpressionPtr right = (this->*next)();
        node = Checked(std::make_unique<BinaryExpression>(std::move(op), std::move(node), std::move(right)));
    }
    return node;
}

ExpressionPtr Parser::ParseCompare() { return ParseLeftAssociative(TKTYPE::COMPARE, &Parser::ParseAddSub); }
ExpressionPtr Parser::ParseAddSub() { return ParseLeftAssociative(TKTYPE::ADDSUB, &Parser::ParseMulDiv); }
ExpressionPtr Parser::ParseMulDiv() { return ParseLeftAssociative(TKTYPE::MULDIV, &Parser::ParsePower); }
// The operands of "^" are unary expressions, so a sign binds tighter: -2^2 groups as (-2)^2, and
// 2^-1 needs no parentheses.
ExpressionPtr Parser::ParsePower() { return ParseLeftAssociative(TKTYPE::POWER, &Parser::ParseUnary); }

ExpressionPtr Parser::ParseUnary()
{
    if (_token.Type != TKTYPE::ADDSUB)
        return ParseAtom();
    // Any run of signs becomes one node: templates put negative values after a sign ("--5").
    bool negative = false;
    while (_token.Type == TKTYPE::ADDSUB) {
        // Each minus flips the flag and a plus leaves it: "-+-5" ends as false and yields a plus
        // node. The loop keeps a long run of signs from deepening the recursion or the tree.
        negative = negative != (_token.ID == TKID::SUB);
        GetToken();
    }
    ExpressionPtr atom = ParseAtom();
    Token sign = negative ? Symbol(TKID::SUB, TKTYPE::ADDSUB) : Symbol(TKID::ADD, TKTYPE::ADDSUB);
    return Checked(std::make_unique<UnaryExpression>(std::move(sign), std::move(atom)));
}

Parameters Parser::GetParameters()
{
    Parameters parameters;
    GetToken();
    // An empty pair gives no arguments. After a comma there is no such test, so a list like "(1,)"
    // fails in ParseAtom.
    if (_token.ID == TKID::CLOSE)
        return parameters;
    while (true) {
        parameters.push_back(ParseNested());
        if (_token.ID == TKID::CLOSE)
            return parameters;
        if (_token.ID != TKID::COMMA)
            SyntaxError();
        GetToken();
    }
}

ExpressionPtr Parser::ParseAtom()
{
    ExpressionPtr node;
    switch (_token.Type) {
    case TKTYPE::GROUP:
        if (_token.ID != TKID::OPEN)
            throw Error("Expression expected.");
        GetToken();
        node = ParseNested();
        if (_token.ID != TKID::CLOSE)
            throw Error("Unbalanced parenthesis.");
        break;
    case TKTYPE::IDENTIFIER: {
        // Valid until the next GetToken, which replaces the token.
        const std::u16string& name = _token.Value.AsText();
        // Lookup order decides which meaning a shared name gets: function, variable, external
        // object, then data member. A function name therefore hides a variable of that name.
        if (std::shared_ptr<const FunctionDefinition> function = _ce.Functions().Find(name)) {
            GetToken();
            Parameters parameters;
            // A function name without parentheses is a call with no arguments, still checked
            // against ParmMin.
            bool listed = _token.ID == TKID::OPEN;
            if (listed)
                parameters = GetParameters();
            auto count = static_cast<long long>(parameters.size());
            if (function->ParmMin != -1 && count < function->ParmMin)
                throw Error("Too few parameters.");
            if (function->ParmMax != -1 && count > function->ParmMax)
                throw Error("Too many parameters.");
            node = Checked(std::make_unique<FunctionExpression>(std::move(function), std::move(parameters)));
            if (!listed)
                return node; // the token after the name is already read
            break;
        }
        if (_ce._vars->Find(name)) {
            node = std::make_unique<VariableExpression>(_ce._vars, name);
            break;
        }
        if (std::shared_ptr<const Object> external = _ce.GetExternalObject(name)) {
            node = std::make_unique<XObjectExpression>(std::move(external));
            break;
        }
        if (!_ce.DataContext())
            throw Error("Unexpected identifier");
        return ParseMemberPath();
    }
    case TKTYPE::LITERAL: node = std::make_unique<Expression>(std::move(_token)); break;
    default: SyntaxError();
    }
    GetToken();
    return node;
}

ExpressionPtr Parser::ParseMemberPath()
{
    // Arguments in a path can hold paths themselves, so each such level adds two to _depth, one
    // here and one in ParseNested.
    if (++_depth > Numora::MaxNesting)
        SyntaxError();
    std::vector<BindingInfo> path;
    while (true) {
        BindingInfo member{_token.Value.AsText(), {}};
        GetToken();
        if (_token.ID == TKID::OPEN) {
            member.Parms = GetParameters();
            GetToken();
        }
        // Order.Lines(2).Name gives three members, the second with one argument; a member without
        // parentheses keeps an empty argument list.
        path.push_back(std::move(member));
        if (path.size() > static_cast<size_t>(Numora::MaxTreeHeight))
            SyntaxError();
        if (_token.ID != TKID::PERIOD)
            break;
        GetToken();
        if (_token.Type != TKTYPE::IDENTIFIER)
            throw Error("Identifier expected");
    }
    --_depth;
    return Checked(std::make_unique<BindingExpression>(_ce.DataContext(), std::move(path)));
}

} // namespace Numora
