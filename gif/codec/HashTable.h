#pragma once

#include <array>
#include <cstdint>

namespace lumaroll {

// Open-addressing string table of the LZW coder: (prefix code, pixel) keys
// mapped to 12-bit codes, 8009 slots probed by doubling modulo the size.
class THashTable {
public:
    static constexpr int kSize = 8009;
    // Doubling modulo 8009 has order 4004, so a probe sequence visits at most
    // 4004 distinct slots (4005 when it starts at slot 0, which steps to 8008).
    // Probing stops after that many; the coder then starts a new table.
    static constexpr int kMaxProbes = 4005;
    // Distinct slots on one probe cycle (the order of 2 modulo 8009).
    static constexpr int kCycleLength = 4004;

    THashTable() { EmptyTable(); }

    void EmptyTable() { slots_.fill(kFree); }

    // The code stored for key, or -1.
    int LookupString(std::uint32_t key) const {
        const std::uint32_t tagged = key << 12;
        std::uint32_t h = hash(key);
        for (int probes = 0; probes < kMaxProbes; ++probes) {
            const std::uint32_t slot = slots_[h];
            if ((slot & kFreeMask) == kFreeMask) {
                return -1;
            }
            if ((slot & kFreeMask) == tagged) {
                return static_cast<int>(slot & 0xFFF);
            }
            h = nextProbe(h);
        }
        return -1;
    }

    // Stores key -> code; false when every slot of the key's probe sequence is taken.
    bool StoreString(std::uint32_t key, int code) {
        std::uint32_t h = hash(key);
        for (int probes = 0; probes < kMaxProbes; ++probes) {
            if ((slots_[h] & kFreeMask) == kFreeMask) {
                slots_[h] = (key << 12) | (static_cast<std::uint32_t>(code) & 0xFFF);
                return true;
            }
            h = nextProbe(h);
        }
        return false;
    }

private:
    static constexpr std::uint32_t kFree = 0xFFFFFFFFu;
    static constexpr std::uint32_t kFreeMask = 0xFFFFF000u;

    static std::uint32_t hash(std::uint32_t key) { return (key ^ (key >> 4)) % kSize; }
    static std::uint32_t nextProbe(std::uint32_t h) {
        if (h == 0) {
            return kSize - 1;
        }
        h <<= 1;
        return h >= static_cast<std::uint32_t>(kSize) ? h - kSize : h;
    }

    std::array<std::uint32_t, kSize> slots_;
};

} // namespace lumaroll
