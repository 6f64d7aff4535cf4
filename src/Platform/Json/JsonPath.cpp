/*
 * Compiles a JSON path once into a list of steps and runs it against any document given later.
 * Parser reads the text by recursive descent, and the constructor keeps either the finished
 * program or the error text. Run starts from one node and lets each step turn the current node
 * list into the next through Apply. Filters loop back: Apply asks Holds about each child, Holds
 * evaluates its operands, and an operand with a path calls Run again. Results are pointers into
 * the document, so they last only as long as its nodes stay in place.
 */
#include "Platform/Json/JsonPath.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <variant>

namespace Platform::Json {

// ---- the compiled form -------------------------------------------------------------------------

namespace {

struct Expression;
using ExpressionPointer = std::unique_ptr<Expression>;

// One step's choice of children. kind tells which fields count: names for Names, indexes for
// Indexes, start, end and step for Slice, filter for Filter, and none for Wildcard.
struct Selector {
    enum class Kind { Names, Indexes, Slice, Wildcard, Filter } kind = Kind::Wildcard;
    std::vector<std::string> names;
    std::vector<long long> indexes;
    // Empty means the bound was left out. Its default depends on the sign of step and on the array
    // size, so Apply resolves it.
    std::optional<long long> start, end;
    long long step = 1;
    // A shared_ptr can hold Expression while that type is only declared, and it keeps Selector
    // copyable.
    std::shared_ptr<Expression> filter;
};

struct Step {
    bool recursive = false;  // "..": applies to the node and every descendant
    Selector selector;
};

// A value in a filter: a literal, or a path starting at the tested child (Current, "@") or at the
// document (Root, "$"). A bare "@" has no steps and yields the child itself.
struct Operand {
    enum class Kind { Literal, Current, Root } kind = Kind::Literal;
    Value literal;
    std::vector<Step> steps;
};

// A node of the filter tree. Or and And use left and right, Not uses left alone, Compare uses op,
// a and b, and Exists uses a alone.
struct Expression {
    enum class Kind { Or, And, Not, Compare, Exists } kind = Kind::Exists;
    std::string op;  // for Compare
    ExpressionPointer left, right;
    Operand a, b;
};

} // namespace

struct JsonPath::Program {
    std::vector<Step> steps;
};

// ---- parsing -----------------------------------------------------------------------------------

namespace {

// Reads the text once from left to right with m_at as the cursor. Errors leave through the
// exception thrown by Fail, so callers need no error checks of their own.
class Parser {
public:
    explicit Parser(std::string_view text)
        : m_text(text)
    {
    }

    // The leading "$" is optional: "a.b" and "$.a.b" give the same two steps. An empty text gives
    // no steps, and Run then returns the root itself.
    std::vector<Step> ParsePath()
    {
        std::vector<Step> steps;
        SkipBlanks();
        if (Peek() == '$')
            ++m_at;
        else if (!AtEnd() && Peek() != '.' && Peek() != '[')
            steps.push_back(NameStep(ReadName(false)));
        ParseSteps(steps, false);
        // ParseSteps returns quietly at a character that starts no step, so leftovers are rejected
        // here.
        if (!AtEnd())
            Fail("unexpected character");
        return steps;
    }

private:
    // Filters nest (a filter's path may hold a filter, parentheses and "!" nest, each "||" or "&&"
    // deepens the tree by one), and parsing, evaluating and freeing all recurse along that depth: a
    // deeper path is malformed rather than a stack overflow.
    static constexpr int MaxDepth = 256;

    std::string_view m_text;
    size_t m_at = 0;
    int m_depth = 0;

    // Holds one level of depth for its lifetime.
    class Deeper {
    public:
        explicit Deeper(Parser& parser)
            : m_parser(parser)
        {
            // If Fail throws here, the destructor does not run and the count stays raised; that no
            // longer matters, as the exception ends the parse.
            if (++m_parser.m_depth > MaxDepth)
                m_parser.Fail("filters nested deeper than " + std::to_string(MaxDepth) + " levels");
        }
        ~Deeper() { --m_parser.m_depth; }
        Deeper(const Deeper&) = delete;
        Deeper& operator=(const Deeper&) = delete;

