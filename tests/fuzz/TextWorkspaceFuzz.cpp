// libFuzzer target: the text watermark's workspace file (Temp/w.tmp) takes
// any bytes without crashing or reading out of bounds, and whatever it
// answers stays within the workspace's limits and writes back to a file
// that reads the same.
#include "app/dialogs/TextWorkspace.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using lumaroll::TTextWorkspace;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto workspace = TTextWorkspace::Parse(bytes);
    if (!workspace) {
        return 0;
    }
    check(TTextWorkspace::UsableSize(workspace->size.width(), workspace->size.height()));
    check(static_cast<int>(workspace->texts.size()) <= TTextWorkspace::kTextsMax);
    for (const auto& text : workspace->texts) {
        check(text.text.size() <= TTextWorkspace::kTextMax);
        check(text.style.size >= 1 && text.style.size <= TTextWorkspace::kSizeMax);
        check(text.box.width() >= TTextWorkspace::kBoxMin &&
              text.box.width() <= TTextWorkspace::kBoxMax);
        check(text.box.height() >= TTextWorkspace::kBoxMin &&
              text.box.height() <= TTextWorkspace::kBoxMax);
    }
    const auto again = TTextWorkspace::Parse(workspace->ToJson());
    check(again && again->texts.size() == workspace->texts.size() &&
          again->size == workspace->size && again->transparency == workspace->transparency);
    return 0;
}
