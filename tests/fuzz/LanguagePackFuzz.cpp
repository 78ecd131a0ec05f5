// libFuzzer target: a language index and a language pack, as anyone may
// write them: the index parser and the pack's sections never crash, read
// out of bounds or hang.
#include "app/settings/IniFile.h"
#include "app/settings/LanguageIndex.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::string& name : lumaroll::ParseLanguageIndex(text)) {
        if (name.empty() || name.size() > lumaroll::kMaxName) {
            __builtin_trap();
        }
    }
    const lumaroll::IniFile pack = lumaroll::IniFile::FromText(text);
    for (const char* section : {"Messages", "FrmLumaroll", "FrmPreveiw", "FrmWaterMark"}) {
        for (const auto& [key, value] : pack.ReadSection(section)) {
            if (value.size() > lumaroll::IniFile::kMaxValue) {
                __builtin_trap();
            }
            int number = 0;
            lumaroll::ParseProfileInteger(value, number);
        }
    }
    return 0;
}