    private:
        Parser& m_parser;
    };

    [[noreturn]] void Fail(const std::string& what) const
    {
        throw std::invalid_argument(what + " at " + std::to_string(m_at) + " in \"" + std::string(m_text) + "\"");
    }
    bool AtEnd() const { return m_at >= m_text.size(); }
    // Past the end this yields '\0', which matches no syntax character, so callers can look ahead
    // without a bounds check.
    char Peek(size_t ahead = 0) const { return m_at + ahead < m_text.size() ? m_text[m_at + ahead] : '\0'; }
    void SkipBlanks()
    {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t'))
            ++m_at;
    }
    void Expect(char c)
    {
        SkipBlanks();
        if (Peek() != c)
            Fail(std::string("expected '") + c + "'");
        ++m_at;
    }

    static Step NameStep(std::string name)
    {
        Step step;
        step.selector.kind = Selector::Kind::Names;
        step.selector.names.push_back(std::move(name));
        return step;
    }

    // A bare member name ends at "." or "["; inside a filter also at blanks and operators.
    std::string ReadName(bool inFilter)
    {
        size_t start = m_at;
        while (!AtEnd()) {
            char c = Peek();
            if (c == '.' || c == '[' || c == ']')
                break;
            if (inFilter && (c == ' ' || c == '(' || c == ')' || c == '=' || c == '!' || c == '<' || c == '>' ||
                             c == '&' || c == '|' || c == ','))
                break;
            ++m_at;
        }
        if (m_at == start)
            Fail("expected a name");
        return std::string(m_text.substr(start, m_at - start));
    }

    // Steps until something that is no step.
    void ParseSteps(std::vector<Step>& steps, bool inFilter)
    {
        while (!AtEnd()) {
            char c = Peek();
            if (c == '.') {
                bool recursive = Peek(1) == '.';
                m_at += recursive ? 2 : 1;
                Step step;
                step.recursive = recursive;
                // For "*" the step keeps its default selector, which is already Wildcard.
                if (Peek() == '*') {
                    ++m_at;
                } else if (Peek() == '[' && recursive) {
                    // A bracket may follow ".." as in "$..[0]"; after a single dot it reaches
                    // ReadName, which fails on the empty name.
                    step.selector = ParseBracket();
                } else {
                    step.selector = NameStep(ReadName(inFilter)).selector;
                }
                steps.push_back(std::move(step));
            } else if (c == '[') {
                Step step;
                step.selector = ParseBracket();
                steps.push_back(std::move(step));
            } else {
                return;
            }
        }
    }

    // Expects the cursor on the opening quote and leaves it after the matching one. Quoting allows
    // names that hold dots or brackets, such as ['a.b'], and a backslash lets the quote character
    // itself appear inside.
    std::string ReadQuoted()
    {
        char quote = Peek();
        ++m_at;
        std::string out;
        while (!AtEnd() && Peek() != quote) {
            char c = Peek();
            if (c == '\\') {
                ++m_at;
                if (AtEnd())
                    Fail("unfinished escape");
                char e = Peek();
                switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                default: out += e; break;
                }
                ++m_at;
                continue;
            }
            out += c;
            ++m_at;
        }
        if (AtEnd())
            Fail("unterminated text");
        ++m_at;
        return out;
    }

    // A missing number is no error: the cursor goes back to where the number would start and the
    // caller decides, since "[:2]" may leave its start out. Digits that do not fit a long long do
    // fail.
    std::optional<long long> ReadInteger()
    {
        SkipBlanks();
        size_t start = m_at;
        if (Peek() == '-')
            ++m_at;
        while (Peek() >= '0' && Peek() <= '9')
            ++m_at;
        if (m_at == start || (m_at == start + 1 && m_text[start] == '-')) {
            m_at = start;
            return std::nullopt;
        }
        try {
            return std::stoll(std::string(m_text.substr(start, m_at - start)));
        } catch (const std::exception&) {
            Fail("index out of range");
        }
    }

