// Codes typical 640x360 frames with our LZW coder and with giflib's encoder in
// the same run, and prints throughput (MB/s of pixel indices), output sizes and
// the ratios of ours to giflib's.
#include "BenchFrames.h"
#include "gif/codec/LZWEncoder.h"
#include "gif/codec/MemoryStream.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <gif_lib.h>

namespace {

using lumaroll::bench::IndexedFrame;
using Clock = std::chrono::steady_clock;

// Runs our encoder on one frame into a fresh memory stream and returns how many bytes it wrote.
// The code size and the value 1 << codeSize go in as given, so an 8-bit frame passes 8 and 256.
std::size_t encodeOurs(const IndexedFrame& f) {
    lumaroll::MemoryStream out;
    lumaroll::TLZWEncoder().EncodeFrame(out, f.codeSize, 1 << f.codeSize, f.pixels.data(), false,
                                        f.height, f.width);
    return out.bytes().size();
}

// Output callback for giflib. EGifOpen below stores the address of the caller's vector as
// UserData, so each chunk giflib writes is appended there, and returning count reports the whole
// chunk as taken.
int appendOutput(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

// Size of giflib's image data alone: the file less header, tables, descriptor and trailer.
std::size_t encodeGiflib(const IndexedFrame& f) {
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendOutput, &error);
    ColorMapObject* map = GifMakeMapObject(1 << f.codeSize, nullptr);
    EGifPutScreenDesc(gif, f.width, f.height, f.codeSize, 0, map);
    EGifPutImageDesc(gif, 0, 0, f.width, f.height, false, nullptr);
    EGifPutLine(gif, const_cast<GifPixelType*>(f.pixels.data()), static_cast<int>(f.pixels.size()));
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    // The GIF parts around the image data are a 6-byte header, a 7-byte screen descriptor, 3 bytes
    // per global colour entry, a 10-byte image descriptor and a 1-byte trailer. For codeSize 8
    // that is 6 + 7 + 768 + 10 + 1 = 792 bytes, and what remains is giflib's image data.
    const std::size_t overhead = 6 + 7 + 3 * (std::size_t{1} << f.codeSize) + 10 + 1;
    return out.size() - overhead;
}

// Best time per call over several rounds of at least 0.2 s each.
double secondsPerCall(const std::function<void()>& call) {
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        int calls = 0;
        const auto start = Clock::now();
        double elapsed = 0;
        // The do-while makes at least one call per round, so a call slower than 0.2 s is still
        // timed. For example, 40 calls in 0.21 s give 5.25 ms per call, and the smallest such mean
        // over the five rounds is kept.
        do {
            call();
            ++calls;
            elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        } while (elapsed < 0.2);
        best = std::min(best, elapsed / calls);
    }
    return best;
}

} // namespace

int main() {
    const int w = 640;
    const int h = 360;
    const IndexedFrame frames[] = {
        lumaroll::bench::photographicFrame(w, h), lumaroll::bench::photographic64Frame(w, h),
        lumaroll::bench::ditheredFrame(w, h), lumaroll::bench::flatFrame(w, h)};
    std::printf("%-22s %12s %12s %8s %12s %12s %8s\n", "frame (640x360)", "ours MB/s",
                "giflib MB/s", "speed", "ours bytes", "giflib bytes", "size");
    for (const IndexedFrame& f : frames) {
        // Megabytes of pixel indices: 640 x 360 = 230400 indices give 0.2304, so a call of 2 ms
        // prints 115.2 MB/s.
        const double mb = static_cast<double>(f.pixels.size()) / 1e6;
        const double ours = secondsPerCall([&] { encodeOurs(f); });
        const double peer = secondsPerCall([&] { encodeGiflib(f); });
        // Sizes come from one more call each, outside the timing, since secondsPerCall discards
        // results. A speed above 1 means ours took less time than giflib.
        const std::size_t ourBytes = encodeOurs(f);
        const std::size_t peerBytes = encodeGiflib(f);
        std::printf("%-22s %12.1f %12.1f %7.2fx %12zu %12zu %7.3fx\n", f.name, mb / ours, mb / peer,
                    peer / ours, ourBytes, peerBytes,
                    static_cast<double>(ourBytes) / static_cast<double>(peerBytes));
    }
    std::printf("speed: giflib time / our time (goal >= 1.5); size: our bytes / giflib bytes "
                "(goal <= 1.01)\n");
    return 0;
}
