#pragma once
// The speech engine's utility: created once with the app's parameter text, it answers for the
// installed voice data, which stands in here for the engine's companion voice app. The data is
// "installed" when eSpeak NG's data folder can be read (it is installed with the engine); its
// voice list is the voices of that data that load, as JSON (SpeechConstant::kLocalVoiceList).
// "Opening the companion app" re-reads the data and reports onCompleted on the next turn of the
// event loop; its install page is a setting. Main thread only; callbacks arrive on it.
//
// Tests of the code above the layer may override what the data answers (Injection below).

#include "platform/views/WeakDelegate.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace platform {

struct SpeechError;

// What the utility reports when the user comes back from the companion app. Main thread.
class SpeechUtilityDelegate {
public:
    virtual ~SpeechUtilityDelegate() = default;
    virtual void onCompleted() {}
    virtual void onError(const SpeechError& error) {}
};

class SpeechUtility {
public:
    // The install page's default address (setInstallPageURL changes it).
    static constexpr char kDefaultInstallPage[] = "https://github.com/espeak-ng/espeak-ng";

    // Creates the utility once from "appid=<id>" (further calls return the same one; its
    // parameters are kept). Null for a text without an app id.
    static SpeechUtility* createUtility(const QString& parameters);
    // The utility createUtility made; null before.
    static SpeechUtility* getUtility();
    // Forgets the utility and every setting and injection (tests).
    static void reset();

    QString appId() const { return appId_; }

    void setDelegate(SpeechUtilityDelegate* delegate) { delegate_.reset(delegate); }
    SpeechUtilityDelegate* delegate() const { return delegate_.get(); }

    // Sets a parameter (SpeechConstant::kEngineMode); true when the name is known.
    bool setParameter(const QString& value, const QString& key);
    // A parameter's value: kLocalVoiceList gives the voice list JSON, or a null text when no
    // voice data is installed; others what was set.
    QString parameterForKey(const QString& key) const;

    // Whether the voice data can be read (the companion app is installed).
    bool checkServiceInstalled() const;
    // Opens the companion app for `serviceKind` (SpeechConstant::kServiceSpeechSynthesis): the
    // voice data is read again and onCompleted follows on the next turn. False (and nothing
    // follows) when no data is installed or the kind is not speech synthesis.
    bool openSpeechService(int serviceKind);
    // The companion app's install page.
    QString componentUrl() const;
    // A URL handed to the app whose scheme is "isp" followed by the app id: the companion
    // app's return, reported as onCompleted on the next turn. False for any other URL.
    bool handleOpenURL(const QUrl& url);
    // The scheme of handleOpenURL's URLs.
    QString returnScheme() const;

    // ---- Settings ----
    // The eSpeak NG data folder ("" : the engine's own). The synthesizer speaks with it.
    static void setVoiceDataPath(const QString& path);
    static QString voiceDataPath();
    static void setInstallPageURL(const QString& url);
    // Whether the engine starts with the voice data (no injection counts here).
    static bool voiceDataLoads();

    // ---- Injection (tests of the code above the layer) ----
    // Whether the companion app counts as installed, whatever the data.
    void injectInstalled(bool installed);
    // The voice list text parameterForKey(kLocalVoiceList) gives (a null text: none).
    void injectVoiceList(const QString& json);
    // Whether openSpeechService succeeds (it still reports onCompleted on success).
    void injectOpenResult(bool opens);
    // Back to what the data answers.
    void clearInjection();

private:
    SpeechUtility() = default;
    void completeOnNextTurn();
    QString voiceListJson() const;

    QString appId_;
    QString engineMode_;
    WeakDelegate<SpeechUtilityDelegate> delegate_;
    std::optional<bool> injectedInstalled_;
    std::optional<QString> injectedVoiceList_;
    std::optional<bool> injectedOpenResult_;
    // The voice list as last read from the data (re-read when the companion app is opened).
    mutable std::optional<QString> voiceList_;
};

} // namespace platform
