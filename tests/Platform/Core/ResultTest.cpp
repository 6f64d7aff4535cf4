/*
 * Checks Result, which holds either a value or an error text, and Status, which carries success or
 * an error alone. Two helpers return both outcomes through implicit conversions from a value, from
 * Failure and, for Status, from empty braces. The tests then read them back as a bool and through
 * Error, Value and ValueOr.
 */
#include "Platform/Core/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Platform::Failure;
using Platform::Result;
using Platform::Status;

namespace {

Result<std::unique_ptr<int>> Make(bool ok)
{
    if (!ok)
        return Failure("no value: asked for none");
    return std::make_unique<int>(7);
}

Status Check(int value)
{
    if (value < 0)
        return Failure("negative: " + std::to_string(value));
    return {};
}

} // namespace

TEST(Result, AMoveOnlyValueMovesOutAndAFailureKeepsItsText)
{
    auto made = Make(true);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made.Error().empty());
    // Value is called on an rvalue so that the unique_ptr can be moved out; it cannot be copied.
    std::unique_ptr<int> taken = std::move(made).Value();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 7);

    auto refused = Make(false);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.Error(), "no value: asked for none");

    Result<std::string> text = std::string("kept");
    EXPECT_EQ(text.ValueOr("fallback"), "kept");
    EXPECT_EQ(text->size(), 4u);
    Result<std::string> failed = Failure("why");
    EXPECT_EQ(failed.ValueOr("fallback"), "fallback");
}

TEST(Result, StatusCarriesOnlyTheError)
{
    EXPECT_TRUE(Check(1));
    EXPECT_TRUE(Check(1).Error().empty());
    const Status failed = Check(-2);
    EXPECT_FALSE(failed.Ok());
    EXPECT_EQ(failed.Error(), "negative: -2");
    // An empty error text still fails: failure is the state, not the text.
    EXPECT_FALSE(Status(Failure("")));
}
