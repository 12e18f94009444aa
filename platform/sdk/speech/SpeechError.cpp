/*
 * Turns a speech error code into an error value carrying that code and a fixed English
 * description.
 */
#include "platform/sdk/speech/SpeechError.h"

namespace platform {

SpeechError SpeechError::withCode(int code) {
    SpeechError error;
    error.code = code;
    switch (code) {
    case kSuccess:
        // Success keeps the description the value was constructed with.
        break;
    case kVoiceDataMissing:
        error.description = QStringLiteral("no voice data is installed");
        break;
    case kCloudEngineUnavailable:
        error.description = QStringLiteral("there is no cloud engine here");
        break;
    case kUnknownVoice:
        error.description = QStringLiteral("the voice is not installed");
        break;
    case kAudioDeviceError:
        error.description = QStringLiteral("the sound device failed");
        break;
    default:
        // Codes without a case of their own share this text, but the value still carries the exact
        // code it was given.
        error.description = QStringLiteral("the text could not be synthesised");
        break;
    }
    return error;
}

} // namespace platform
