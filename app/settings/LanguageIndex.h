#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace lumaroll {

// The pack names of a language index ("Languages/Lug.idx"): one name a
// line, blanks around it dropped; a line that is not a plain identifier
// (letters, digits, "_"), or names a pack again, is passed over. Only the
// first kMaxIndexSize bytes count, and names are at most kMaxName long.
std::vector<std::string> ParseLanguageIndex(const std::string& text);

inline constexpr std::size_t kMaxIndexSize = 64 << 10;
inline constexpr std::size_t kMaxName = 64;

} // namespace lumaroll
