#pragma once
// Path selection with filters over JSON documents (nlohmann::ordered_json).
//
// Supported: "$" (the root, optional at the start), ".name" and a bare leading "name",
// "['name']" / ["name"] and unions of them, "[n]" (negative n counts from the end), "[n,m]",
// slices "[start:end:step]", "[*]" and ".*", recursive descent "..name" / "..*" / "..[...]", and
// filters "[?(expression)]" over the items of an array or the values of an object. Filter
// expressions: "@" paths (and "$" paths), literals (integers, reals, 'text' or "text" with
// backslash escapes, true, false, null), == != < <= > >=, &&, ||, ! and parentheses; a path on its
// own tests that something is there. A comparison holds when any value the left side selects
// compares true with any value of the right side; numbers compare by value across integer and
// real, other kinds only with their own kind.
//
// Not supported: script expressions "[(...)]", regular-expression matches, functions.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Json {

using Value = nlohmann::ordered_json;

class JsonPath {
public:
    // Compiles the path; a malformed path gives an invalid JsonPath (IsValid() false, Error() says
    // what and where) that selects nothing. Never throws.
    explicit JsonPath(std::string_view path);

    [[nodiscard]] bool IsValid() const { return m_program != nullptr; }
    [[nodiscard]] const std::string& Error() const { return m_error; }

    // Every value the path selects, in document order of the steps.
    [[nodiscard]] std::vector<const Value*> Select(const Value& root) const;
    [[nodiscard]] std::vector<Value*> Select(Value& root) const;
    // The first of them, or null.
    [[nodiscard]] const Value* SelectFirst(const Value& root) const;
    [[nodiscard]] Value* SelectFirst(Value& root) const;

    struct Program;

private:
    std::shared_ptr<const Program> m_program;
    std::string m_error;
};

} // namespace Platform::Json
