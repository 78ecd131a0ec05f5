/*
 * Reads an INI file into lines and indexes them as a map from lowercased section to key and
 * cleaned-value pairs. Edits go to a copy of the lines, which Save writes back whole through
 * WriteFileWhole. Reads never see pending edits: SetString changes only unsaved_, and the index is
 * rebuilt from it only after a successful Save. A file cut on reading (too large, an over-long
 * line, not a regular file), and one made by FromText, is never written, so nothing it held is
 * lost.
 */
#include "app/settings/IniFile.h"

#include "convert/input/RegularFile.h"
#include "convert/output/AtomicFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <optional>
#include <unistd.h>

namespace lumaroll {

namespace {

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

std::string lower(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The section a line opens, when it is a section header.
std::optional<std::string> sectionOf(const std::string& line) {
    const std::string t = trim(line);
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
        return trim(t.substr(1, t.size() - 2));
    }
    return std::nullopt;
}

// Key and raw value of a "key=value" line, split at the first "=".
std::optional<std::pair<std::string, std::string>> entryOf(const std::string& line) {
    const std::string t = trim(line);
    // A line starting with ';' is a comment even when it holds an '='.
    if (t.empty() || t[0] == ';') {
        return std::nullopt;
    }
    // The split is made on the untrimmed line; the key is trimmed here, the value later by
    // cleanValue.
    const auto eq = line.find('=');
    if (eq == std::string::npos) {
        return std::nullopt;
    }
    return std::make_pair(trim(line.substr(0, eq)), line.substr(eq + 1));
}

std::string cleanValue(const std::string& raw) {
    std::string v = trim(raw);
    // Matching quotes of one kind around the value are dropped once, so 'a b' gives a b;
    // mismatched quotes stay.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    if (v.size() > IniFile::kMaxValue) {
        v.resize(IniFile::kMaxValue);
    }
    return v;
}

} // namespace

bool ParseProfileInteger(const std::string& text, int& value) {
    const std::string t = trim(text);
    if (t.empty()) {
        return false;
    }
    // "0x1F" reads as 31, and "12abc" is refused because end stops at 'a'; a bare "0x" is too
    // short to count as hex and fails as a decimal at 'x'.
    const bool hex = t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
    char* end = nullptr;
    const long long v =
        hex ? std::strtoll(t.c_str() + 2, &end, 16) : std::strtoll(t.c_str(), &end, 10);
    if (*end != '\0' || (hex && t.size() == 2)) {
        return false;
    }
    // Beyond the int range a number saturates instead of wrapping around.
    value = static_cast<int>(
        std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return true;
}

IniFile::IniFile(std::string path) : path_(std::move(path)) {
    std::string text;
    const FileProblem problem = ReadRegularFile(path_, kMaxFileSize, text);
    // A pipe, a device or a folder of that name is not ours to replace, and
    // what a longer file holds past the limit is not to be lost.
    cut_ = problem == FileProblem::TooLarge || problem == FileProblem::NotRegular;
    parse(text);
}

IniFile IniFile::FromText(const std::string& text) {
    IniFile ini;
    ini.cut_ = true; // nothing to write to
    ini.parse(text.size() > kMaxFileSize ? text.substr(0, kMaxFileSize) : text);
    return ini;
}

void IniFile::parse(const std::string& text) {
    lines_.clear();
    std::size_t from = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0; // a UTF-8 byte order mark
    // A trailing newline ends the loop without an extra empty line, so "a\n" gives one line.
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) {
            end = text.size();
        }
        // A line longer than kMaxLine is kept shortened, and cut_ then stops Save from writing the
        // shortened text over the file.
        std::string line = text.substr(from, std::min(end - from, kMaxLine));
        cut_ = cut_ || end - from > kMaxLine;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines_.push_back(std::move(line));
        from = end + 1;
    }
    index();
}

