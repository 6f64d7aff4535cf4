#pragma once
// Unicode white space (the White_Space property, as ICU defines it) in UTF-8 text.
#include <cstddef>
#include <string_view>

namespace Platform::Text {

// The byte length of the run of white-space characters at the start of `text` (0 when it does not
// begin with one). An invalid UTF-8 sequence ends the run.
[[nodiscard]] std::size_t LeadingWhiteSpaceBytes(std::string_view text);

}  // namespace Platform::Text