    Selector ParseBracket()
    {
        Expect('[');
        SkipBlanks();
        Selector selector;
        if (Peek() == '*') {
            ++m_at;
            selector.kind = Selector::Kind::Wildcard;
        } else if (Peek() == '?') {
            ++m_at;
            Expect('(');
            selector.kind = Selector::Kind::Filter;
            Deeper deeper(*this);
            selector.filter = ParseOr();
            Expect(')');
        } else if (Peek() == '\'' || Peek() == '"') {
            selector.kind = Selector::Kind::Names;
            selector.names.push_back(ReadQuoted());
            SkipBlanks();
            while (Peek() == ',') {
                ++m_at;
                SkipBlanks();
                if (Peek() != '\'' && Peek() != '"')
                    Fail("expected a quoted name");
                selector.names.push_back(ReadQuoted());
                SkipBlanks();
            }
        } else {
            // Index lists and slices may both begin with a number, so it is read first and the
            // next character decides: a ":" makes "[1:4:2]" a slice with start 1, end 4 and step
            // 2; otherwise the number is the first index.
            auto first = ReadInteger();
            SkipBlanks();
            if (Peek() == ':') {
                selector.kind = Selector::Kind::Slice;
                selector.start = first;
                ++m_at;
                selector.end = ReadInteger();
                SkipBlanks();
                if (Peek() == ':') {
                    ++m_at;
                    auto step = ReadInteger();
                    selector.step = step.value_or(1);
                    // A step of 0 would keep the slice loop in Apply from ever advancing.
                    if (selector.step == 0)
                        Fail("slice step 0");
                }
            } else {
                if (!first)
                    Fail("expected an index, a name, '*' or a filter");
                selector.kind = Selector::Kind::Indexes;
                selector.indexes.push_back(*first);
                while (Peek() == ',') {
                    ++m_at;
                    auto next = ReadInteger();
                    if (!next)
                        Fail("expected an index");
                    selector.indexes.push_back(*next);
                    SkipBlanks();
                }
            }
        }
        Expect(']');
        return selector;
    }

    // ---- filter expressions

    ExpressionPointer ParseOr() { return ParseChain('|', Expression::Kind::Or, &Parser::ParseAnd); }

    // Being the operand level of ParseOr, "&&" binds tighter than "||": a || b && c groups as a ||
    // (b && c).
    ExpressionPointer ParseAnd() { return ParseChain('&', Expression::Kind::And, &Parser::ParseUnary); }

    // Operands of the next level joined from the left by a doubled operator character ("||", "&&").
    ExpressionPointer ParseChain(char op, Expression::Kind kind, ExpressionPointer (Parser::*operand)())
    {
        auto left = (this->*operand)();
        // Each joined operand puts a new node above the left side, so a || b || c becomes (a || b)
        // || c and counts two levels. The count saved here is restored on return, so a finished
        // chain does not use up depth for what follows it.
        const int depth = m_depth;
        while (true) {
            SkipBlanks();
            if (Peek() != op || Peek(1) != op) {
                m_depth = depth;
                return left;
            }
            m_at += 2;
            if (++m_depth > MaxDepth)
                Fail("filters nested deeper than " + std::to_string(MaxDepth) + " levels");
            auto node = std::make_unique<Expression>();
            node->kind = kind;
            node->left = std::move(left);
            node->right = (this->*operand)();
            left = std::move(node);
        }
    }

    ExpressionPointer ParseUnary()
    {
        SkipBlanks();
        // The look ahead keeps "!=" from being read as a negation.
        if (Peek() == '!' && Peek(1) != '=') {
            ++m_at;
            Deeper deeper(*this);
            auto node = std::make_unique<Expression>();
            node->kind = Expression::Kind::Not;
            // The recursive call reads a whole comparison, so "!@.a == 1" means !(@.a == 1).
            node->left = ParseUnary();
            return node;
        }
        if (Peek() == '(') {
            ++m_at;
            Deeper deeper(*this);
            auto inner = ParseOr();
            Expect(')');
            return inner;
        }
        auto node = std::make_unique<Expression>();
        node->a = ParseOperand();
        SkipBlanks();
        // Two-character operators come first; otherwise "<=" would match "<" and leave "=" to be
        // read as the operand.
        static const char* const operators[] = {"==", "!=", "<=", ">=", "<", ">"};
        for (const char* op : operators) {
            if (m_text.compare(m_at, std::char_traits<char>::length(op), op) == 0) {
                m_at += std::char_traits<char>::length(op);
                node->kind = Expression::Kind::Compare;
                node->op = op;
                node->b = ParseOperand();
                return node;
            }
        }
        // Without an operator the operand must be a path, and whether it selects something is the
        // condition.
        if (node->a.kind == Operand::Kind::Literal)
            Fail("a literal is no condition");
        node->kind = Expression::Kind::Exists;
        return node;
    }

