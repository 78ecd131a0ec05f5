#pragma once

#include "gif/codec/GIFEncoder.h"
#include "gif/codec/HashTable.h"
#include "gif/codec/StringIndex.h"

#include <memory>

namespace lumaroll {

// The LZW coder: a hashed string table, codes up to 4094, a clear code
// instead of code 4095, the code width growing after the code whose emission
// finds the next free code above the width limit.
class TLZWEncoder final : public TGIFEncoder {
protected:
    void EmitCode(int code) override;
    void EmitClear() override;
    void EncodeBody() override;

private:
    int nextFreeCode_ = 0;
    std::unique_ptr<THashTable> table_;
    std::unique_ptr<StringIndex> index_;
};

} // namespace lumaroll
