// Read-aloud's settings: the stored speed and voices, the voice tables, the local voices the
// voice app lists, the engine parameters, the mode switch, the prompts that send the reader to
// the voice app, and the now-playing information.

#include "controller/bookshelf/read/audioplay/ReadVoiceSettingManager.h"

#include "app/ShellManagers.h"
#include "controller/bookshelf/read/ReadBookViewController.h"
#include "controller/bookshelf/read/audioplay/ReadModelSettingBtn.h"
#include "controller/bookshelf/read/audioplay/ReadVoiceSettingView.h"
#include "controller/bookshelf/read/audioplay/TimeSettingBtn.h"
#include "data/BookModel.h"
#include "epub/Chapter.h"
#include "epub/EPub.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/Json.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/AudioSession.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/sdk/speech/SpeechConstant.h"
#include "platform/views/Application.h"
#include "ui/QVBaseToastView.h"
#include "ui/QVOptionalToastView.h"
#include "ui/Tint.h"
#include "util/QEBConstants.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace {

constexpr char kDefaultOnlineChineseVoice[] = "vixf";
constexpr char kDefaultOnlineEnglishVoice[] = "Catherine";
constexpr char kDefaultSpeed[] = "50";
constexpr char kDefaultVolume[] = "50";
constexpr char kDefaultPitch[] = "50";
constexpr char kDefaultSampleRate[] = "16000";
constexpr char kLanguageChinese[] = "zh_cn";
constexpr char kLanguageEnglish[] = "en_us";
constexpr char kVoiceName[] = "name";
constexpr char kVoiceNickname[] = "nickname";
constexpr char kVoiceLanguage[] = "language";

// The key and name tables are matched by position, so an entry added to one needs its partner at
// the same index in the other: "vixf" is second here, and its name is second below.
constexpr const char* kOnlineChineseKeys[] = {"xiaoyan", "vixf",   "vinn",   "vixx",
                                              "vixl",    "vixyun", "vixk",   "vixm",
                                              "vixr",    "vixqa",  "vixying"};
constexpr const char* kOnlineChineseNames[] = {
    "普通话(女)", "普通话(男)", "普通话(童女)", "普通话(童男)", "台湾普通话", "东北话",
    "河南话",     "粤语",       "四川话",       "湖南话",       "陕西话"};
// The same pairing by position holds for the English voices.
constexpr const char* kOnlineEnglishKeys[] = {"Catherine", "vimary", "henry"};
constexpr const char* kOnlineEnglishNames[] = {"凯瑟琳", "玛丽", "亨利"};
constexpr const char* kSleepMinutes[] = {"15", "30", "60", "90"};

constexpr char kDialogTitle[] = "提示";
constexpr char kPromptCancel[] = "取消";
constexpr char kInstallMessage[] = "离线朗读需要安装新版语记";
constexpr char kInstallButton[] = "马上安装";
constexpr char kNoOfflineVoiceMessage[] = "暂无离线汉语发音人资源，\n请进入语记下载！";
constexpr char kDownloadButton[] = "马上下载";
constexpr char kOpenFailedMessage[] = "SDK本地存储信息错误，请重新启动APP尝试修复！";
constexpr char kAppIcon[] = "Icon-114.png";

constexpr QRgb kUnchosenModeColor = qRgb(51, 51, 51);
constexpr char kOfflineIconGrey[] = "sheng_liu_liang_hui";
constexpr char kOfflineIconRed[] = "sheng_liu_liang_hong";
constexpr char kOnlineIconGrey[] = "gao_yin_zhi_hui";
constexpr char kOnlineIconRed[] = "gao_yin_zhi_hong";
constexpr qint64 kCompanionReturnDelayMs = 300;

// The array's length is deduced from the argument, so a table can grow without a count to keep in
// step.
template <std::size_t N>
QStringList listOf(const char* const (&texts)[N]) {
    QStringList list;
    for (const char* text : texts) {
        list << QString::fromUtf8(text);
    }
    return list;
}

