#include "tools/store-server/MediaTone.h"

#include <lame/lame.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace storeserver {

namespace {

constexpr int kSampleRate = 44100;
constexpr int kBitRate = 64;
constexpr double kAmplitude = 8000;

struct LameDeleter {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};

} // namespace

QByteArray MediaTone::mp3(double seconds, double frequency) {
    const std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
    if (!lame) {
        return {};
    }
    lame_set_in_samplerate(lame.get(), kSampleRate);
    lame_set_out_samplerate(lame.get(), kSampleRate);
    lame_set_num_channels(lame.get(), 1);
    lame_set_mode(lame.get(), MONO);
    lame_set_brate(lame.get(), kBitRate);
    lame_set_write_id3tag_automatic(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0) {
        return {};
    }
    const int count = static_cast<int>(std::lround(seconds * kSampleRate));
    std::vector<short> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        samples[static_cast<std::size_t>(i)] = static_cast<short>(
            kAmplitude * std::sin(2 * std::numbers::pi * frequency * i / kSampleRate));
    }
    // The buffer size LAME's documentation asks for: 1.25 × samples + 7200.
    std::vector<unsigned char> buffer(static_cast<std::size_t>(count) * 5 / 4 + 7200);
    QByteArray mp3;
    const int encoded = lame_encode_buffer(lame.get(), samples.data(), samples.data(), count,
                                           buffer.data(), static_cast<int>(buffer.size()));
    if (encoded < 0) {
        return {};
    }
    mp3.append(reinterpret_cast<const char*>(buffer.data()), encoded);
    const int flushed =
        lame_encode_flush(lame.get(), buffer.data(), static_cast<int>(buffer.size()));
    if (flushed < 0) {
        return {};
    }
    mp3.append(reinterpret_cast<const char*>(buffer.data()), flushed);
    // LAME opens the stream with a blank frame for its tag (the frame count, so a player knows
    // the length at once) and fills it only when asked. Left blank, a player estimates the
    // length from the bit rate after a second or so of frames, and never for a shorter file.
    const size_t tag = lame_get_lametag_frame(lame.get(), buffer.data(), buffer.size());
    if (tag > 0 && tag <= size_t(mp3.size())) {
        mp3.replace(qsizetype(0), qsizetype(tag), reinterpret_cast<const char*>(buffer.data()),
                    qsizetype(tag));
    }
    return mp3;
}

} // namespace storeserver
