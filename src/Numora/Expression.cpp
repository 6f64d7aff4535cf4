/*
 * Computes the value of each kind of formula node and folds constant parts of the tree. A parent
 * pulls its operands through Evaluate or CompareTo and converts them to the kind it needs, while a
 * function is handed its argument nodes unevaluated. Optimize works from the leaves up: a parent
 * first replaces its children, then folds itself if they have all become literals. Variable,
 * object and binding nodes keep the base Optimize and are not literals, so they are read afresh on
 * each evaluation. Variable nodes share their table with its other holders, so a changed value
 * shows without parsing again.
 */
#include "Numora/Expression.h"

#include "Numora/Unicode.h"

#include <algorithm>
#include <cmath>

namespace Numora {

namespace {

int Sign(double a, double b)
{
    // NaN orders before every number and equals itself, so the order is total.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) ? (std::isnan(b) ? 0 : -1) : 1;
    return a < b ? -1 : a > b ? 1 : 0;
}

// None sorts last: it comes after any other value and equals another none, and an object counts as
// none. Apart from that the left value decides the kind of comparison, so swapping the operands
// can change the outcome.
int CompareValues(Value left, Value right)
{
    if (left.GetKind() == Value::Kind::Object)
        left = Value();
    if (right.GetKind() == Value::Kind::Object)
        right = Value();
    if (left.IsNone() || right.IsNone())
        return left.IsNone() ? (right.IsNone() ? 0 : 1) : -1;
    if (left.IsNumeric() || right.IsNumeric()) {
        // Whole numbers and reals meet as numbers, so 2 = 2.5 is false.
        if (left.IsNumeric())
            return Sign(ToNumber(left), ToNumber(right));
    }
    // Reached only when the left value is not numeric. The right value is converted to the left
    // one's kind, so the text "10" against the number 9 is compared as text, not by amount.
    switch (left.GetKind()) {
    case Value::Kind::Boolean: return static_cast<int>(left.AsBoolean()) - static_cast<int>(ToBoolean(right));
    case Value::Kind::Text: {
        if (right.GetKind() == Value::Kind::Text)
            return Unicode::CompareInvariant(left.AsText(), right.AsText());
        return Unicode::CompareInvariant(left.AsText(), ToText(right));
    }
    case Value::Kind::Date: return Sign(left.AsDate().Days, ToDate(right).Days);
    default: break;
    }
    throw Error("Bad expression.");
}

} // namespace

ExpressionPtr Expression::Literal(Value value)
{
    return std::make_unique<Expression>(Token{TKID::ATOM, TKTYPE::LITERAL, std::move(value)});
}

int Expression::CompareTo(const Expression& other) const { return CompareValues(Evaluate(), other.Evaluate()); }

Value Expression::Evaluate() const
{
    if (_token.Type == TKTYPE::LITERAL)
        return _token.Value;
    throw Error("Bad expression.");
}

ExpressionPtr Expression::Optimize(ExpressionPtr self) { return self; }

// Evaluate hands back a value of its own, so the old sub-tree can be freed when the literal takes
// its place.
ExpressionPtr Expression::FoldToLiteral(ExpressionPtr self)
{
    try {
        return Literal(self->Evaluate());
    } catch (const std::exception&) {
        return self;
    }
}

UnaryExpression::UnaryExpression(Token token, ExpressionPtr expr) : Expression(std::move(token)), _expr(std::move(expr))
{
    _height = _expr->Height() + 1;
}

Value UnaryExpression::Evaluate() const
{
    switch (_token.ID) {
    case TKID::SUB: return -_expr->EvaluateNumber();
    case TKID::ADD: return _expr->EvaluateNumber();
    default: throw Error("Bad expression.");
    }
}

ExpressionPtr UnaryExpression::Optimize(ExpressionPtr self)
{
    // Passing the child as its own argument leaves _expr null during the call; the assignment then
    // puts back the child or the literal that replaces it.
    _expr = _expr->Optimize(std::move(_expr));
    // Folding can destroy this node together with self, so no member may be touched after the
    // call.
    return _expr->IsLiteral() ? FoldToLiteral(std::move(self)) : std::move(self);
}

BinaryExpression::BinaryExpression(Token token, ExpressionPtr left, ExpressionPtr right)
    : Expression(std::move(token)), _lft(std::move(left)), _rgt(std::move(right))
{
    _height = std::max(_lft->Height(), _rgt->Height()) + 1;
}

Value BinaryExpression::Evaluate() const
{
    // Comparisons return before the operands are turned into numbers, because CompareTo has to see
    // their original kinds.
    switch (_token.ID) {
    case TKID::GT: return _lft->CompareTo(*_rgt) > 0;
    case TKID::LT: return _lft->CompareTo(*_rgt) < 0;
    case TKID::GE: return _lft->CompareTo(*_rgt) >= 0;
    case TKID::LE: return _lft->CompareTo(*_rgt) <= 0;
    case TKID::EQ: return _lft->CompareTo(*_rgt) == 0;
    case TKID::NE: return _lft->CompareTo(*_rgt) != 0;
    default: break;
    }
    double a = _lft->EvaluateNumber();
    double b = _rgt->EvaluateNumber();
    switch (_token.ID) {
    case TKID::ADD: return a + b;
    case TKID::SUB: return a - b;
    case TKID::MUL: return a * b;
    case TKID::DIV: return a / b;
    // The quotient is cut toward zero: 7 and 2 give 3, -7 and 2 give -3.
    case TKID::DIVINT: return SaturateToInt(a / b);
    // Exponent 0 gives 1 for any base, 0 and NaN included. The other small exponents avoid the
    // general std::pow.
    case TKID::POWER:
        if (b == 0)
            return 1.0;
        if (b == 0.5)
            return std::sqrt(a);
        if (b == 1)
            return a;
        if (b == 2)
            return a * a;
        if (b == 3)
            return a * a * a;
        if (b == 4)
            return a * a * a * a;
        return std::pow(a, b);
    default: throw Error("Bad expression.");
    }
}

ExpressionPtr BinaryExpression::Optimize(ExpressionPtr self)
{
    _lft = _lft->Optimize(std::move(_lft));
    _rgt = _rgt->Optimize(std::move(_rgt));
    return _lft->IsLiteral() && _rgt->IsLiteral() ? FoldToLiteral(std::move(self)) : std::move(self);
}

FunctionExpression::FunctionExpression(std::shared_ptr<const FunctionDefinition> function, Parameters parameters)
    : _fn(std::move(function)), _parms(std::move(parameters))
{
    for (const ExpressionPtr& parameter : _parms)
        _height = std::max(_height, parameter->Height() + 1);
}

Value FunctionExpression::Evaluate() const { return _fn->Function(_parms); }

ExpressionPtr FunctionExpression::Optimize(ExpressionPtr self)
{
    // Starts as true, so a call without arguments, such as PI(), is folded as well.
    bool allLiterals = true;
    for (ExpressionPtr& parameter : _parms) {
        // The loop goes on after a non-literal argument, so constant parts of later arguments are
        // still folded.
        parameter = parameter->Optimize(std::move(parameter));
        allLiterals = allLiterals && parameter->IsLiteral();
    }
    return allLiterals ? FoldToLiteral(std::move(self)) : std::move(self);
}

void VariableTable::Set(std::u16string_view name, Value value)
{
    std::u16string key = Unicode::NameKey(name);
    for (auto& [existing, stored] : m_values)
        if (existing == key) {
            stored = std::move(value);
            return;
        }
    m_values.emplace_back(std::move(key), std::move(value));
}

void VariableTable::Set(std::string_view utf8Name, Value value) { Set(Unicode::FromUtf8(utf8Name), std::move(value)); }

// The pointer leads into the vector, so a later Set, Remove or Clear can invalidate it. Copy the
// value before changing the table, as VariableExpression::Evaluate does.
const Value* VariableTable::Find(std::u16string_view name) const
{
    std::u16string key = Unicode::NameKey(name);
    for (const auto& [existing, stored] : m_values)
        if (existing == key)
            return &stored;
    return nullptr;
}

bool VariableTable::Remove(std::u16string_view name)
{
    std::u16string key = Unicode::NameKey(name);
    auto found = std::find_if(m_values.begin(), m_values.end(), [&](const auto& entry) { return entry.first == key; });
    if (found == m_values.end())
        return false;
    m_values.erase(found);
    return true;
}

VariableExpression::VariableExpression(std::shared_ptr<const VariableTable> variables, std::u16string name)
    : _dct(std::move(variables)), _name(std::move(name))
{
}

Value VariableExpression::Evaluate() const
{
    if (const Value* value = _dct->Find(_name))
        return *value;
    throw Error("The variable " + Unicode::ToUtf8(_name) + " is no longer defined.");
}

XObjectExpression::XObjectExpression(std::shared_ptr<const Object> value) : _value(std::move(value)) {}

// An object that offers a value of its own stands for that value; otherwise the result is the
// object itself, which CompareValues treats as none.
Value XObjectExpression::Evaluate() const
{
    if (auto own = _value->GetValue())
        return *own;
    return Value(_value);
}

const std::vector<Value>* XObjectExpression::GetRange() const { return _value->GetItems(); }

BindingExpression::BindingExpression(std::shared_ptr<const Object> context, std::vector<BindingInfo> path)
    : _ce(std::move(context)), _bindingPath(std::move(path))
{
    // The path is walked in a loop rather than by nested calls, so only the argument trees add to
    // the height.
    for (const BindingInfo& member : _bindingPath)
        for (const ExpressionPtr& parameter : member.Parms)
            _height = std::max(_height, parameter->Height() + 1);
}

Value BindingExpression::Evaluate() const
{
    Value current(_ce);
    for (const BindingInfo& member : _bindingPath) {
        if (current.IsNone())
            return current;
        if (current.GetKind() != Value::Kind::Object || !current.AsObject())
            throw Error("The member " + Unicode::ToUtf8(member.Name) + " is read from a value that has no members.");
        // The member is held apart from current, since assigning to current may release the object
        // it was read from.
        std::optional<Value> next = current.AsObject()->GetMember(member.Name);
        if (!next)
            throw Error("No member named " + Unicode::ToUtf8(member.Name) + ".");
        current = std::move(*next);
        if (member.Parms.empty())
            continue;
        std::vector<Value> arguments;
        arguments.reserve(member.Parms.size());
        for (const ExpressionPtr& parameter : member.Parms)
            arguments.push_back(parameter->Evaluate());
        // Arguments applied to none or to a plain value end in the error below, whereas a further
        // member name after none just ends the path with none.
        std::optional<Value> indexed;
        if (current.GetKind() == Value::Kind::Object && current.AsObject())
            indexed = current.AsObject()->GetIndexed(arguments);
        if (!indexed)
            throw Error("The member " + Unicode::ToUtf8(member.Name) + " can't be indexed.");
        current = std::move(*indexed);
    }
    return current;
}

} // namespace Numora
