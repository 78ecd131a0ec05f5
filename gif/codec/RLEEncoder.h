#pragma once

#include "gif/codec/GIFEncoder.h"

namespace lumaroll {

// Run-length coder with LZW-compatible codes: it keeps no string table, only
// counts codes to know which run codes the decoder's own table holds, and
// sends each run as plain pixel codes or as those run codes.
class TRLEEncoder final : public TGIFEncoder {
protected:
    void EmitClear() override;
    void EncodeBody() override;

private:
    void emitPlain(int code);
    void openClearLimit() { clearAt_ = codeBudget_; }
    void restoreClearLimit();
    void flushRun(int count);
    void flushAfterClear(int count);
    void flushByRepeatOrClear(int count);
    void flushByTable(int count);

    int codeBudget_ = 0;
    int bumpAtStart_ = 0;
    int clearAtStart_ = 0;
    int runPixel_ = -1;
    int runTableLength_ = 0;
    int runTablePixel_ = -1;
    int codesOut_ = 0;
    int clearAt_ = 0;
    int bumpAt_ = 0;
};

// The decoder-table cost of sending count equal pixels with run codes of up
// to n pixels: how many codes that takes.
int TriangleCost(int count, int n);
// Integer square root (floor) by Newton's iteration.
int IntSqrt(int x);

} // namespace lumaroll
