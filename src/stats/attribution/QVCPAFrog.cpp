/*
 * Expands a 32-byte key into eight round records and runs each 16-byte block through them in
 * place, each block independently of the others. A record holds XOR bytes, a byte substitution
 * with its inverse, and for every position a second position to spread into. Enciphering walks
 * records and positions upwards, deciphering downwards. The diffusion table must never map a
 * position to itself, or a byte would be XORed with itself and lost; makeSingleCycle sees to that.
 */
#include "src/stats/attribution/QVCPAFrog.h"

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr int kRounds = 8;
constexpr int kBlock = 16;
constexpr int kRecordSize = 288; // 16 XOR bytes, 256 substitution seeds, 16 diffusion seeds
constexpr int kKeyBytes = 32;

// The 251-byte random seed table of the FROG submission.
constexpr std::array<std::uint8_t, 251> kRandomSeed{
    113, 21,  232, 18,  113, 92,  63,  157, 124, 193, 166, 197, 126, 56,  229, 229, 156, 162,
    54,  17,  230, 89,  189, 87,  169, 0,   81,  204, 8,   70,  203, 225, 160, 59,  167, 189,
    100, 157, 84,  11,  7,   130, 29,  51,  32,  45,  135, 237, 139, 33,  17,  221, 24,  50,
    89,  74,  21,  205, 191, 242, 84,  53,  3,   230, 231, 118, 15,  15,  107, 4,   21,  34,
    3,   156, 57,  66,  93,  255, 191, 3,   85,  135, 205, 200, 185, 204, 52,  37,  35,  24,
    68,  185, 201, 10,  224, 234, 7,   120, 201, 115, 216, 103, 57,  255, 93,  110, 42,  249,
    68,  14,  29,  55,  128, 84,  37,  152, 221, 137, 39,  11,  252, 50,  144, 35,  178, 190,
    43,  162, 103, 249, 109, 8,   235, 33,  158, 111, 252, 205, 169, 54,  10,  20,  221, 201,
    178, 224, 89,  184, 182, 65,  201, 10,  60,  6,   191, 174, 79,  98,  26,  160, 252, 51,
    63,  79,  6,   102, 123, 173, 49,  3,   110, 233, 90,  158, 228, 210, 209, 237, 30,  95,
    28,  179, 204, 220, 72,  163, 77,  166, 192, 98,  165, 25,  145, 162, 91,  212, 41,  230,
    110, 6,   107, 187, 127, 38,  82,  98,  30,  67,  225, 80,  208, 134, 60,  250, 153, 87,
    148, 60,  66,  165, 72,  29,  165, 82,  211, 207, 0,   177, 206, 13,  6,   14,  92,  248,
    60,  201, 132, 95,  35,  215, 118, 177, 121, 180, 27,  83,  131, 26,  39,  46,  12};

// The inverse is filled for both directions, though only deciphering reads it.
struct RoundRecord {
    std::array<std::uint8_t, kBlock> xorKey{};
    std::array<std::uint8_t, 256> substitution{};
    std::array<std::uint8_t, 256> inverse{};
    std::array<std::uint8_t, kBlock> diffusion{};
};

// A permutation of 0..N−1 from N seed bytes; the last seed byte is not used.
template <int N>
std::array<std::uint8_t, N> permutationFromSeeds(const std::uint8_t* seeds) {
    std::vector<std::uint8_t> remaining(N);
    for (int i = 0; i < N; ++i) {
        remaining[i] = static_cast<std::uint8_t>(i);
    }
    std::array<std::uint8_t, N> permutation{};
    std::size_t index = 0;
    for (int i = 0; i < N - 1; ++i) {
        // The index carries over from draw to draw and wraps at the shrinking list. With N = 16
        // and seeds 5 and 12, the first draw takes value 5, and the second takes index 17 mod 15 =
        // 2, which is value 2.
        index = (index + seeds[i]) % remaining.size();
        permutation[i] = remaining[index];
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(index));
    }
    permutation[N - 1] = remaining.front();
    return permutation;
}

