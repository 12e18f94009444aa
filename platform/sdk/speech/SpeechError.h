#pragma once
// The outcome of one spoken text, as the synthesizer's completion reports it: a code (0 when the
// text was spoken to its end) and a message for people. The codes the speech layer gives are
// listed here; the code above it reads them as its engine's codes.

#include <QtCore/QString>

namespace platform {

struct SpeechError {
    // The text was spoken to its last sample.
    static constexpr int kSuccess = 0;
    // No voice data is installed (or it cannot be read): the engine cannot start.
    static constexpr int kVoiceDataMissing = 20001;
    // Codes of this layer's own, all read above as "another code":
    // a start asked for the cloud engine, which does not exist here;
    static constexpr int kCloudEngineUnavailable = 30001;
    // the voice name names no voice of the installed data;
    static constexpr int kUnknownVoice = 30002;
    // the sound device could not be opened or failed while playing;
    static constexpr int kAudioDeviceError = 30003;
    // the engine refused the text or failed while synthesising it.
    static constexpr int kSynthesisFailed = 30004;

    int code = kSuccess;
    QString description;

    bool isSuccess() const { return code == kSuccess; }
    // The error of `code` with its standard message.
    static SpeechError withCode(int code);

    friend bool operator==(const SpeechError&, const SpeechError&) = default;
};

} // namespace platform
