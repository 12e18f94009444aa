#include "platform/views/PixelMix.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace pixelmixtest {

namespace {

using platform::PixelMix;

quint32 channel(quint32 c, int shift) {
    return (c >> shift) & 0xff;
}

// The mix worked out channel by channel: the two rows across, then the two mixes, each
// rounded down.
quint32 expectedFour(const std::array<quint32, 4>& p, quint32 wx, quint32 wy) {
    quint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const quint32 top = (channel(p[0], shift) * (256 - wx) + channel(p[1], shift) * wx) >> 8;
        const quint32 bottom = (channel(p[2], shift) * (256 - wx) + channel(p[3], shift) * wx) >> 8;
        out |= ((top * (256 - wy) + bottom * wy) >> 8) << shift;
    }
    return out;
}

TEST(PixelMixTest, FourPixelsMixChannelByChannelAtEveryShare) {
    // Extremes of every channel (opaque white beside transparent black, mixed colours) and
    // every share from none to whole: a channel times a share fills 16 bits.
    const std::array<std::array<quint32, 4>, 4> quads = {{
        {0xffffffff, 0x00000000, 0xffffffff, 0x00000000},
        {0xff0000ff, 0xff00ff00, 0xffff0000, 0x80808080},
        {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff},
        {0x01020304, 0xfefdfcfb, 0x7f7f7f7f, 0x80000080},
    }};
    for (const auto& quad : quads) {
        for (quint32 wx = 0; wx <= 256; wx += 1) {
            for (const quint32 wy : {0u, 1u, 127u, 128u, 255u, 256u}) {
                ASSERT_EQ(PixelMix::mixFour(quad[0], quad[1], quad[2], quad[3], wx, wy),
                          expectedFour(quad, wx, wy))
                    << std::hex << quad[0] << " " << quad[1] << std::dec << " wx " << wx << " wy "
                    << wy;
            }
        }
    }
}

TEST(PixelMixTest, FourPixelsFromRowsEqualTheSameFourGivenOneByOne) {
    const std::array<quint32, 3> upper = {0xff102030, 0xffe0d0c0, 0x40404040};
    const std::array<quint32, 3> lower = {0x80800000, 0xff00ff00, 0xffffffff};
    for (int x = 0; x < 2; ++x) {
        for (const quint32 w : {0u, 3u, 200u, 255u}) {
            EXPECT_EQ(PixelMix::mixFourAt(upper.data(), lower.data(), x, w, 255 - w),
                      PixelMix::mixFour(upper[size_t(x)], upper[size_t(x) + 1], lower[size_t(x)],
                                        lower[size_t(x) + 1], w, 255 - w));
        }
    }
}

TEST(PixelMixTest, TwoPixelsMixAndShade) {
    EXPECT_EQ(PixelMix::mix(0xff000000, 0xffffffff, 0), 0xff000000u);
    EXPECT_EQ(PixelMix::mix(0xff000000, 0xffffffff, 256), 0xffffffffu);
    EXPECT_EQ(PixelMix::mix(0xff000000, 0xffffffff, 128), 0xff7f7f7fu);
    EXPECT_EQ(PixelMix::scaled(0xffffffff, 128), 0x7f7f7f7fu);
    // Shading dims the colour and keeps the alpha: shaded paper is no less opaque.
    EXPECT_EQ(PixelMix::shaded(0xffffffff, 128), 0xff7f7f7fu);
    EXPECT_EQ(PixelMix::shaded(0x80804020, 64), 0x80201008u);
    EXPECT_EQ(PixelMix::shaded(0xff123456, 256), 0xff123456u);
    // Half black over opaque white: opaque mid grey; over nothing: half-transparent black.
    EXPECT_EQ(PixelMix::darkened(0xffffffff, 128), 0xff7f7f7fu);
    EXPECT_EQ(PixelMix::darkened(0x00000000, 128), 0x80000000u);
    EXPECT_EQ(PixelMix::darkened(0xff000000, 1), 0xff000000u);
}

} // namespace

} // namespace pixelmixtest
