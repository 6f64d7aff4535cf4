#pragma once
// A small game database and a set of parameters for template and condition tests:
//   base row 1: gold 150, score 7, name "Alice" (translated to "Alicia" for "es"), ratio 0.5
//   hero rows 1..3: hp 10, 20, 30
// Parameters: a 5, neg -5, score 1, o {x: {y: 1}}, list ["p", "q,r", 3], flag true, big 1E+15,
// word "Tom & Jerry", obj {k: 1}, nul null.
#include "DbFixture.h"

#include "Render/Models/Game.h"
#include "Render/Models/I18n.h"
#include "Render/Models/TypeString.h"

namespace TypeStringTesting {

using Render::Models::TypeString;
using Render::Models::Db;
using Json = Render::Models::TypeString::Json;
using JsonMap = Render::Models::TypeString::JsonMap;

constexpr std::string_view Schema = R"({
  "base": {"items": {"properties": {
    "gold": {"type": "integer"},
    "score": {"type": "integer"},
    "name": {"type": "string"},
    "ratio": {"type": "float"}
  }}, "default": [{"id": 1, "gold": 150, "score": 7, "name": "Alice", "ratio": 0.5,
                   "t": [{"key": "name", "value": "Alicia", "lang": "es"}]}]},
  "hero": {"items": {"properties": {"hp": {"type": "integer"}}},
           "default": [{"id": 1, "hp": 10}, {"id": 2, "hp": 20}, {"id": 3, "hp": 30}]}
})";

struct Case {
    std::string_view text;
    std::string_view expected;
};

// Every template of the table gives its expected text.
inline void ExpectAll(const std::vector<Case>& cases, const JsonMap* parameters = nullptr)
{
    for (const Case& c : cases)
        EXPECT_EQ(TypeString::Stringlize(c.text, parameters), c.expected) << c.text;
}

class TemplateTest : public DbTesting::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        Install(Schema);
        m_previousLocale = Render::Models::I18n::locale;
        m_previousGame = Render::Models::Game::staticData;
    }
    void TearDown() override
    {
        Render::Models::I18n::locale = m_previousLocale;
        Render::Models::Game::staticData = m_previousGame;
        DbTest::TearDown();
    }

    static JsonMap Parameters()
    {
        JsonMap parameters;
        parameters["a"] = 5;
        parameters["neg"] = -5;
        parameters["score"] = 1;
        parameters["o"] = Json::parse(R"({"x": {"y": 1}})");
        parameters["list"] = Json::parse(R"(["p", "q,r", 3])");
        parameters["flag"] = true;
        parameters["big"] = 1e15;
        parameters["word"] = "Tom & Jerry";
        parameters["obj"] = Json::parse(R"({"k": 1})");
        parameters["nul"] = nullptr;
        return parameters;
    }

private:
    std::string m_previousLocale;
    Render::Structs::Game::Root m_previousGame;
};

} // namespace TypeStringTesting
