/*
 * Turns the text of a language index into a list of distinct pack names: it reads line by line up
 * to the size cap and keeps each trimmed line that passes the identifier test.
 */
#include "app/settings/LanguageIndex.h"

#include <algorithm>

namespace lumaroll {

namespace {

bool isIdentifier(const std::string& name) {
    return !name.empty() && name.size() <= kMaxName &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_';
           });
}

} // namespace

std::vector<std::string> ParseLanguageIndex(const std::string& text) {
    std::vector<std::string> names;
    const std::size_t size = std::min(text.size(), kMaxIndexSize);
    // The mark is skipped only at the very start of the text; a mark anywhere else makes its line
    // fail the identifier test.
    std::size_t from = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0; // a UTF-8 byte order mark
    while (from < size) {
        std::size_t end = text.find('\n', from);
        // A newline past the cap still ends the line at size, so a line the cap cuts through is
        // read up to the cap.
        end = end == std::string::npos ? size : std::min(end, size);
        const std::string line = text.substr(from, end - from);
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string::npos) {
            const std::size_t last = line.find_last_not_of(" \t\r");
            const std::string name = line.substr(first, last - first + 1);
            // Duplicates are compared with letter case, so "Lug" and "lug" are both kept.
            if (isIdentifier(name) && std::find(names.begin(), names.end(), name) == names.end()) {
                names.push_back(name);
            }
        }
        from = end + 1;
    }
    return names;
}

} // namespace lumaroll