platform::UserDefaults& voiceDefaults() {
    return platform::UserDefaults::standard();
}

QString storedText(const char* key) {
    return voiceDefaults().stringForKey(QString::fromLatin1(key));
}

void storeText(const char* key, const QString& value) {
    voiceDefaults().setString(value, QString::fromLatin1(key));
    // Each write is synchronized at once, so a choice does not wait for a later save.
    voiceDefaults().synchronize();
}

// The cancel button carries no action. The second button and what it does come from the caller, or
// there is none.
void showDialog(const QString& message, std::optional<QVToastButtonItem> doneItem) {
    std::unique_ptr<QVOptionalToastView> dialog(QVBaseToastView::toastViewOptionWithTitle(
        QString::fromUtf8(kDialogTitle), message,
        QVToastButtonItem{QString::fromUtf8(kPromptCancel), {}}, std::move(doneItem)));
    dialog->show();
    // A shown dialog belongs to its window.
    if (dialog->superview()) {
        dialog.release();
    }
}

} // namespace

// ---- Creation ----

ReadVoiceSettingManager::ReadVoiceSettingManager() {
    // The engine comes first: setUpEngine creates the speech utility, and defaultSetting already
    // asks that utility for the voice app and its voices.
    setUpEngine();
    defaultSetting();
}

void ReadVoiceSettingManager::defaultSetting() {
    // 1.
    for (const auto& [key, value] : {std::pair{kOnlineChineseVoiceKey, kDefaultOnlineChineseVoice},
                                     std::pair{kOnlineEnglishVoiceKey, kDefaultOnlineEnglishVoice},
                                     std::pair{kVoiceSpeedKey, kDefaultSpeed}}) {
        // Only a missing value is filled in, so the reader's earlier choice survives a restart.
        // Offline voices get no default here, because which ones exist is known only from the
        // voice app's list.
        if (voiceDefaults().objectForKey(QString::fromLatin1(key)).isNull()) {
            storeText(key, QString::fromLatin1(value));
        }
    }
    // 2.
    speed_ = storedText(kVoiceSpeedKey);
    // Of the engine's settings only the speed and the voices are stored; volume, pitch and sample
    // rate start from these constants each time.
    volume_ = QString::fromLatin1(kDefaultVolume);
    pitch_ = QString::fromLatin1(kDefaultPitch);
    sampleRate_ = QString::fromLatin1(kDefaultSampleRate);
    // The engine starts as local and changes with the mode in setReadModelType.
    engineType_ = QString::fromLatin1(platform::SpeechConstant::kEngineTypeLocal);
    // 3.
    onlineChineseVoiceAllKeys_ = listOf(kOnlineChineseKeys);
    onlineChineseVoiceAllValues_ = listOf(kOnlineChineseNames);
    onlineEnglishVoiceAllKeys_ = listOf(kOnlineEnglishKeys);
    onlineEnglishVoiceAllValues_ = listOf(kOnlineEnglishNames);
    // Without the voice app these lists stay empty, which hideVoiceSettingBars takes as having no
    // local voice to read with.
    offlineChineseVoiceAllKeys_.clear();
    offlineChineseVoiceAllValues_.clear();
    offlineEnglishVoiceAllKeys_.clear();
    offlineEnglishVoiceAllValues_.clear();
    // 4.
    if (checkServiceInstalled()) {
        // Replaces the empty lists with what the voice app reports.
        getOfflineVoiceDictionary();
    }
    // 5.
    timeSettingArray_ = listOf(kSleepMinutes);
}

