// libFuzzer target over JSON path selection: the input's first line is the path, the rest a JSON
// document (a fixed one when the rest is no JSON). A malformed path must come back invalid, never
// throw; selecting must not crash or overflow the stack.
#include "FuzzCommon.h"

#include "Platform/Json/JsonPath.h"

using Platform::Json::JsonPath;
using Platform::Json::Value;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input = Fuzz::Text(data, size);
    const size_t newline = input.find('\n');
    std::string_view path = input.substr(0, newline);
    std::string_view document = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
    static const Value fallback = Value::parse(R"({"data": {"user": {"name": "Ann", "tags": ["a", "b"]}},
        "rows": [{"id": 1, "name": "one", "seen": true, "note": null}, {"id": 2.5, "name": "two"}, {"id": "1"}],
        "errors": [{"message": "first"}]})");
    Value parsed = Value::parse(document, nullptr, false);
    const Value& root = parsed.is_discarded() ? fallback : parsed;
    JsonPath compiled(path);
    if (!compiled.IsValid()) {
        if (!compiled.Select(root).empty())
            __builtin_trap(); // an invalid path selects nothing
        return 0;
    }
    for (const Value* found : compiled.Select(root))
        (void)found->dump();
    (void)compiled.SelectFirst(root);
    return 0;
}
