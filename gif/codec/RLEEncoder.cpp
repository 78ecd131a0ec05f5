/*
 * Sends pixels as runs of equal values in codes an LZW decoder reads. It keeps no table but counts
 * emitted codes to follow the code width and which run codes of the current pixel the decoder
 * holds. For each run, flushRun picks plain pixel codes, those run codes, or a clear followed by
 * runs of growing length.
 */
#include "gif/codec/RLEEncoder.h"

namespace lumaroll {

int IntSqrt(int x) {
    if (x < 2) {
        return x;
    }
    int r = 1;
    for (int b = x; b > 0; b /= 4) {
        r *= 2;
    }
    for (;;) {
        const int m = (x / r + r) / 2;
        if (m == r || m == r + 1) {
            return r;
        }
        r = m;
    }
}

// A full block of 1 + ... + n pixels costs n codes, and the rest costs the smallest m with m(m +
// 1) / 2 >= count: count 10 with n 3 gives 3 + 3.
int TriangleCost(int count, int n) {
    const int per = n * (n + 1) / 2;
    int cost = 0;
    while (count >= per) {
        cost += n;
        count -= per;
    }
    if (count > 0) {
        int m = IntSqrt(count);
        while (m * (m + 1) >= 2 * count) {
            --m;
        }
        while (m * (m + 1) < 2 * count) {
            ++m;
        }
        cost += m;
    }
    return cost;
}

void TRLEEncoder::emitPlain(int code) {
    clearPending_ = false;
    packCode(code);
    ++codesOut_;
    if (codesOut_ >= bumpAt_) {
        ++codeWidth_;
        bumpAt_ += 1 << (codeWidth_ - 1);
    }
    if (codesOut_ >= clearAt_) {
        EmitClear();
    }
}

void TRLEEncoder::EmitClear() {
    bumpAt_ = bumpAtStart_;
    clearAt_ = clearAtStart_;
    codesOut_ = 0;
    runTableLength_ = 0;
    TGIFEncoder::EmitClear();
    codeWidth_ = startWidth_;
}

void TRLEEncoder::restoreClearLimit() {
    clearAt_ = clearAtStart_;
    if (codesOut_ >= clearAt_) {
        EmitClear();
    }
}

void TRLEEncoder::flushAfterClear(int count) {
    openClearLimit();
    runTablePixel_ = runPixel_;
    // After a clear each code teaches the decoder a run one longer, so lengths 1, 2, 3 go out as
    // the pixel, firstFreeCode_, firstFreeCode_ + 1; 7 pixels end with one more plain pixel.
    int k = 1;
    while (count > 0) {
        if (k == 1) {
            runTableLength_ = 1;
            emitPlain(runPixel_);
            count -= 1;
        } else if (count >= k) {
            runTableLength_ = k;
            emitPlain(firstFreeCode_ + k - 2);
            count -= k;
        } else if (count == 1) {
            ++runTableLength_;
            emitPlain(runPixel_);
            break;
        } else {
            ++runTableLength_;
            emitPlain(firstFreeCode_ + count - 2);
            break;
        }
        k = codesOut_ == 0 ? 1 : k + 1;
    }
    restoreClearLimit();
}

void TRLEEncoder::flushByRepeatOrClear(int count) {
    // The +1 is the clear code: 3 pixels stay three plain codes, while 10 pixels take a clear and
    // runs 1 to 4.
    if (count > TriangleCost(count, codeBudget_) + 1) {
        EmitClear();
        flushAfterClear(count);
        return;
    }
    for (int i = 0; i < count; ++i) {
        emitPlain(runPixel_);
    }
}

void TRLEEncoder::flushByTable(int count) {
    const int t = runTableLength_;
    int reps = count / t;
    int left = count % t;
    int leftCost = left > 0 ? 1 : 0;
    if (codesOut_ + reps + leftCost > codeBudget_) {
        reps = codeBudget_ - codesOut_;
        left = count - t * reps;
        leftCost = 1 + TriangleCost(left, codeBudget_);
    }
    // For t 5 and 12 pixels the table costs 3 codes (two of 5, one of 2) against 1 + 5 after a
    // clear, so the table wins.
    if (1 + TriangleCost(count, codeBudget_) < reps + leftCost) {
        EmitClear();
        flushAfterClear(count);
        return;
    }
    openClearLimit();
    for (int i = 0; i < reps; ++i) {
        emitPlain(firstFreeCode_ + t - 2);
    }
    if (left > 0) {
        if (clearPending_) {
            flushAfterClear(left);
        } else if (left == 1) {
            emitPlain(runPixel_);
        } else {
            emitPlain(firstFreeCode_ + left - 2);
        }
    }
    restoreClearLimit();
}

void TRLEEncoder::flushRun(int count) {
    if (count == 1) {
        emitPlain(runPixel_);
    } else if (clearPending_) {
        flushAfterClear(count);
    } else if (runTableLength_ >= 2 && runTablePixel_ == runPixel_) {
        flushByTable(count);
    } else {
        flushByRepeatOrClear(count);
    }
}

void TRLEEncoder::EncodeBody() {
    bumpAtStart_ = clearCode_ - 1;
    clearAtStart_ = codeSize_ <= 3 ? 9 : clearCode_ - 2;
    codeBudget_ = 4095 - firstFreeCode_;
    EmitClear();

    // -1 matches no pixel, so the first pixel starts a run; the last run is flushed after the
    // loop.
    runPixel_ = -1;
    int run = 0;
    bool more = true;
    while (more) {
        const int pixel = readPixel();
        if (run > 0 && pixel != runPixel_) {
            flushRun(run);
            run = 0;
        }
        if (pixel == runPixel_) {
            ++run;
        } else {
            runPixel_ = pixel;
            run = 1;
        }
        more = NextPixel();
    }
    flushRun(run);
}

} // namespace lumaroll
