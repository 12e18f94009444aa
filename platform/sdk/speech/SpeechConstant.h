#pragma once
// The names of the speech layer's parameters and their fixed values, as the utility and the
// synthesizer take them through setParameter().

namespace platform {

struct SpeechConstant {
    // ---- Utility ----
    // The parameter text the utility is created with: "appid=<id>" (the id is configuration).
    static constexpr char kAppId[] = "appid";
    // Which engine the utility starts; the one value is kEngineModeTts.
    static constexpr char kEngineMode[] = "engine_mode";
    static constexpr char kEngineModeTts[] = "tts";
    // Read only: the installed voices as JSON text, an array of objects with "language"
    // ("zh_cn", "en_us"), "name" (the voice name to give the synthesizer) and "nickname"
    // (its display name). Absent (a null text) when no voice data is installed.
    static constexpr char kLocalVoiceList[] = "local_voice_list";
    // The service kind of speech synthesis, for openSpeechService().
    static constexpr int kServiceSpeechSynthesis = 1;

    // ---- Synthesizer ----
    // 0 to 100 as text ("50", "37.500000"): 80 to 450 words a minute, 50 is 175 (linear on
    // each side of 50).
    static constexpr char kSpeed[] = "speed";
    // 0 to 100 as text: the engine's volume 0 to 200.
    static constexpr char kVolume[] = "volume";
    // 0 to 100 as text: the engine's pitch, as is.
    static constexpr char kPitch[] = "pitch";
    // kEngineTypeLocal or kEngineTypeCloud.
    static constexpr char kEngineType[] = "engine_type";
    static constexpr char kEngineTypeLocal[] = "local";
    static constexpr char kEngineTypeCloud[] = "cloud";
    // Kept and reported back; the engine speaks at its own rate (kEngineSampleRate).
    static constexpr char kSampleRate[] = "sample_rate";
    // A voice of the installed data with an optional variant: "cmn", "en-us+f3".
    static constexpr char kVoiceName[] = "voice_name";
    // "1": the now-playing display is the caller's to fill (kept and reported back).
    static constexpr char kNowPlayingSwitch[] = "tts_data_notify";

    // The rate the engine's samples come at (mono, signed 16-bit).
    static constexpr int kEngineSampleRate = 22050;
};

} // namespace platform