// Makes the diffusion permutation one cycle through all positions, then moves every target
// that is the next position one further on.
void makeSingleCycle(std::array<std::uint8_t, kBlock>& d) {
    std::array<bool, kBlock> visited{};
    int p = 0;
    for (int step = 0; step < kBlock - 1; ++step) {
        // A target of 0 closes the cycle that began at position 0, too early while positions are
        // still unvisited.
        if (d[p] == 0) {
            int b = (p + 1) % kBlock;
            // The position p is not marked visited yet, so it is excluded by name. At most 14
            // others are marked here, so a free one is always found.
            while (visited[b] || b == p) {
                b = (b + 1) % kBlock;
            }
            // Whatever pointed to b now points to 0 and p points to b, which joins the cycle of b
            // to the walked one.
            for (int l = 0; l < kBlock; ++l) {
                if (l != p && d[l] == b) {
                    d[l] = 0;
                    break;
                }
            }
            d[p] = static_cast<std::uint8_t>(b);
        }
        visited[p] = true;
        p = d[p];
    }
    for (int k = 0; k < kBlock; ++k) {
        // A target of k + 1 would repeat the XOR into the neighbour that encipherBlock makes
        // anyway, and the two would cancel. Position 14 with target 15 gets 0 instead. Two
        // positions may then share a target, which does no harm, as deciphering needs no inverse
        // of this table.
        if (d[k] == (k + 1) % kBlock) {
            d[k] = static_cast<std::uint8_t>((k + 2) % kBlock);
        }
    }
}

std::unique_ptr<std::array<RoundRecord, kRounds>> schedule(const std::uint8_t* key) {
    std::array<std::uint8_t, kRounds * kRecordSize> simple{};
    for (std::size_t i = 0; i < simple.size(); ++i) {
        // The seed table repeats after 251 bytes and the key after 32, so a pairing of the two
        // would recur only after 8032 bytes, beyond the 2304 filled here.
        simple[i] = kRandomSeed[i % kRandomSeed.size()] ^ key[i % kKeyBytes];
    }
    auto records = std::make_unique<std::array<RoundRecord, kRounds>>();
    for (int r = 0; r < kRounds; ++r) {
        const std::uint8_t* const slice = simple.data() + r * kRecordSize;
        RoundRecord& record = (*records)[r];
        std::copy(slice, slice + kBlock, record.xorKey.begin());
        record.substitution = permutationFromSeeds<256>(slice + kBlock);
        for (int v = 0; v < 256; ++v) {
            record.inverse[record.substitution[v]] = static_cast<std::uint8_t>(v);
        }
        record.diffusion = permutationFromSeeds<kBlock>(slice + kBlock + 256);
        makeSingleCycle(record.diffusion);
    }
    return records;
}

void encipherBlock(const std::array<RoundRecord, kRounds>& records, std::uint8_t* x) {
    for (const RoundRecord& record : records) {
        for (int k = 0; k < kBlock; ++k) {
            x[k] = record.substitution[x[k] ^ record.xorKey[k]];
            // The next byte changes before its own substitution, so a difference travels along the
            // block; at position 15 it wraps to byte 0, already substituted in this round.
            x[(k + 1) % kBlock] ^= x[k];
            x[record.diffusion[k]] ^= x[k];
        }
    }
}

void decipherBlock(const std::array<RoundRecord, kRounds>& records, std::uint8_t* x) {
    for (int r = kRounds - 1; r >= 0; --r) {
        const RoundRecord& record = records[r];
        for (int k = kBlock - 1; k >= 0; --k) {
            // Both XORs need x[k] as it was after the substitution, so the inverse lookup comes
            // last.
            x[record.diffusion[k]] ^= x[k];
            x[(k + 1) % kBlock] ^= x[k];
            x[k] = record.inverse[x[k]] ^ record.xorKey[k];
        }
    }
}

} // namespace

void QVCPAFrog::cryptBlocks(const std::uint8_t* key, int encrypt, std::uint8_t* buffer,
                            std::uint32_t length) {
    // Skips the key schedule when there is no whole block to cipher.
    if (length < kBlock) {
        return;
    }
    const auto records = schedule(key);
    for (std::uint32_t offset = 0; offset + kBlock <= length; offset += kBlock) {
        if (encrypt) {
            encipherBlock(*records, buffer + offset);
        } else {
            decipherBlock(*records, buffer + offset);
        }
    }
}
