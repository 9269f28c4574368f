#pragma once
// The key = value settings store shared by the game and the configurator.
// Whoever opens a file owns it: it is read once, when it is made, and the
// program's own changes stay in that object's memory.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace kelvane {

class SettingsFile {
public:
    // Reads a whole file into `text`; false when it cannot be opened.
    // The game installs one over the engine's file system, the configurator
    // one over the disk. Without a reader every file reads as empty.
    using Reader = std::function<bool(const std::string& name, std::string& text)>;

    static Reader diskReader();

    // An empty table.
    SettingsFile() = default;
    // The file `name` as `reader` gives it (at most kMaxFileBytes of it); a
    // file it cannot open, or no reader, leaves the table empty.
    SettingsFile(const std::string& name, const Reader& reader);

    std::string getString(const std::string& key, const std::string& fallback) const;
    std::uint32_t getUnsigned(const std::string& key, std::uint32_t fallback) const;
    bool getBool(const std::string& key, bool fallback) const;
    int getChoice(const std::string& key, const char* const* words, int count, int fallback) const;

    void set(const std::string& key, const std::string& value);
    void clear();
    bool has(const std::string& key) const { return values_.count(key) != 0; }

    // Parses settings text into this table (later lines win); a leading
    // UTF-8 byte-order mark is skipped.
    void parse(const std::string& text);

    // Upper bound on what is read of one file; settings files are tiny, so
    // anything past this is not a settings file and is not read further.
    static constexpr std::size_t kMaxFileBytes = 1u << 20;

private:
    std::map<std::string, std::string> values_;
};

// Trims spaces, tabs, CR and LF at both ends.
std::string trimSettingText(const std::string& text);

} // namespace kelvane
