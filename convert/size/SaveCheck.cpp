/*
 * Works out the figures a save checks before it starts (the expected frame count, the peak memory
 * of the conversion and the machine's physical memory) and turns them into one warning text.
 * SizeWarning adds one line for each limit that is passed, and adds the closing question only when
 * at least one line was added.
 */
#include "convert/size/SaveCheck.h"

#include "convert/run/WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace lumaroll {

std::int64_t EstimateGifFrames(std::int64_t clipStart, std::int64_t clipEnd, double frameDurationMs,
                               int samplingStep) {
    // Integer division drops the part second, so a 10.9 s clip counts as 10 s. With 40 ms frames
    // and step 2, 10 / 40 / 2 * 1000 gives 125, which is returned as 126.
    const std::int64_t seconds = (clipEnd - clipStart) / 1000000;
    const double frames = static_cast<double>(seconds) / frameDurationMs / samplingStep * 1000.0;
    // A stream without a usable rate must not turn into an out-of-range count.
    if (!std::isfinite(frames) || frames < 0) {
        return 1;
    }
    // The cap at 1e15 keeps the cast to int64 in range.
    return static_cast<std::int64_t>(std::nearbyint(std::min(frames, 1e15))) + 1;
}

std::int64_t EstimateConversionMemory(const TGifJob& job) {
    constexpr std::int64_t kBase = 45 << 20;
    const std::int64_t video = std::int64_t{job.videoWidth} * job.videoHeight;
    const std::int64_t gif = std::int64_t{job.size.width} * job.size.height;
    const std::int64_t workers = job.threads > 0 ? job.threads : WorkerPool::MachineThreads();
    // With 1920x1080 video, a 480x270 GIF and 4 workers: 45 MiB + 2073600 * 37 + 129600 * 66
    // bytes, about 132 MB. A thread count of 0 or less means the machine's threads.
    return kBase + video * 37 + gif * (14 + 13 * workers);
}

std::int64_t MachineMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 on failure, so either failed read gives 0, and SizeWarning then skips the
    // memory line.
    return pages > 0 && pageSize > 0 ? static_cast<std::int64_t>(pages) * pageSize : 0;
}

namespace {

// Every "1%" of a message replaced by a number.
std::string fill(std::string line, std::int64_t number) {
    const std::string text = std::to_string(number);
    for (std::size_t at = line.find("1%"); at != std::string::npos;
         at = line.find("1%", at + text.size())) {
        line.replace(at, 2, text);
    }
    return line;
}

} // namespace

std::string SizeWarning(std::int64_t estimate, int width, int height, int maxFrames, int maxWH,
                        const TSaveMessages& messages, const TMemoryCheck& memory) {
    std::string text;
    if (estimate > maxFrames) {
        text += fill(messages.InfoFrame, estimate) + "\r\n";
    }
    if (width > maxWH || height > maxWH) {
        text += messages.InfoWH + "\r\n";
    }
    if (memory.machine > 0 && memory.needed > memory.machine / 2) {
        // Bytes are rounded up to whole MiB: one byte over 100 MiB shows as 101.
        text += fill(messages.InfoMemory, (memory.needed + (1 << 20) - 1) >> 20) + "\r\n";
    }
    if (!text.empty()) {
        text += messages.Continue;
    }
    return text;
}

} // namespace lumaroll
