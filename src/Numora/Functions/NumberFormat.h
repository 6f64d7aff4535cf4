#pragma once
// Numbers written with a numeric format text in the invariant culture, for TEXT.
//
// Supported: the one-letter standard formats C, D, E, F, G, N, P, R and X with an optional precision
// (D and X only for whole numbers), and custom formats made of the digit placeholders 0 and #, the
// decimal point, "," (grouping between placeholders, or scaling by 1000 before the point or the end),
// % and per mille, E+0 / E-0 / e+0 / e-0 exponents, quoted literals and \-escapes, and up to three
// sections separated by ";" (positive; negative; zero). Rounding is half away from zero on the
// number's 15-significant-digit decimal form. Not supported: other cultures.
#include <string>
#include <string_view>

namespace Numora::NumberFormat {

// Throws Numora::Error for a format that cannot be applied to the number.
[[nodiscard]] std::u16string Format(double value, std::u16string_view format);

} // namespace Numora::NumberFormat