    Operand ParseOperand()
    {
        SkipBlanks();
        Operand operand;
        char c = Peek();
        if (c == '@' || c == '$') {
            operand.kind = c == '@' ? Operand::Kind::Current : Operand::Kind::Root;
            ++m_at;
            // Names inside a filter stop at blanks and operators, so "@.price<10" gives the name
            // price and leaves "<10" to ParseUnary.
            ParseSteps(operand.steps, true);
            return operand;
        }
        if (c == '\'' || c == '"') {
            operand.literal = ReadQuoted();
            return operand;
        }
        for (auto [word, value] : {std::pair<std::string_view, Value>{"true", true}, {"false", false}, {"null", nullptr}}) {
            if (m_text.compare(m_at, word.size(), word) == 0) {
                m_at += word.size();
                operand.literal = value;
                return operand;
            }
        }
        size_t start = m_at;
        if (Peek() == '-' || Peek() == '+')
            ++m_at;
        bool real = false;
        // In this loop a sign is taken just after an exponent letter, as in 1e-5. The accepted
        // characters are otherwise loose; the check of used below rejects leftovers, as in
        // "1.2.3", where the conversion stops after "1.2".
        while ((Peek() >= '0' && Peek() <= '9') || Peek() == '.' || Peek() == 'e' || Peek() == 'E' ||
               ((Peek() == '-' || Peek() == '+') && (m_text[m_at - 1] == 'e' || m_text[m_at - 1] == 'E'))) {
            real = real || Peek() == '.' || Peek() == 'e' || Peek() == 'E';
            ++m_at;
        }
        std::string number(m_text.substr(start, m_at - start));
        if (number.empty() || number == "-" || number == "+")
            Fail("expected a value");
        try {
            size_t used = 0;
            if (real)
                operand.literal = std::stod(number, &used);
            else
                operand.literal = std::stoll(number, &used);
            if (used != number.size())
                Fail("malformed number");
        } catch (const std::invalid_argument&) {
            Fail("malformed number");
        } catch (const std::out_of_range&) {
            // An integer too large for long long is kept as a double, giving up exact digits.
            operand.literal = std::stod(number);
        }
        return operand;
    }
};

// ---- evaluation --------------------------------------------------------------------------------

void Descendants(const Value* node, std::vector<const Value*>& out)
{
    // The node goes in before its children, so the start node is included and parents precede
    // their descendants.
    out.push_back(node);
    if (node->is_structured())
        for (const auto& child : *node)
            Descendants(&child, out);
}

// Declared ahead because Apply, Holds, Evaluate and Run call one another in a circle.
bool Holds(const Expression& expression, const Value& current, const Value& root);
std::vector<const Value*> Run(const std::vector<Step>& steps, const Value& start, const Value& root);

// Appends the children of node that the selector picks. A node of the wrong kind, such as an
// object given an index, adds nothing and is no error.
void Apply(const Selector& selector, const Value* node, const Value& root, std::vector<const Value*>& out)
{
    switch (selector.kind) {
    case Selector::Kind::Names:
        // Missing names are skipped, and found ones follow the order of the path: ['b','a'] gives
        // b first.
        if (node->is_object())
            for (const auto& name : selector.names) {
                auto found = node->find(name);
                if (found != node->end())
                    out.push_back(&*found);
            }
        break;
    case Selector::Kind::Indexes:
        if (node->is_array()) {
            auto size = static_cast<long long>(node->size());
            for (long long index : selector.indexes) {
                // Negative indexes count from the end: in an array of 5, -1 becomes 4, while -6
                // becomes -1 and is dropped.
                long long at = index < 0 ? size + index : index;
                if (at >= 0 && at < size)
                    out.push_back(&(*node)[static_cast<size_t>(at)]);
            }
        }
        break;
    case Selector::Kind::Slice:
        if (node->is_array()) {
            auto size = static_cast<long long>(node->size());
            // Pulls a bound into the range 0 to size: with size 5, -2 becomes 3, -9 becomes 0 and
            // 12 becomes 5.
            auto clampIndex = [size](long long i) { return i < 0 ? std::max(0LL, size + i) : std::min(i, size); };
            long long step = selector.step;
            if (step > 0) {
                // Going forward, start is included and end is not: [1:4:2] over 5 elements picks 1
                // and 3.
                long long from = selector.start ? clampIndex(*selector.start) : 0;
                long long to = selector.end ? clampIndex(*selector.end) : size;
                // The step is capped at what is left, so a huge step cannot overflow the index.
                for (long long i = from; i < to; i += std::min(step, to - i))
                    out.push_back(&(*node)[static_cast<size_t>(i)]);
            } else {
                // Going backward, the start is at most the last element, and an open end is -1 so
                // that index 0 is still reached: [::-1] over 3 elements picks 2, 1, 0.
                long long from = selector.start ? std::min(clampIndex(*selector.start), size - 1) : size - 1;
                long long to = selector.end ? clampIndex(*selector.end) : -1;
                for (long long i = from; i > to && i >= 0; i += step)
                    out.push_back(&(*node)[static_cast<size_t>(i)]);
            }
        }
        break;
    case Selector::Kind::Wildcard:
        if (node->is_structured())
            for (const auto& child : *node)
                out.push_back(&child);
        break;
    case Selector::Kind::Filter:
        // The filter is tested with each child as "@", not with the node itself; for an object the
        // children are its member values.
        if (node->is_structured())
            for (const auto& child : *node)
                if (Holds(*selector.filter, child, root))
                    out.push_back(&child);
        break;
    }
}

// For $.a[*].b on {"a":[{"b":1},{"b":2}]} the list goes from the root to the array, then to the
// two objects, then to 1 and 2. Without steps the start node is the result.
std::vector<const Value*> Run(const std::vector<Step>& steps, const Value& start, const Value& root)
{
    std::vector<const Value*> current{&start};
    for (const Step& step : steps) {
        std::vector<const Value*> next;
        for (const Value* node : current) {
            if (step.recursive) {
                // The selector is applied to the node and to everything below it, so "$..b" finds
                // b at any depth. A path with two ".." steps can reach one node by several ways,
                // and such repeats are kept.
                std::vector<const Value*> all;
                Descendants(node, all);
                for (const Value* each : all)
                    Apply(step.selector, each, root, next);
            } else {
                Apply(step.selector, node, root, next);
            }
        }
        current = std::move(next);
        if (current.empty())
            break;
    }
    return current;
}

std::vector<const Value*> Evaluate(const Operand& operand, const Value& current, const Value& root)
{
    switch (operand.kind) {
    case Operand::Kind::Current: return Run(operand.steps, current, root);
    case Operand::Kind::Root: return Run(operand.steps, root, root);
    case Operand::Kind::Literal: break;
    }
    // The literal lives in the compiled expression, so this pointer is valid as long as the
    // program is.
    return {&operand.literal};
}

// <0, 0, >0, or nothing when the two do not compare (different kinds).
std::optional<int> Compare(const Value& a, const Value& b)
{
    if (a.is_number() && b.is_number()) {
        // One floating point side turns both into double, so 1 and 1.0 are equal.
        if (a.is_number_float() || b.is_number_float()) {
            double x = a.get<double>(), y = b.get<double>();
            // NaN compares with nothing, itself included.
            if (x != x || y != y)
                return std::nullopt;
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        // is_number_integer is also true for unsigned values, hence the double checks below. Read
        // as unsigned, a negative value would turn huge and put -1 above 5.
        if (a.is_number_unsigned() || b.is_number_unsigned()) {
            // One of them may be negative: compare the signed one first.
            if (a.is_number_integer() && !a.is_number_unsigned() && a.get<long long>() < 0)
                return -1;
            if (b.is_number_integer() && !b.is_number_unsigned() && b.get<long long>() < 0)
                return 1;
            auto x = a.get<unsigned long long>(), y = b.get<unsigned long long>();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        auto x = a.get<long long>(), y = b.get<long long>();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.type() != b.type())
        return std::nullopt;
    if (a.is_string())
        return a.get_ref<const std::string&>().compare(b.get_ref<const std::string&>());
    if (a.is_boolean())
        return static_cast<int>(a.get<bool>()) - static_cast<int>(b.get<bool>());
    if (a.is_null())
        return 0;
    // Arrays and objects can be equal but have no order, so unequal ones give nothing.
    return a == b ? std::optional<int>(0) : std::nullopt;
}

bool Test(const std::string& op, const Value& a, const Value& b)
{
    auto order = Compare(a, b);
    if (op == "==")
        return order && *order == 0;
    // Values that do not compare count as different, so 1 != "1" holds.
    if (op == "!=")
        return !order || *order != 0;
    // Two nulls pass "==" but no order test, not even "<="; the same goes for equal arrays and
    // objects.
    if (!order || a.is_structured() || a.is_null())
        return false;
    if (op == "<")
        return *order < 0;
    if (op == "<=")
        return *order <= 0;
    if (op == ">")
        return *order > 0;
    return *order >= 0;
}

bool Holds(const Expression& expression, const Value& current, const Value& root)
{
    switch (expression.kind) {
    case Expression::Kind::Or:
        return Holds(*expression.left, current, root) || Holds(*expression.right, current, root);
    case Expression::Kind::And:
        return Holds(*expression.left, current, root) && Holds(*expression.right, current, root);
    case Expression::Kind::Not:
        return !Holds(*expression.left, current, root);
    case Expression::Kind::Exists:
        // Presence is enough: a member whose value is false or null still counts.
        return !Evaluate(expression.a, current, root).empty();
    case Expression::Kind::Compare:
        // One matching pair is enough. An operand that selects nothing leaves the loops without a
        // pair, so a missing member fails every comparison, "!=" included.
        for (const Value* a : Evaluate(expression.a, current, root))
            for (const Value* b : Evaluate(expression.b, current, root))
                if (Test(expression.op, *a, *b))
                    return true;
        return false;
    }
    return false;
}

} // namespace

// ---- the class ---------------------------------------------------------------------------------

JsonPath::JsonPath(std::string_view path)
{
    // A malformed path does not throw out of the constructor: the message goes to m_error, and
    // without a program Select returns an empty list.
    try {
        auto program = std::make_shared<Program>();
        program->steps = Parser(path).ParsePath();
        // Assigned after parsing has succeeded, so a failed parse leaves no partly built program
        // behind.
        m_program = std::move(program);
    } catch (const std::exception& error) {
        m_error = error.what();
    }
}

std::vector<const Value*> JsonPath::Select(const Value& root) const
{
    if (!m_program)
        return {};
    return Run(m_program->steps, root, root);
}

std::vector<Value*> JsonPath::Select(Value& root) const
{
    // The selection only points into `root`, which the caller may change.
    std::vector<Value*> out;
    // The cast picks the const overload, which does the work; without it this function would call
    // itself endlessly.
    for (const Value* found : Select(static_cast<const Value&>(root)))
        out.push_back(const_cast<Value*>(found));
    return out;
}

const Value* JsonPath::SelectFirst(const Value& root) const
{
    // The whole path is run before the first result is taken, so this costs as much as Select. A
    // selected JSON null still gives a valid pointer; nullptr means that nothing was selected.
    auto found = Select(root);
    return found.empty() ? nullptr : found.front();
}

Value* JsonPath::SelectFirst(Value& root) const
{
    auto found = Select(root);
    return found.empty() ? nullptr : found.front();
}

} // namespace Platform::Json
