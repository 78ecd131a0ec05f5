#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lumaroll {

// A profile (INI) file read and written in UTF-8 with the classic profile
// rules: section and key names match without regard to letter case, blanks
// around a value are dropped, a value in matching quotes loses them, values
// are read up to 2047 characters; writing replaces a key in place or appends
// it (and its section), creating the file when needed. Every call reads or
// writes the file anew; nothing is cached.
class IniFile {
public:
    explicit IniFile(std::string path) : path_(std::move(path)) {}

    bool KeyExists(const std::string& section, const std::string& key) const;
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& fallback) const;
    // A decimal number, or hexadecimal after "0x" or "0X"; anything else gives fallback.
    int ReadInteger(const std::string& section, const std::string& key, int fallback) const;
    // Read as an integer: 0 is false, any other number true, anything else fallback.
    bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;
    // The key/value lines of a section in file order (values as read).
    std::vector<std::pair<std::string, std::string>> ReadSection(const std::string& section) const;

    // False when the file cannot be written.
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);

    static constexpr std::size_t kMaxValue = 2047;

private:
    std::vector<std::string> lines() const;

    std::string path_;
};

// Parses an integer value as the profile rules read it.
bool ParseProfileInteger(const std::string& text, int& value);

} // namespace lumaroll
