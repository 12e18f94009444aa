#pragma once
// Arithmetic on premultiplied ARGB pixels (QImage::Format_ARGB32_Premultiplied) for code that
// fills pictures pixel by pixel: mixes of two and of four pixels and shading. Shares are in
// 256ths and every result rounds each channel down, the same way on every path, so that a
// pixel mixed with vector instructions equals one mixed without them.

#include <QtCore/QtGlobal>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

class PixelMix {
public:
    // A mix of two pixels by `f` (0..256 of b).
    static quint32 mix(quint32 a, quint32 b, quint32 f) {
        return packed(mixSpread(spread(a), spread(b), f));
    }

    // Four pixels around a point, p00 p01 above p10 p11, mixed by the shares `wx` of the right
    // and `wy` of the lower ones (0..256): the two rows across first, then the two mixes.
    static quint32 mixFour(quint32 p00, quint32 p01, quint32 p10, quint32 p11, quint32 wx,
                           quint32 wy) {
#if defined(__SSE2__)
        const __m128i left =
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(p00)), _mm_cvtsi32_si128(int(p10)));
        const __m128i right =
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(p01)), _mm_cvtsi32_si128(int(p11)));
        const __m128i zero = _mm_setzero_si128();
        return mixColumns(_mm_unpacklo_epi8(left, zero), _mm_unpacklo_epi8(right, zero), wx, wy);
#else
        return packed(mixSpread(mixSpread(spread(p00), spread(p01), wx),
                                mixSpread(spread(p10), spread(p11), wx), wy));
#endif
    }

    // mixFour() of r0[x], r0[x + 1] above r1[x], r1[x + 1].
    static quint32 mixFourAt(const quint32* r0, const quint32* r1, int x, quint32 wx, quint32 wy) {
#if defined(__SSE2__)
        // Both pairs side by side: p00 p10 p01 p11.
        const __m128i pairs =
            _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + x)),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1 + x)));
        const __m128i zero = _mm_setzero_si128();
        return mixColumns(_mm_unpacklo_epi8(pairs, zero), _mm_unpackhi_epi8(pairs, zero), wx, wy);
#else
        return mixFour(r0[x], r0[x + 1], r1[x], r1[x + 1], wx, wy);
#endif
    }

    // A pixel scaled by `f`/256, alpha as well.
    static quint32 scaled(quint32 c, quint32 f) {
        return ((((c & 0xff00ff) * f) >> 8) & 0xff00ff) |
               ((((c >> 8) & 0xff00ff) * f) & 0xff00ff00);
    }

    // A pixel's colour dimmed to `keep`/256 of its light, as opaque as it was.
    static quint32 shaded(quint32 c, quint32 keep) {
        return ((((c & 0xff00ff) * keep) >> 8) & 0xff00ff) |
               ((((c & 0xff00) * keep) >> 8) & 0xff00) | (c & 0xff000000);
    }

    // Black at (256 - keep)/256 alpha laid over a pixel; an opaque one stays opaque.
    static quint32 darkened(quint32 c, quint32 keep) {
        return scaled(c, keep) + ((255 - ((255 * keep) >> 8)) << 24);
    }

private:
    // A pixel with its channels 16 bits apart (blue, red, green, alpha from the low end), so
    // that one multiplication weighs all four.
    static constexpr quint64 kLanes = 0x00ff00ff00ff00ff;

    static quint64 spread(quint32 c) {
        return (c & 0xff00ff) | (quint64(c & 0xff00ff00) << 24);
    }

    static quint32 packed(quint64 c) {
        return quint32(c & 0xff00ff) | quint32((c >> 24) & 0xff00ff00);
    }

    // Two spread pixels mixed by `f` (0..256 of b).
    static quint64 mixSpread(quint64 a, quint64 b, quint32 f) {
        return ((a * (256 - f) + b * f) >> 8) & kLanes;
    }

#if defined(__SSE2__)
    // The channels of the left pixels (upper, lower) and of the right ones, a 16-bit lane each:
    // products of a channel (0..255) and a share (0..256) fit, and so do sums of two weighed by
    // shares adding up to 256.
    static quint32 mixColumns(__m128i left, __m128i right, quint32 wx, quint32 wy) {
        const auto fx = short(wx);
        const auto gx = short(256 - wx);
        const __m128i rows =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(left, _mm_set1_epi16(gx)),
                                         _mm_mullo_epi16(right, _mm_set1_epi16(fx))),
                           8);
        const auto fy = short(wy);
        const auto gy = short(256 - wy);
        const __m128i weighed =
            _mm_mullo_epi16(rows, _mm_set_epi16(fy, fy, fy, fy, gy, gy, gy, gy));
        const __m128i mixed = _mm_srli_epi16(_mm_add_epi16(weighed, _mm_srli_si128(weighed, 8)), 8);
        return quint32(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, mixed)));
    }
#endif
};

} // namespace platform
