#pragma once
// Conversions of any value to a 32-bit integer with limits. A value is first made a double: a
// number as it is, a text read as a number in the invariant form (surrounding blanks, a sign, an
// exponent and "," thousands separators allowed; "NaN" and "Infinity" too), a missing value
// (std::nullopt, nullptr, an empty optional) as 0.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace Render::Utils {

// A text that is no number where a number is required.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The invariant-culture reading of a number text described above; nothing when it is no number.
[[nodiscard]] std::optional<double> ParseInvariantDouble(std::string_view text);

struct Int32 {
    // Above 2147483647 gives 2147483647, below -2147483648 gives -2147483648, NaN gives 0, else
    // truncated toward zero. A text that is no number (the blank text included) throws FormatError.
    [[nodiscard]] static int32_t ConvertToIntWithLimits(double value);
    // A repeat count: above 2147483647 (+infinity too) gives -1 (endless), -1 stays -1, any other
    // value of 0 or less (-infinity and NaN too) gives 0, else truncated toward zero. A blank text
    // reads as 0, since editors write "" for an unset repeat; another text that is no number
    // throws FormatError.
    [[nodiscard]] static int32_t ConvertToIntWithRepeatLimits(double value);

    template <class T>
    [[nodiscard]] static int32_t ConvertToIntWithLimits(const T& value)
    {
        return ConvertToIntWithLimits(ToDouble(value, BlankText::IsError));
    }
    template <class T>
    [[nodiscard]] static int32_t ConvertToIntWithRepeatLimits(const T& value)
    {
        return ConvertToIntWithRepeatLimits(ToDouble(value, BlankText::IsZero));
    }

private:
    enum class BlankText { IsError, IsZero };
    static double TextToDouble(std::string_view text, BlankText blank);

    template <class T>
    static double ToDouble(const T& value, BlankText blank)
    {
        if constexpr (std::is_same_v<T, std::nullopt_t> || std::is_same_v<T, std::nullptr_t>)
            return 0;
        else if constexpr (std::is_arithmetic_v<T>)
            return static_cast<double>(value);
        else if constexpr (std::is_convertible_v<const T&, std::string_view>)
            return TextToDouble(std::string_view(value), blank);
        else
            return value ? ToDouble(*value, blank) : 0.0;  // optional-like
    }
};

} // namespace Render::Utils
