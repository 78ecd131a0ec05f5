// libFuzzer target: the settings file reader takes any bytes (a settings
// file anyone may have edited) without crashing, reading out of bounds or
// hanging, and answers every lookup.
#include "app/settings/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const lumaroll::IniFile ini = lumaroll::IniFile::FromText(text);
    for (const char* section : {"GIF", "LANGUAGE", "gif", ""}) {
        for (const auto& [key, value] : ini.ReadSection(section)) {
            int number = 0;
            lumaroll::ParseProfileInteger(value, number);
            ini.ReadString(section, key, "");
        }
        ini.ReadInteger(section, "Scale", 20);
        ini.ReadBool(section, "Loop", true);
        ini.KeyExists(section, "WM");
    }
    return 0;
}