void IniFile::index() {
    sections_.clear();
    // Entries before the first header belong to no section and are skipped. A section that appears
    // twice gathers both parts into one list, and ReadString returns the first match in it.
    std::vector<std::pair<std::string, std::string>>* inside = nullptr;
    for (const std::string& line : lines_) {
        if (auto s = sectionOf(line)) {
            inside = &sections_[lower(*s)];
            continue;
        }
        if (inside != nullptr) {
            if (auto e = entryOf(line)) {
                inside->emplace_back(e->first, cleanValue(e->second));
            }
        }
    }
}

std::vector<std::pair<std::string, std::string>>
IniFile::ReadSection(const std::string& section) const {
    const auto it = sections_.find(lower(section));
    return it == sections_.end() ? std::vector<std::pair<std::string, std::string>>{} : it->second;
}

bool IniFile::KeyExists(const std::string& section, const std::string& key) const {
    const auto it = sections_.find(lower(section));
    return it != sections_.end() &&
           std::any_of(it->second.begin(), it->second.end(),
                       [&](const auto& e) { return sameName(e.first, key); });
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
    const auto it = sections_.find(lower(section));
    if (it != sections_.end()) {
        for (const auto& [k, v] : it->second) {
            if (sameName(k, key)) {
                return v;
            }
        }
    }
    return fallback;
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int fallback) const {
    int value = fallback;
    // A missing, empty or non-numeric value gives the fallback; "0x10" gives 16.
    return ParseProfileInteger(ReadString(section, key, ""), value) ? value : fallback;
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool fallback) const {
    int value = 0;
    // Any nonzero number is true, so 2 and -1 are true; text such as "true" is not a number and
    // gives the fallback.
    return ParseProfileInteger(ReadString(section, key, ""), value) ? value != 0 : fallback;
}

void IniFile::SetString(const std::string& section, const std::string& key,
                        const std::string& value) {
    // The first change after a Save copies lines_, and later changes edit that copy until Save, or
    // its failure, clears it.
    if (unsaved_.empty()) {
        unsaved_ = lines_;
    }
    std::vector<std::string>& text = unsaved_;
    const std::string entry = key + "=" + value;
    bool inside = false;
    std::optional<std::size_t> sectionEnd;
    // The scan stops at the next header after the wanted section. sectionEnd follows the section's
    // last non-blank line, so in [GIF], A=1, a blank line, [LANG], a new B=2 goes right after A=1
    // and before the blank line.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (auto s = sectionOf(text[i])) {
            if (inside) {
                break;
            }
            inside = sameName(*s, section);
            if (inside) {
                sectionEnd = i + 1;
            }
            continue;
        }
        if (inside) {
            if (auto e = entryOf(text[i]); e && sameName(e->first, key)) {
                // An existing key keeps its place: only its first line within the first matching
                // section is replaced.
                text[i] = entry;
                return;
            }
            if (!trim(text[i]).empty()) {
                sectionEnd = i + 1;
            }
        }
    }
    if (sectionEnd) {
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), entry);
    } else {
        // When no such section exists, it is added at the end with its one entry.
        text.push_back("[" + section + "]");
        text.push_back(entry);
    }
}

bool IniFile::Save() {
    // A file the user made read-only stays as it is, although the atomic
    // rename could replace it.
    if (cut_ || (access(path_.c_str(), F_OK) == 0 && access(path_.c_str(), W_OK) != 0)) {
        // Pending changes are dropped, so a later Save does not retry them.
        unsaved_.clear();
        return false;
    }
    std::string bytes;
    // Every line is written with a '\n' after it, the last one included.
    for (const std::string& line : unsaved_.empty() ? lines_ : unsaved_) {
        bytes += line;
        bytes += '\n';
    }
    try {
        WriteFileWhole(path_, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    } catch (const std::exception&) {
        unsaved_.clear();
        return false;
    }
    // Only after a successful write do lines_ and the index take on the edits.
    if (!unsaved_.empty()) {
        lines_ = std::move(unsaved_);
        unsaved_.clear();
        index();
    }
    return true;
}

bool IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
    // A cut file takes no edit at all, not even into unsaved_.
    if (cut_) {
        return false;
    }
    SetString(section, key, value);
    return Save();
}

} // namespace lumaroll
