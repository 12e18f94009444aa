/*
 * Keeps the offline dictionaries in step with the disk and answers word lookups from them. A
 * download run fetches the missing archives; when the last request ends, each archive is unpacked,
 * checked and moved into the dictionary folder, and a refresh rebuilds the lists from what is
 * really there. That refresh is also what hands folders to the engine, so nothing can be looked up
 * before it has run. The three lists share the same model objects, so a flag set through one shows
 * in all. Lookups go offline first, then online, and both compose their text through the same
 * parser.
 */
#include "src/reader-tools/WordDictionaryManager.h"

#include "src/download/AsyUnzipEpubOperation.h"
#include "src/net/ServerAddresses.h"
#include "src/util/NetworkUtil.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/sdk/dictionary/DictionaryEngine.h"
#include "platform/sdk/dictionary/DictionaryPackage.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <algorithm>

namespace {

// The fixed list: display name, file name, package kind, download size in bytes.
struct DictionaryListing {
    const char* dicName;
    // Ties the pieces of one dictionary together: "cc" names the download "cc.dic", the installed
    // folder "cc" and, through kindOf(), the package kind expected inside.
    const char* fileName;
    const char* kind;
    qint64 fileSize;
};

// The sizes add up to kTotalDownloadBytes: 1872499 + 2632540 + 3548182 = 8053221. A changed row
// needs that constant changed too, or progress no longer ends at 1.
constexpr DictionaryListing kListing[] = {
    {"汉英词典", "ce_xiaobai", platform::DictionaryPackage::kKindChineseEnglish, 1872499},
    {"英汉词典", "ec_xiaobai", platform::DictionaryPackage::kKindEnglishChinese, 2632540},
    {"汉汉词典", "cc", platform::DictionaryPackage::kKindChineseChinese, 3548182},
};

constexpr char kAcceptEncodingHeader[] = "Accept-Encoding";
// Asks for the archive without content compression, so the bytes counted during the transfer
// compare with the listed sizes.
constexpr char kIdentityEncoding[] = "identity";
constexpr char kUnpackFolderPattern[] = "/unpack-XXXXXX";
constexpr int kHttpOk = 200;

// Result members read when composing an entry.
constexpr char kStatusKey[] = "status";
constexpr char kMessageKey[] = "message";
constexpr char kBaseInfoKey[] = "baseInfo";
constexpr char kSymbolsKey[] = "symbols";
// Tried in this order for each symbol.
constexpr const char* kPronunciationKeys[] = {"word_symbol", "ph_en", "ph_am", "ph_other"};
constexpr char kPartsKey[] = "parts";
constexpr char kPartKey[] = "part";
constexpr char kMeansKey[] = "means";
constexpr char kTranslateResultKey[] = "translate_result";
constexpr char kCcMeanKey[] = "cc_mean";
constexpr char kSpellsKey[] = "spells";
constexpr char kSpellKey[] = "spell";
constexpr char kPronunciationFormat[] = "[%1]\n";
constexpr char kLineFormat[] = "%1\n";
constexpr char kMeaningFormat[] = "%1；";

// Lets code look at the slot without creating a manager, which sharedInstance() would do.
std::unique_ptr<WordDictionaryManager>& sharedSlot() {
    static std::unique_ptr<WordDictionaryManager> slot;
    return slot;
}

QString kindOf(const QString& fileName) {
    for (const DictionaryListing& listing : kListing) {
        if (fileName == QLatin1String(listing.fileName)) {
            return QLatin1String(listing.kind);
        }
    }
    return {};
}

QString archivePath(const WordDictionaryModel& dic) {
    return QDir(WordDictionaryManager::downloadFolder())
        .filePath(
            QString::fromLatin1(WordDictionaryManager::kArchiveNameFormat).arg(dic.fileName()));
}

QString installedPath(const WordDictionaryModel& dic) {
    return QDir(WordDictionaryManager::dictionaryFolder()).filePath(dic.fileName());
}

// A text member, empty when absent or of another kind.
QString textOf(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// Writes one block per symbol: the pronunciation, then for each part its name and its meanings on
// one line. A symbol with ph_en "a" and a part "n." meaning "x" and "y" becomes "[a]\nn.\nx；y；\n".
void appendBaseInfo(const QJsonObject& baseInfo, QString& text) {
    const QJsonValue symbolsValue = baseInfo.value(QLatin1String(kSymbolsKey));
    if (!symbolsValue.isArray()) {
        return;
    }
    const QJsonArray symbols = symbolsValue.toArray();
    for (qsizetype i = 0; i < symbols.size(); ++i) {
        if (symbols.at(i).isObject()) {
            const QJsonObject symbol = symbols.at(i).toObject();
            // The first of the members that is present is taken, even when it is empty.
            for (const char* key : kPronunciationKeys) {
                const QJsonValue value = symbol.value(QLatin1String(key));
                if (value.isString()) {
                    if (!value.toString().isEmpty()) {
                        text += QString::fromUtf8(kPronunciationFormat).arg(value.toString());
                    }
                    break;
                }
            }
            const QJsonValue parts = symbol.value(QLatin1String(kPartsKey));
            // A missing or mistyped member converts to an empty array, so the loop is then
            // skipped.
            for (const QJsonValue& partValue : parts.toArray()) {
                const QJsonObject part = partValue.toObject();
                const QString partName = textOf(part, kPartKey);
                if (!partName.isEmpty()) {
                    text += QString::fromUtf8(kLineFormat).arg(partName);
                }
                const QJsonValue means = part.value(QLatin1String(kMeansKey));
                if (means.isArray()) {
                    for (const QJsonValue& mean : means.toArray()) {
                        if (mean.isString() && !mean.toString().isEmpty()) {
                            text += QString::fromUtf8(kMeaningFormat).arg(mean.toString());
                        }
                    }
                    text += u'\n';
                }
            }
        }
        // A blank line separates symbols; none follows the last.
        if (i + 1 < symbols.size()) {
            text += u'\n';
        }
    }
}

// Two spells, "a" meaning "x" and "y" and "b" meaning "z", become "\n[a]\nx\ny\n\n[b]\nz". Unlike
// the base info, each meaning has its own line and the last one gets no line end.
void appendCcMean(const QJsonObject& ccMean, QString& text) {
    const QJsonValue spellsValue = ccMean.value(QLatin1String(kSpellsKey));
    if (!spellsValue.isArray()) {
        return;
    }
    const QJsonArray spells = spellsValue.toArray();
    if (!spells.isEmpty()) {
        text += u'\n';
    }
    for (qsizetype i = 0; i < spells.size(); ++i) {
        if (spells.at(i).isObject()) {
            const QJsonObject spell = spells.at(i).toObject();
            const QString pinyin = textOf(spell, kSpellKey);
            if (!pinyin.isEmpty()) {
                text += QString::fromUtf8(kPronunciationFormat).arg(pinyin);
            }
            const QJsonValue meansValue = spell.value(QLatin1String(kMeansKey));
            if (meansValue.isArray()) {
                const QJsonArray means = meansValue.toArray();
                for (qsizetype m = 0; m < means.size(); ++m) {
                    const QJsonValue mean = means.at(m);
                    if (mean.isString() && !mean.toString().isEmpty()) {
                        text += mean.toString();
                        if (m + 1 < means.size()) {
                            text += u'\n';
                        }
                    }
                }
            }
        }
        if (i + 1 < spells.size()) {
            text += QLatin1String("\n\n");
        }
    }
}

} // namespace

WordDictionaryManager& WordDictionaryManager::sharedInstance() {
    std::unique_ptr<WordDictionaryManager>& slot = sharedSlot();
    if (!slot) {
        slot.reset(new WordDictionaryManager);
        // Runs after the slot is filled, not in the constructor: the refresh posts a notification,
        // and an observer calling sharedInstance() meanwhile must find this manager instead of
        // making a second one.
        slot->refreshDownloadDictionarys();
    }
    return *slot;
}

void WordDictionaryManager::resetSharedInstance() {
    // The manager goes first because it holds a plain pointer to the shared engine.
    sharedSlot().reset();
    platform::DictionaryEngine::resetShared();
}

WordDictionaryManager::WordDictionaryManager() {
    platform::DictionaryEngine& engine = platform::DictionaryEngine::shared();
    engine.setup();
    dictEngine_ = &engine;
}

WordDictionaryManager::~WordDictionaryManager() = default;

QString WordDictionaryManager::downloadUrlForFileName(const QString& fileName) {
    const QString base =
        ServerAddresses::base(kDownloadBaseDefaultsKey, QLatin1String(kDefaultDownloadPath));
    // An empty base gives an empty address rather than a bare "/cc.dic".
    if (base.isEmpty()) {
        return {};
    }
    const QString name = QString::fromLatin1(kArchiveNameFormat).arg(fileName);
    return base.endsWith(u'/') ? QString(base + name) : QString(base + u'/' + name);
}

QString WordDictionaryManager::onlineLookupUrl() {
    return ServerAddresses::base(kOnlineLookupDefaultsKey, QLatin1String(kDefaultOnlineLookupPath));
}

QString WordDictionaryManager::dictionaryFolder() {
    return QDir(platform::Paths::applicationSupportRoot())
        .filePath(QLatin1String(kDictionaryFolderName));
}

QString WordDictionaryManager::downloadFolder() {
    return QDir(platform::Paths::applicationSupportRoot())
        .filePath(QLatin1String(kDownloadFolderName));
}

bool WordDictionaryManager::isShowDownLoadView() const {
    return !failDictionarys_.empty();
}

bool WordDictionaryManager::hasSetupDictionary() const {
    // True for an empty list as well, but sharedInstance() fills the list before handing the
    // manager out.
    return std::all_of(dictionarys_.begin(), dictionarys_.end(),
                       [](const auto& dic) { return dic->hasAddToDictEngine(); });
}

void WordDictionaryManager::refreshDownloadDictionarys() {
    currentProgrees_ = 0;
    // The models are built once and kept, so later refreshes preserve the flag that says the
    // engine has accepted a dictionary. The addresses are also fixed at this point; a later change
    // of the setting does not reach existing models.
    if (dictionarys_.empty()) {
        for (const DictionaryListing& listing : kListing) {
            QVariantMap description;
            description.insert(QLatin1String(WordDictionaryModel::kDicNameKey),
                               QString::fromUtf8(listing.dicName));
            description.insert(QLatin1String(WordDictionaryModel::kFileNameKey),
                               QLatin1String(listing.fileName));
            description.insert(QLatin1String(WordDictionaryModel::kDicDownLoadUrlKey),
                               downloadUrlForFileName(QLatin1String(listing.fileName)));
            description.insert(QLatin1String(WordDictionaryModel::kFileSizeKey), listing.fileSize);
            auto dic = std::make_shared<WordDictionaryModel>(
                WordDictionaryModel::initWithDic(description));
            dic->setHasDownload(QFileInfo(installedPath(*dic)).isDir());
            dictionarys_.push_back(std::move(dic));
        }
    }
    // Both lists are rebuilt from the folders on disk, so whatever requestFinished() moved between
    // them counts only until here.
    succeeDictionarys_.clear();
    failDictionarys_.clear();
    for (const std::shared_ptr<WordDictionaryModel>& dic : dictionarys_) {
        const QString folder = installedPath(*dic);
        dic->setHasDownload(QFileInfo(folder).isDir());
        if (dic->hasDownload()) {
            // An accepted dictionary is not installed twice, while one the engine refused is
            // offered again at every refresh.
            if (!dic->hasAddToDictEngine()) {
                dic->setHasAddToDictEngine(dictEngine_->installDictionary(folder));
            }
            // Installed dictionaries count as already fetched: with only "ce_xiaobai" present,
            // progress starts at 1872499 / 8053221, about 0.23.
            currentProgrees_ += double(dic->fileSize()) / double(kTotalDownloadBytes);
            succeeDictionarys_.push_back(dic);
        } else {
            failDictionarys_.push_back(dic);
        }
    }
    // Posted last, so observers read finished lists and progress.
    platform::NotificationCenter::defaultCenter().post(
        QLatin1String(kDictionaryDownloadRefreshNotification));
}

void WordDictionaryManager::startDownloadDictionarysQueue() {
    if (isDownloading_) {
        return;
    }
    // Raised before the refresh, whose notification could lead an observer to ask for another run;
    // that call then returns at once. queueFinished() lowers it.
    isDownloading_ = true;
    refreshDownloadDictionarys();
    initDownloadQueue();
    // Destroys the requests of the previous run, so pointers to them must not be kept beyond this
    // point.
    networkQueue_.clear();
    for (const std::shared_ptr<WordDictionaryModel>& dic : dictionarys_) {
        if (dic->hasDownload()) {
            continue;
        }
        auto request = std::make_unique<DictionaryDownloadRequest>();
        request->dic = dic;
        const QString archive = archivePath(*dic);
        // Together with the disabled resume this makes the file start from its first byte, with
        // nothing left over from an earlier run.
        QFile::remove(archive);
        request->download =
            std::make_unique<platform::FileDownload>(QUrl(dic->dicDownLoadUrl()), archive);
        request->download->setResume(false);
        request->download->setHeaders(
            {{QByteArray(kAcceptEncodingHeader), QByteArray(kIdentityEncoding)}});
        // Stays valid when the unique_ptr moves into networkQueue_, since only the pointer moves;
        // the request lives until the queue is next cleared.
        DictionaryDownloadRequest* const raw = request.get();
        // The callback reports a running total, while request() wants increments: totals of 1000
        // and then 1500 pass on 1000 and 500. The counter is shared so that it outlives this loop
        // turn and survives copies of the callback.
        auto received = std::make_shared<qint64>(0);
        request->download->setProgressCallback([this, raw, received](qint64 bytes, qint64) {
            const qint64 delta = bytes - *received;
            *received = bytes;
            if (delta > 0) {
                this->request(raw, delta);
            }
        });
        request->download->setFinishedCallback(
            [this, raw](const platform::FileDownload::Result& result) {
                raw->finished = true;
                raw->statusCode = result.statusCode;
                // Both tests are needed, because an error page can arrive completely and still
                // carry another status, such as 404.
                raw->succeeded = result.ok() && result.statusCode == kHttpOk;
                finishRequest(raw);
            });
        networkQueue_.push_back(std::move(request));
    }
    if (networkQueue_.empty()) {
        // Nothing to fetch: the run still ends, on a later turn, as a queue would.
        platform::DispatchQueue::main()->async([] {
            // The manager may have been dropped before this turn comes; going through the slot
            // avoids creating a new one just to end the run.
            if (sharedSlot()) {
                sharedSlot()->queueFinished();
            }
        });
        return;
    }
    // Started only once every request is queued; otherwise an early finish could find all requests
    // known so far finished and end the run too soon.
    for (const auto& request : networkQueue_) {
        request->download->start();
    }
}

void WordDictionaryManager::initDownloadQueue() {
    // The queue itself is the list of the run's requests, each reporting back to the manager;
    // a failed one never stops the others.
    platform::Paths::ensureDirectory(downloadFolder());
}

void WordDictionaryManager::finishRequest(DictionaryDownloadRequest* request) {
    if (request->succeeded) {
        requestFinished(request);
    } else {
        requestFailed(request);
    }
    // Failed requests count as finished too, so the run ends after the last one whatever the
    // outcomes.
    const bool allFinished = std::all_of(networkQueue_.begin(), networkQueue_.end(),
                                         [](const auto& each) { return each->finished; });
    if (allFinished) {
        queueFinished();
    }
}

void WordDictionaryManager::requestFinished(DictionaryDownloadRequest* request) {
    const std::shared_ptr<WordDictionaryModel> dic = request->dic;
    if (!dic) {
        return;
    }
    // Marks the dictionary as fetched, not yet installed: this list tells
    // updateSucceeDictionarys() which archives to unpack. The search keeps a dictionary from being
    // listed twice.
    if (std::find(succeeDictionarys_.begin(), succeeDictionarys_.end(), dic) ==
        succeeDictionarys_.end()) {
        succeeDictionarys_.push_back(dic);
        failDictionarys_.erase(std::remove(failDictionarys_.begin(), failDictionarys_.end(), dic),
                               failDictionarys_.end());
    }
}

void WordDictionaryManager::requestFailed(DictionaryDownloadRequest* request) {
    // Whatever arrived (an error page, a part) is no package, and a run starts afresh.
    if (request->dic) {
        QFile::remove(archivePath(*request->dic));
    }
    if (request->download) {
        QFile::remove(request->download->temporaryPath());
    }
}

void WordDictionaryManager::queueFinished() {
    // Comes before the delegate call, so the lists passed on reflect what was installed; a
    // download that arrived but failed its package check is reported as failed.
    updateSucceeDictionarys();
    if (DictionaryDownloadDelegate* listener = delegate()) {
        listener->dictionaryDownloadFinish(this, succeeDictionarys_, failDictionarys_);
    }
    if (!failDictionarys_.empty()) {
        platform::ProgressHud::showErrorWithStatus(QString::fromUtf8(kDownloadFailedMessage));
    }
    // Lowered last, so a listener that asks for a new run from inside its callback is still turned
    // away.
    isDownloading_ = false;
}

void WordDictionaryManager::request(DictionaryDownloadRequest* request, qint64 didReceiveBytes) {
    // Adds to the share that refreshDownloadDictionarys() counted for installed dictionaries. The
    // cap holds the value at 1 when more bytes arrive than the listed sizes promise.
    currentProgrees_ =
        std::min(1.0, currentProgrees_ + double(didReceiveBytes) / double(kTotalDownloadBytes));
    if (DictionaryDownloadDelegate* listener = delegate()) {
        listener->requestDictionaryProgress(request, currentProgrees_);
    }
}

void WordDictionaryManager::updateSucceeDictionarys() {
    platform::Paths::ensureDirectory(dictionaryFolder());
    for (const std::shared_ptr<WordDictionaryModel>& dic : succeeDictionarys_) {
        const QString archive = archivePath(*dic);
        // Dictionaries installed before this run are in the list too, but have no archive waiting.
        if (!QFileInfo::exists(archive)) {
            continue;
        }
        installArchive(*dic);
        // Removed whether or not the installation worked; a rejected package has no folder, so the
        // refresh below lists its dictionary as missing unless an older folder is still there.
        QFile::remove(archive);
    }
    // Must stay outside the loop, because it clears the list being walked.
    refreshDownloadDictionarys();
}

bool WordDictionaryManager::installArchive(const WordDictionaryModel& dic) {
    // Unpacked and checked beside the downloads; only a package that passes moves into place,
    // so a bad download never leaves a folder that counts as present.
    const QTemporaryDir work(downloadFolder() + QLatin1String(kUnpackFolderPattern));
    // The temporary folder and anything left in it are deleted when this method returns, on every
    // path.
    if (!work.isValid()) {
        return false;
    }
    const QString unpacked = work.filePath(dic.fileName());
    if (!AsyUnzipEpubOperation::unzipArchive(archivePath(dic), unpacked)) {
        return false;
    }
    const std::optional<platform::DictionaryManifest> manifest =
        platform::DictionaryPackage::checkFolder(unpacked);
    // A well-formed package of the wrong kind is refused as well: an archive fetched as "cc" must
    // declare the kind listed for "cc".
    if (!manifest || manifest->kind != kindOf(dic.fileName())) {
        return false;
    }
    const QString target = installedPath(dic);
    // QDir::rename() fails when the target exists, so an older folder has to go first. This
    // happens only after the new package has passed its checks.
    if (QFileInfo::exists(target)) {
        QDir(target).removeRecursively();
    }
    return QDir().rename(unpacked, target);
}

void WordDictionaryManager::query(const QString& word, QueryCompletion completionBlock) {
    if (word.trimmed().isEmpty()) {
        completionBlock(QString::fromUtf8(kEmptyWordMessage), kCodeMessage);
        return;
    }
    if (!hasSetupDictionary()) {
        return;
    }
    // The word and the completion are captured by value, so the callback does not depend on this
    // call's arguments still existing.
    dictEngine_->lookupOffline(word, [word, completionBlock = std::move(completionBlock)](
                                         const QJsonValue& result, const QString& error) {
        if (error.isEmpty() && result.isObject()) {
            const QString text = queryResultParsing(result);
            if (!text.isEmpty()) {
                completionBlock(text, kCodeEntry);
                return;
            }
        }
        // Reached for every kind of offline miss: an engine error, a result that is no object, or
        // an entry that composes to empty text.
        if (NetworkUtil::IsEnableNetwork()) {
            sharedInstance().queryOnline(word, completionBlock);
        } else {
            completionBlock(QString::fromUtf8(kOfflineMissMessage), kCodeMessage);
        }
    });
}

void WordDictionaryManager::queryOnline(const QString& word, QueryCompletion completionBlock) {
    // Set before each online lookup, so a changed address setting applies to the next word without
    // a restart.
    dictEngine_->setOnlineAddress(QUrl(onlineLookupUrl()));
    dictEngine_->lookupOnline(word, [completionBlock = std::move(completionBlock)](
                                        const QJsonValue& result, const QString& error) {
        const QString text =
            error.isEmpty() && result.isObject() ? queryResultParsing(result) : QString();
        // An error, an unusable result and an empty entry all end in the same message, and the
        // completion gets kCodeMessage rather than kCodeEntry.
        if (text.isEmpty()) {
            completionBlock(QString::fromUtf8(kOnlineMissMessage), kCodeMessage);
        } else {
            completionBlock(text, kCodeEntry);
        }
    });
}

QString WordDictionaryManager::queryResultParsing(const QJsonValue& result) {
    const QJsonObject object = result.toObject();
    const QJsonValue status = object.value(QLatin1String(kStatusKey));
    const QJsonValue messageValue = object.value(QLatin1String(kMessageKey));
    // The status has to be the number 1; a string "1" is refused. A result that is no object
    // converts to an empty one and also ends here.
    if (!status.isDouble() || status.toDouble() != 1 || !messageValue.isObject()) {
        return {};
    }
    QString text;
    const QJsonObject message = messageValue.toObject();
    const QJsonValue baseInfo = message.value(QLatin1String(kBaseInfoKey));
    if (baseInfo.isObject()) {
        appendBaseInfo(baseInfo.toObject(), text);
    }
    const QJsonValue ccMean = message.value(QLatin1String(kCcMeanKey));
    if (ccMean.isObject()) {
        appendCcMean(ccMean.toObject(), text);
    }
    // The plain translation is a last resort, used only when neither section above added anything;
    // "abc" then gives "abc\n".
    if (text.isEmpty() && baseInfo.isObject()) {
        const QString translation = textOf(baseInfo.toObject(), kTranslateResultKey);
        if (!translation.isEmpty()) {
            text += QString::fromUtf8(kLineFormat).arg(translation);
        }
    }
    return text;
}