void ReadVoiceSettingManager::initSynthesizer() {
    using Constant = platform::SpeechConstant;
    // The engine mode is set on the utility, while the settings below go to the synthesizer.
    // Without a utility only this step is skipped.
    if (platform::SpeechUtility* utility = platform::SpeechUtility::getUtility()) {
        utility->setParameter(QString::fromLatin1(Constant::kEngineModeTts),
                              QString::fromLatin1(Constant::kEngineMode));
    }
    // The engine gets whatever the fields hold now. setSpeed and setVcnName change only the
    // fields, so a new speed or voice reaches the engine when this method runs.
    engineSetParameter(QString::fromLatin1(Constant::kSpeed), speed_);
    engineSetParameter(QString::fromLatin1(Constant::kVolume), volume_);
    engineSetParameter(QString::fromLatin1(Constant::kPitch), pitch_);
    engineSetParameter(QString::fromLatin1(Constant::kEngineType), engineType_);
    engineSetParameter(QString::fromLatin1(Constant::kSampleRate), sampleRate_);
    engineSetParameter(QString::fromLatin1(Constant::kVoiceName), vcnName_);
    engineSetParameter(QString::fromLatin1(Constant::kNowPlayingSwitch), QStringLiteral("1"));
}

// Rebuilds the offline voice tables from the voice app's JSON list, replaces stored voices that
// are gone, then applies the result and resumes reading.
void ReadVoiceSettingManager::getOfflineVoiceDictionary() {
    // 1.
    const QString list = engineLocalVoiceList();
    // The list is null when there is no speech utility to ask.
    if (list.isNull()) {
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(list.toUtf8());
    // The old tables are cleared only after this test, so a list that is empty or cannot be parsed
    // leaves the known voices in place.
    if (!document.isArray() || document.array().isEmpty()) {
        return;
    }
    // 2. A voice without a name or a nickname is left out, so the two lists stay aligned.
    offlineChineseVoiceAllKeys_.clear();
    offlineChineseVoiceAllValues_.clear();
    offlineEnglishVoiceAllKeys_.clear();
    offlineEnglishVoiceAllValues_.clear();
    for (const QJsonValue& entry : document.array()) {
        // An entry that is not an object becomes an empty one here, has no name, and is skipped
        // below.
        const QJsonObject voice = entry.toObject();
        const QString language = voice.value(QLatin1String(kVoiceLanguage)).toString();
        const QJsonValue name = voice.value(QLatin1String(kVoiceName));
        const QJsonValue nickname = voice.value(QLatin1String(kVoiceNickname));
        if (!name.isString() || !nickname.isString()) {
            continue;
        }
        // Voices in other languages are dropped, as there are tables for these two only.
        if (language == QLatin1String(kLanguageChinese)) {
            offlineChineseVoiceAllKeys_ << name.toString();
            offlineChineseVoiceAllValues_ << nickname.toString();
        } else if (language == QLatin1String(kLanguageEnglish)) {
            offlineEnglishVoiceAllKeys_ << name.toString();
            offlineEnglishVoiceAllValues_ << nickname.toString();
        }
    }
    // 3. A stored voice the app no longer has gives way to its first one.
    for (const auto& [keys, key] :
         {std::pair{&offlineChineseVoiceAllKeys_, kOfflineChineseVoiceKey},
          std::pair{&offlineEnglishVoiceAllKeys_, kOfflineEnglishVoiceKey}}) {
        // With "b" and "c" listed and "a" stored, "b" is stored instead; the same happens when
        // nothing was stored yet. An empty table leaves the stored voice alone, so the choice is
        // still there if the voices come back.
        if (!keys->isEmpty() && !keys->contains(storedText(key))) {
            storeText(key, keys->first());
        }
    }
    // 4.
    setVoiceTypeAndVoiceNameAndSpeed();
    // The panel's buttons are refreshed from the new tables before reading resumes.
    changeVoiceBtnContainer();
    resumeSynBtnHandler();
}

// Brings the speed, voice type and voice name in line with the stored settings, the book's
// language and the mode. It is called again after each change to one of these, and repeated calls
// with nothing changed do no harm to the reopen flag.
void ReadVoiceSettingManager::setVoiceTypeAndVoiceNameAndSpeed() {
    // 1.
    setSpeed(storedText(kVoiceSpeedKey));
    // 2.
    ReadBookViewController* screen = scrollView_;
    const std::shared_ptr<EPub> book = screen ? screen->epub() : nullptr;
    // The language comes from the open book, so without a reader screen or a book the value is 0.
    const qint32 language = book ? book->languageType() : 0;
    // For another language the speed above is still applied, but the voice type and name keep
    // their earlier values.
    if (language != EPub::kLanguageOther && language != EPub::kLanguageEnglish) {
        return;
    }
    // 3.
    const bool chinese = language == EPub::kLanguageOther;
    // After the test above, kLanguageOther is read as Chinese and the remaining case is English.
    // In offline mode a kLanguageOther book thus gets VoiceTypeOfflineChinese and the voice stored
    // under kOfflineChineseVoiceKey.
    const char* key = nullptr;
    if (readModelType_ == ReadModelOffline) {
        voiceType_ = chinese ? VoiceTypeOfflineChinese : VoiceTypeOfflineEnglish;
        key = chinese ? kOfflineChineseVoiceKey : kOfflineEnglishVoiceKey;
    } else if (readModelType_ == ReadModelOnline) {
        voiceType_ = chinese ? VoiceTypeOnlineChinese : VoiceTypeOnlineEnglish;
        key = chinese ? kOnlineChineseVoiceKey : kOnlineEnglishVoiceKey;
    } else {
        // With no mode chosen there is no key to look up, so the voice stays as it was.
        return;
    }
    // 4.
    setVcnName(storedText(key));
}

void ReadVoiceSettingManager::setSpeed(const QString& speed) {
    // The reopen flag goes up only on a real change, so closing the panel with the same speed does
    // not raise it. This method never clears it.
    if (speed != speed_) {
        speed_ = speed;
        isReopenedSpeechSynthesis_ = true;
    }
}

void ReadVoiceSettingManager::setVcnName(const QString& name) {
    // Same rule as for the speed: an equal name leaves the flag alone.
    if (name != vcnName_) {
        vcnName_ = name;
        isReopenedSpeechSynthesis_ = true;
    }
}

// Switches between offline and online reading: engine type, button colours, voice, then the same
// checks and resume as when the panel closes.
void ReadVoiceSettingManager::setReadModelType(qint64 mode) {
    // Tapping the mode already in use must not interrupt the speech, so it ends here.
    if (mode == readModelType_) {
        return;
    }
    // 1.
    readModelType_ = mode;
    // Raised here whatever the voice turns out to be, because the engine type follows the mode.
    isReopenedSpeechSynthesis_ = true;
    // 2.
    const QColor theme = QEBConstants::themeMainColor();
    const QColor grey = QColor::fromRgb(kUnchosenModeColor);
    const auto icon = [](const char* name, const QColor& tint) {
        const platform::Image image = platform::Image::named(QString::fromLatin1(name));
        // A default-made QColor is invalid, so passing {} as the tint means that the image is used
        // as it is.
        return tint.isValid() ? Tint::imageWithTintColor(image, tint) : image;
    };
    const bool online = mode == ReadModelOnline;
    // The test is for online only, so another mode gets the local engine and the highlighted
    // offline button.
    engineType_ = QString::fromLatin1(online ? platform::SpeechConstant::kEngineTypeCloud
                                             : platform::SpeechConstant::kEngineTypeLocal);
    if (ReadVoiceSettingView* panel = voiceSettingView_) {
        panel->offlineReadBtn()->setTitleColor(online ? grey : theme,
                                               online ? icon(kOfflineIconGrey, {})
                                                      : icon(kOfflineIconRed, theme));
        panel->onlineReadBtn()->setTitleColor(online ? theme : grey,
                                              online ? icon(kOnlineIconRed, theme)
                                                     : icon(kOnlineIconGrey, {}));
    }
    // 3.
    pauseSynBtnHandler();
    // The mode must be set before this call, since it decides which stored voice is read.
    setVoiceTypeAndVoiceNameAndSpeed();
    changeVoiceBtnContainer();
    // Passing false runs the checks for the voice app and its voices and resumes reading, but
    // leaves the panel up for further choices.
    hideVoiceSettingBars(false);
}

// ---- Voice app ----

bool ReadVoiceSettingManager::checkServiceInstalled() const {
    const platform::SpeechUtility* utility = platform::SpeechUtility::getUtility();
    // A missing utility counts as the voice app not being installed.
    return utility && utility->checkServiceInstalled();
}

void ReadVoiceSettingManager::downloadMoreVoiceLibrary() {
    if (checkServiceInstalled()) {
        // Reading pauses only when the voice app really opens; if that fails, the reader sees an
        // error and the speech is left alone.
        if (engineOpenCompanion()) {
            pauseSynBtnHandler();
        } else {
            platform::ProgressHud::showErrorWithStatus(QString::fromUtf8(kOpenFailedMessage));
        }
        return;
    }
    // This must come before the flag is raised below: closeReadingWhenNotInstalledPlug closes
    // offline reading only while the flag is down.
    closeReadingWhenNotInstalledPlug();
    alertOfflineOnlineRead();
    isShowingAlertView_ = true;
}

void ReadVoiceSettingManager::alertOfflineOnlineRead() {
    showDialog(QString::fromUtf8(kInstallMessage),
               QVToastButtonItem{QString::fromUtf8(kInstallButton), [this] {
                                     // The address is asked for at the tap, not when the prompt is
                                     // built, and is an empty string if there is no utility.
                                     platform::Application::shared().openURL(
                                         QUrl(engineInstallPage()));
                                     pauseSynBtnHandler();
                                 }});
}

void ReadVoiceSettingManager::alertOfflineChineseVoice() {
    showDialog(QString::fromUtf8(kNoOfflineVoiceMessage),
               QVToastButtonItem{QString::fromUtf8(kDownloadButton), [this] {
                                     // The voice app may have been removed while the prompt was
                                     // up, so it is checked again at the tap.
                                     if (checkServiceInstalled()) {
                                         if (!engineOpenCompanion()) {
                                             platform::ProgressHud::showErrorWithStatus(
                                                 QString::fromUtf8(kOpenFailedMessage));
                                         }
                                         // The prompt has been answered, so the flag no longer
                                         // holds back closeReadingWhenNotInstalledPlug.
                                         isShowingAlertView_ = false;
                                         return;
                                     }
                                     // If the flag is still up from hideVoiceSettingBars, this
                                     // empties the voice lists but does not close read-aloud, and
                                     // the install prompt takes over.
                                     closeReadingWhenNotInstalledPlug();
                                     alertOfflineOnlineRead();
                                     isShowingAlertView_ = true;
                                 }});
}

// Without the voice app its voices are gone, so the lists are emptied and the panel refreshed.
// Online reading goes on; offline reading is closed unless a prompt is already pending.
void ReadVoiceSettingManager::closeReadingWhenNotInstalledPlug() {
    offlineChineseVoiceAllKeys_.clear();
    offlineChineseVoiceAllValues_.clear();
    offlineEnglishVoiceAllKeys_.clear();
    offlineEnglishVoiceAllValues_.clear();
    changeVoiceBtnContainer();
    if (readModelType_ == ReadModelOffline && !isShowingAlertView_) {
        closeReading();
    }
}

void ReadVoiceSettingManager::onCompleted() {
    // All the work waits 300 ms. The voices are then read afresh, so ones added in the voice app
    // turn up in the panel, and an app that is still absent leads to the install prompt.
    after(kCompanionReturnDelayMs, [this] {
        platform::Application::shared().setStatusBarHidden(true);
        if (checkServiceInstalled()) {
            getOfflineVoiceDictionary();
            return;
        }
        closeReadingWhenNotInstalledPlug();
        alertOfflineOnlineRead();
        isShowingAlertView_ = true;
    });
}

bool ReadVoiceSettingManager::handleOpenURL(const QUrl& url) {
    platform::SpeechUtility* utility = platform::SpeechUtility::getUtility();
    // Without a utility the result is false, which tells the caller that the address was not
    // taken.
    return utility && utility->handleOpenURL(url);
}

QStringList& ReadVoiceSettingManager::offlineKeys(qint64 voiceType) {
    // Every type but offline English gets the Chinese list, online types included, so callers
    // check the type first, as hideVoiceSettingBars does. The reference is to the member itself,
    // not to a copy.
    return voiceType == VoiceTypeOfflineEnglish ? offlineEnglishVoiceAllKeys_
                                                : offlineChineseVoiceAllKeys_;
}

// ---- Now playing ----

void ReadVoiceSettingManager::showIdleInfo() {
    platform::Application::shared().beginReceivingRemoteControlEvents();
    platform::AudioSession& session = platform::AudioSession::sharedInstance();
    // The audio session is set for playback and made active before the now-playing information
    // goes out.
    session.setCategory(platform::AudioSession::Category::Playback);
    session.setActive(true);
    setLockScreenNowPlayingInfo();
}

void ReadVoiceSettingManager::setLockScreenNowPlayingInfo() {
    using Center = platform::NowPlayingInfoCenter;
    // The map is built anew on each call, so a title, chapter or author that is missing now does
    // not linger from the previous book.
    QVariantMap info;
    ReadBookViewController* screen = scrollView_;
    if (screen) {
        const std::shared_ptr<EPub> book = screen->epub();
        const std::shared_ptr<BookModel> model = book ? book->bookModel() : nullptr;
        if (model && !model->title().isEmpty()) {
            info.insert(QString::fromLatin1(Center::kTitle), model->title());
        }
        if (const std::shared_ptr<Chapter> chapter = screen->curChapter()) {
            if (!chapter->htmlTitle().isEmpty()) {
                // The information has no field of its own for a chapter, so its title goes in the
                // artist field and the author, further down, in the album field.
                info.insert(QString::fromLatin1(Center::kArtist), chapter->htmlTitle());
            }
        }
        if (model && !model->author().isEmpty()) {
            info.insert(QString::fromLatin1(Center::kAlbumTitle), model->author());
        }
    }
    // Once a cover was found it is kept in coverImage_, and this lookup is skipped.
    if (!hasGetCoverImage_) {
        loadBookCover(false);
    }
    platform::Image artwork = coverImage_;
    if (artwork.isNull()) {
        artwork = platform::Image::named(QString::fromLatin1(kAppIcon));
        // With the app's icon standing in, the flag is cleared so that the next call looks for the
        // real cover again.
        hasGetCoverImage_ = false;
    }
    if (!artwork.isNull()) {
        info.insert(QString::fromLatin1(Center::kArtwork), artwork.qimage());
    }
    Center& center = Center::defaultCenter();
    center.setNowPlayingInfo(info);
    // Skipping needs a reader screen to move through, so it is offered only when there is one.
    center.setCanSkip(screen != nullptr);
    // Open read-aloud with the panel up counts as paused, matching showVoiceSettingBars, which
    // pauses the speech.
    center.setPlaybackState(isOpenSpeechSynthesis_ && !isShowVoiceSettingView_
                                ? Center::PlaybackState::Playing
                                : Center::PlaybackState::Paused);
}

void ReadVoiceSettingManager::loadBookCover(bool withCompletion) {
    ReadBookViewController* screen = scrollView_;
    const std::shared_ptr<EPub> book = screen ? screen->epub() : nullptr;
    const std::shared_ptr<BookModel> model = book ? book->bookModel() : nullptr;
    // Without a book the flag and the earlier image stay untouched, so a later call tries again.
    if (!model) {
        return;
    }
    // The shelf's cover cache answers at once here; the image is looked up again whenever the
    // cache has let it go.
    const platform::Image cover = ShellManagers::shared().cachedBookCover(screen->bookCoverKey());
    // Set even if the cache gave a null image; setLockScreenNowPlayingInfo tests the image itself
    // and takes the flag back in that case.
    hasGetCoverImage_ = true;
    coverImage_ = cover;
    Q_UNUSED(withCompletion);
}
