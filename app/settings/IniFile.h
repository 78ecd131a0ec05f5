#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lumaroll {

// A profile (INI) file read and written in UTF-8 with the classic profile
// rules: section and key names match without regard to letter case, blanks
// around a value are dropped, a value in matching quotes loses them, values
// are read up to 2047 characters; writing replaces a key in place or appends
// it (and its section), creating the file when needed. A write replaces the
// file whole, never key by key.
//
// The file is read once, when the object is made, and kept in memory:
// lookups do not read it again, and each write rewrites it from memory. At
// most kMaxFileSize bytes are read, and a line keeps at most kMaxLine
// characters; a file that had to be cut this way is never written back, so
// nothing of it is lost. Only a regular file is read (a pipe or a device of
// that name never holds the program); anything else reads as empty and is
// never replaced.
class IniFile {
public:
    explicit IniFile(std::string path);
    // A file's text, for tests and fuzzing; it has no file to write to.
    static IniFile FromText(const std::string& text);

    bool KeyExists(const std::string& section, const std::string& key) const;
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& fallback) const;
    // A decimal number, or hexadecimal after "0x" or "0X"; anything else gives fallback.
    int ReadInteger(const std::string& section, const std::string& key, int fallback) const;
    // Read as an integer: 0 is false, any other number true, anything else fallback.
    bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;
    // The key/value lines of a section in file order (values as read).
    std::vector<std::pair<std::string, std::string>> ReadSection(const std::string& section) const;

    // Sets a key and writes the file; false when the file cannot be written
    // (or was too large to keep whole). The file is replaced whole (see
    // AtomicFile): a failed write leaves the old file as it was.
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    // Sets a key in memory only; Save writes every such change at once.
    void SetString(const std::string& section, const std::string& key, const std::string& value);
    bool Save();

    static constexpr std::size_t kMaxValue = 2047;
    static constexpr std::size_t kMaxFileSize = 4 << 20;
    static constexpr std::size_t kMaxLine = 64 << 10;

private:
    IniFile() = default;
    void parse(const std::string& text);
    void index();

    std::string path_;
    std::vector<std::string> lines_;
    std::vector<std::string> unsaved_; // lines_ with the changes not yet saved
    bool cut_ = false;                 // part of the file was not read
    // Lower-case section name -> its entries (key as written, cleaned value)
    // in file order, over every section of that name.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> sections_;
};

// Parses an integer value as the profile rules read it.
bool ParseProfileInteger(const std::string& text, int& value);

} // namespace lumaroll
