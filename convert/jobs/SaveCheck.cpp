/*
 * Judges a job before it is saved. The memory estimate and the machine's memory feed
 * `CheckBeforeSave`, whose findings `SaveFindingLines` words line by line. `SizeWarning` joins
 * those lines into one question.
 */
#include "convert/jobs/SaveCheck.h"

#include "convert/threads/WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace lumaroll {

std::int64_t EstimateConversionMemory(const TGifJob& job) {
    // Worked example: a 1920×1080 video with a 384×216 GIF on 4 workers gives 47185920 +
    // 2073600·37 + 82944·66 = 129383424 bytes.
    constexpr std::int64_t kBase = 45 << 20;
    const std::int64_t video = std::int64_t{job.videoWidth} * job.videoHeight;
    const std::int64_t gif = std::int64_t{job.size.width} * job.size.height;
    // A thread count of zero or less means the machine's thread count.
    const std::int64_t workers = job.threads > 0 ? job.threads : WorkerPool::MachineThreads();
    return kBase + video * 37 + gif * (14 + 13 * workers);
}

std::int64_t MachineMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // A failed or non-positive answer gives 0, which `CheckBeforeSave` reads as unknown.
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

TSaveFindings CheckBeforeSave(const TGifJob& job, const TSaveLimits& limits,
                              std::int64_t machineMemory) {
    TSaveFindings found;
    found.frames = job.NominalPlan().FrameCount();
    found.manyFrames = found.frames > limits.maxFrames;
    found.largeSides = job.size.width > limits.maxSide || job.size.height > limits.maxSide;
    found.memoryBytes = EstimateConversionMemory(job);
    // An unknown machine memory (0) leaves both memory findings false.
    found.muchMemory = machineMemory > 0 && found.memoryBytes > machineMemory / 2;
    found.tooMuchMemory = machineMemory > 0 && found.memoryBytes > machineMemory;
    if (job.HasWatermark()) {
        const RgbaImage& mark = *job.watermark;
        // Outside when the mark starts at or past the right or bottom edge, or ends at or before
        // 0. For example, x = −50 with width 40 ends at −10.
        found.watermarkOutside = job.FWMPosX >= job.size.width || job.FWMPosY >= job.size.height ||
                                 job.FWMPosX + mark.width <= 0 || job.FWMPosY + mark.height <= 0;
    }
    return found;
}

std::vector<std::string> SaveFindingLines(const TSaveFindings& findings,
                                          const TSaveMessages& messages) {
    std::vector<std::string> lines;
    if (findings.manyFrames) {
        lines.push_back(fill(messages.InfoFrame, findings.frames));
    }
    if (findings.largeSides) {
        lines.push_back(messages.InfoWH);
    }
    if (findings.muchMemory) {
        // Bytes are rounded up to whole MiB; 129383424 becomes 124.
        lines.push_back(fill(messages.InfoMemory, (findings.memoryBytes + (1 << 20) - 1) >> 20));
    }
    if (findings.watermarkOutside) {
        lines.push_back(messages.InfoWatermarkOutside);
    }
    return lines;
}

std::string SizeWarning(const TSaveFindings& findings, const TSaveMessages& messages) {
    std::string text;
    for (const std::string& line : SaveFindingLines(findings, messages)) {
        // Each line ends in "\r\n", and `Continue` follows without one.
        text += line + "\r\n";
    }
    if (!text.empty()) {
        text += messages.Continue;
    }
    return text;
}

} // namespace lumaroll
