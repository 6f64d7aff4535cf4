#pragma once
// Expression trees. A parsed formula is a tree of nodes owned from its root; Evaluate computes the
// value, Optimize folds constant sub-trees into literals. A tree stays valid while the engine that
// parsed it lives (function nodes call the engine's functions).
#include "Numora/Token.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Numora {

class Expression;
using ExpressionPtr = std::unique_ptr<Expression>;
// The argument nodes of a function call; empty when the call has no arguments or "()".
using Parameters = std::vector<ExpressionPtr>;
// A function of the engine: it receives its argument nodes and evaluates those it needs.
using NumoraFunction = std::function<Value(const Parameters&)>;

struct FunctionDefinition {
    int ParmMin = 0;
    int ParmMax = 0; // -1 means no limit; the library uses 2147483647
    NumoraFunction Function;
};

class Expression {
public:
    // A node with no value: (ATOM, IDENTIFIER, none).
    Expression() = default;
    explicit Expression(Token token) : _token(std::move(token)) {}
    // A literal: (ATOM, LITERAL, value).
    static ExpressionPtr Literal(Value value);
    virtual ~Expression() = default;
    Expression(const Expression&) = delete;
    Expression& operator=(const Expression&) = delete;

    // Orders this node's value before (<0), with (0) or after (>0) the other's. Numbers (whole or not)
    // compare as numbers; otherwise the other value is converted to this one's kind first.
    [[nodiscard]] virtual int CompareTo(const Expression& other) const;
    [[nodiscard]] virtual Value Evaluate() const;
    // Takes the node itself and returns it, or a literal that replaces it. Folding that throws keeps
    // the node, so the error is raised when (and only if) the node is evaluated.
    [[nodiscard]] virtual ExpressionPtr Optimize(ExpressionPtr self);
    // The items of a range argument (an external collection), or nullptr.
    [[nodiscard]] virtual const std::vector<Value>* GetRange() const { return nullptr; }

    [[nodiscard]] bool IsLiteral() const { return _token.Type == TKTYPE::LITERAL; }
    [[nodiscard]] const Token& GetToken() const { return _token; }
    // Levels of nodes below and including this one.
    [[nodiscard]] int Height() const { return _height; }

    [[nodiscard]] double EvaluateNumber() const { return ToNumber(Evaluate()); }
    [[nodiscard]] std::u16string EvaluateText() const { return ToText(Evaluate()); }
    [[nodiscard]] bool EvaluateBoolean() const { return ToBoolean(Evaluate()); }
    [[nodiscard]] Date EvaluateDate() const { return ToDate(Evaluate()); }
    // The number conversion truncated toward zero (saturated): counts, positions, digits.
    [[nodiscard]] int EvaluateInteger() const { return SaturateToInt(EvaluateNumber()); }

protected:
    // Replaces self by a literal of its value when evaluating succeeds.
    static ExpressionPtr FoldToLiteral(ExpressionPtr self);

    Token _token;
    int _height = 1;
};

class UnaryExpression final : public Expression {
public:
    UnaryExpression(Token token, ExpressionPtr expr);
    [[nodiscard]] Value Evaluate() const override;
    [[nodiscard]] ExpressionPtr Optimize(ExpressionPtr self) override;

private:
    ExpressionPtr _expr;
};

class BinaryExpression final : public Expression {
public:
    BinaryExpression(Token token, ExpressionPtr left, ExpressionPtr right);
    [[nodiscard]] Value Evaluate() const override;
    [[nodiscard]] ExpressionPtr Optimize(ExpressionPtr self) override;

private:
    ExpressionPtr _lft;
    ExpressionPtr _rgt;
};

class FunctionExpression final : public Expression {
public:
    FunctionExpression(std::shared_ptr<const FunctionDefinition> function, Parameters parameters);
    [[nodiscard]] Value Evaluate() const override;
    [[nodiscard]] ExpressionPtr Optimize(ExpressionPtr self) override;

private:
    std::shared_ptr<const FunctionDefinition> _fn;
    Parameters _parms;
};

// Case-insensitive variable table shared by an engine and the variable nodes it makes.
class VariableTable {
public:
    void Set(std::u16string_view name, Value value);
    void Set(std::string_view utf8Name, Value value);
    [[nodiscard]] const Value* Find(std::u16string_view name) const;
    bool Remove(std::u16string_view name);
    void Clear() { m_values.clear(); }
    [[nodiscard]] size_t Size() const { return m_values.size(); }

private:
    std::vector<std::pair<std::u16string, Value>> m_values; // keys in upper case
};

class VariableExpression final : public Expression {
public:
    VariableExpression(std::shared_ptr<const VariableTable> variables, std::u16string name);
    // The variable's value at the time of the evaluation.
    [[nodiscard]] Value Evaluate() const override;

private:
    std::shared_ptr<const VariableTable> _dct;
    std::u16string _name;
};

class XObjectExpression final : public Expression {
public:
    explicit XObjectExpression(std::shared_ptr<const Object> value);
    [[nodiscard]] Value Evaluate() const override;
    [[nodiscard]] const std::vector<Value>* GetRange() const override;

private:
    std::shared_ptr<const Object> _value;
};

struct BindingInfo {
    std::u16string Name;
    Parameters Parms; // empty when the member has no argument list
};

class BindingExpression final : public Expression {
public:
    BindingExpression(std::shared_ptr<const Object> context, std::vector<BindingInfo> path);
    // Follows the member path from the data context; a none object ends the path with none.
    [[nodiscard]] Value Evaluate() const override;

private:
    std::shared_ptr<const Object> _ce;
    std::vector<BindingInfo> _bindingPath;
};

} // namespace Numora
