/*
 * Answers whether voice data can be loaded and which voices it holds, through a single utility
 * object made from a parameter text with an app id. The data path and the install page live in
 * settings apart from that object, while the object caches the voice list as JSON and drops it
 * whenever the data may have changed. Opening the service and coming back through the return
 * address both end in a delegate call on a later turn. Injected values take the place of the real
 * answers where they are set.
 */
#include "platform/sdk/speech/SpeechUtility.h"

#include "platform/core/Clock.h"
#include "platform/sdk/speech/EspeakEngine.h"
#include "platform/sdk/speech/SpeechConstant.h"
#include "platform/sdk/speech/SpeechError.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <memory>

namespace platform {

namespace {

// The scheme of the companion app's return address is this followed by the app id.
constexpr char kReturnSchemePrefix[] = "isp";

// Kept outside the utility so that the path and the page can be set before one is created.
struct UtilitySettings {
    QString voiceDataPath;
    QString installPage = QString::fromLatin1(SpeechUtility::kDefaultInstallPage);
};

UtilitySettings& settings() {
    static UtilitySettings values;
    return values;
}

// Holds null until createUtility succeeds, and again after reset().
std::unique_ptr<SpeechUtility>& instance() {
    static std::unique_ptr<SpeechUtility> utility;
    return utility;
}

// The value of `key` in a parameter text "key=value,key=value".
QString parameterValue(const QString& parameters, const QString& key) {
    for (const QString& pair : parameters.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        // Only the first equals sign splits, so "a=x=y" gives "x=y" for a. A piece with no key
        // before the sign is skipped, and the first match wins.
        if (equals > 0 && pair.left(equals).trimmed() == key) {
            return pair.mid(equals + 1).trimmed();
        }
    }
    return {};
}

} // namespace

SpeechUtility* SpeechUtility::createUtility(const QString& parameters) {
    std::unique_ptr<SpeechUtility>& utility = instance();
    // A second call returns the existing object and ignores its parameters, even if they name
    // another app id.
    if (utility) {
        return utility.get();
    }
    const QString appId = parameterValue(parameters, QString::fromLatin1(SpeechConstant::kAppId));
    // Without an app id nothing is created, so a later call can still succeed.
    if (appId.isEmpty()) {
        return nullptr;
    }
    utility.reset(new SpeechUtility());
    utility->appId_ = appId;
    return utility.get();
}

SpeechUtility* SpeechUtility::getUtility() {
    return instance().get();
}

// Deletes the utility, so pointers handed out earlier must not be used afterwards. Its injected
// values go with it, and the data path and install page return to their defaults.
void SpeechUtility::reset() {
    instance().reset();
    settings() = UtilitySettings();
}

bool SpeechUtility::setParameter(const QString& value, const QString& key) {
    if (key != QLatin1String(SpeechConstant::kEngineMode)) {
        return false;
    }
    engineMode_ = value;
    return true;
}

QString SpeechUtility::parameterForKey(const QString& key) const {
    if (key == QLatin1String(SpeechConstant::kLocalVoiceList)) {
        // An injected list wins even when it is empty, and the cached real list is left alone.
        if (injectedVoiceList_) {
            return *injectedVoiceList_;
        }
        return voiceListJson();
    }
    if (key == QLatin1String(SpeechConstant::kEngineMode)) {
        return engineMode_;
    }
    if (key == QLatin1String(SpeechConstant::kAppId)) {
        return appId_;
    }
    return {};
}

QString SpeechUtility::voiceListJson() const {
    // The voices are read from the engine once and the text is kept until voiceList_ is reset.
    if (!voiceList_) {
        const QList<EspeakEngine::Voice> voices =
            EspeakEngine::loadableVoices(settings().voiceDataPath);
        if (voices.isEmpty()) {
            // No voices gives an empty string, not "[]". It is cached too, so missing data is not
            // looked for again on every call.
            voiceList_ = QString();
        } else {
            QJsonArray list;
            for (const EspeakEngine::Voice& voice : voices) {
                list.append(QJsonObject{{QStringLiteral("language"), voice.language},
                                        {QStringLiteral("name"), voice.name},
                                        {QStringLiteral("nickname"), voice.nickname}});
            }
            voiceList_ = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
        }
    }
    return *voiceList_;
}

bool SpeechUtility::checkServiceInstalled() const {
    if (injectedInstalled_) {
        return *injectedInstalled_;
    }
    return voiceDataLoads();
}

bool SpeechUtility::openSpeechService(int serviceKind) {
    if (serviceKind != SpeechConstant::kServiceSpeechSynthesis || !checkServiceInstalled()) {
        return false;
    }
    // Only an injected false refuses here. An injected true changes nothing, and does not get past
    // the installed check above.
    if (injectedOpenResult_ && !*injectedOpenResult_) {
        return false;
    }
    // The data may have changed while the user was away: read it again.
    voiceList_.reset();
    completeOnNextTurn();
    return true;
}

QString SpeechUtility::componentUrl() const {
    return settings().installPage;
}

QString SpeechUtility::returnScheme() const {
    return QString::fromLatin1(kReturnSchemePrefix) + appId_;
}

bool SpeechUtility::handleOpenURL(const QUrl& url) {
    // QUrl gives the scheme in lower case, so an app id with capitals matches only without regard
    // to case: the id "Ab1" makes "ispAb1", while the address reports "ispab1".
    if (url.scheme().compare(returnScheme(), Qt::CaseInsensitive) != 0) {
        return false;
    }
    voiceList_.reset();
    completeOnNextTurn();
    return true;
}

void SpeechUtility::completeOnNextTurn() {
    // The task captures no pointer and looks the utility up when it runs, so a reset in between
    // leaves nothing dangling. The delegate is read then too, so one set after the call is still
    // told.
    Clock::current().schedule(0, [] {
        SpeechUtility* utility = getUtility();
        if (utility == nullptr) {
            return;
        }
        if (SpeechUtilityDelegate* delegate = utility->delegate()) {
            delegate->onCompleted();
        }
    });
}

void SpeechUtility::setVoiceDataPath(const QString& path) {
    settings().voiceDataPath = path;
    // The cached list belongs to the old path. There may be no utility yet, in which case only the
    // setting changes.
    if (SpeechUtility* utility = getUtility()) {
        utility->voiceList_.reset();
    }
}

QString SpeechUtility::voiceDataPath() {
    return settings().voiceDataPath;
}

void SpeechUtility::setInstallPageURL(const QString& url) {
    settings().installPage = url;
}

bool SpeechUtility::voiceDataLoads() {
    return EspeakEngine::dataLoads(settings().voiceDataPath);
}

void SpeechUtility::injectInstalled(bool installed) {
    injectedInstalled_ = installed;
}

void SpeechUtility::injectVoiceList(const QString& json) {
    injectedVoiceList_ = json;
}

void SpeechUtility::injectOpenResult(bool opens) {
    injectedOpenResult_ = opens;
}

// Back to unset, which differs from false: the real checks answer again.
void SpeechUtility::clearInjection() {
    injectedInstalled_.reset();
    injectedVoiceList_.reset();
    injectedOpenResult_.reset();
}

} // namespace platform
