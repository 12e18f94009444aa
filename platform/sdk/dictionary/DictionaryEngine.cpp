/*
 * Keeps one open database per dictionary kind and answers word lookups from them or over HTTP. An
 * install passes the folder through DictionaryPackage::checkFolder before opening its database, so
 * a refused folder leaves the installed ones as they were. An offline lookup normalises the word,
 * picks the bilingual dictionary by script and joins its part with the Chinese one in a single
 * message. Offline answers and the missing-address error are posted to the main queue, while a
 * sent request completes from the HTTP client's callback.
 */
#include "platform/sdk/dictionary/DictionaryEngine.h"

#include "platform/core/DispatchQueue.h"
#include "platform/net/HttpClient.h"
#include "platform/sdk/dictionary/DictionaryDatabase.h"
#include "platform/sdk/dictionary/DictionaryPackage.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>

namespace platform {

namespace {

constexpr char kStatusKey[] = "status";
constexpr char kMessageKey[] = "message";
constexpr char kBaseInfoKey[] = "baseInfo";
constexpr char kCcMeanKey[] = "cc_mean";
constexpr char kWordQueryItem[] = "word";
constexpr int kStatusFound = 1;
constexpr int kStatusNotFound = 0;
constexpr int kHttpOk = 200;

// A function-local static, so shared() and resetShared() work on the same pointer and it exists
// from first use.
std::unique_ptr<DictionaryEngine>& sharedSlot() {
    static std::unique_ptr<DictionaryEngine> slot;
    return slot;
}

// Han ideographs (with their extensions and compatibility forms), kana and Hangul.
bool isCjk(char32_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool hasCjk(const QString& word) {
    // toUcs4 joins surrogate pairs. Tested by UTF-16 unit, U+20000 would be D840 and DC00, neither
    // of which lies in a range of isCjk.
    for (const char32_t c : word.toUcs4()) {
        if (isCjk(c)) {
            return true;
        }
    }
    return false;
}

// Posts the completion instead of calling it, so it runs after the lookup call has returned.
void deliver(DictionaryEngine::Completion completion, QJsonValue result, QString error) {
    DispatchQueue::main()->async([completion = std::move(completion), result = std::move(result),
                                  error = std::move(error)] { completion(result, error); });
}

} // namespace

struct DictionaryEngine::Installed {
    // Kind ("ec", "ce", "cc") -> its open database.
    QMap<QString, std::shared_ptr<DictionaryDatabase>> byKind;

    // Reads one object out of the stored body. A kind not installed, an unknown headword, a body
    // that does not parse and a value of another type all come back as null, so callers need just
    // isObject().
    QJsonValue member(const QString& kind, const QString& headword, const char* key) const {
        const std::shared_ptr<DictionaryDatabase> database = byKind.value(kind);
        if (!database) {
            return {};
        }
        const std::optional<QByteArray> body = database->body(headword);
        if (!body) {
            return {};
        }
        const QJsonValue value = QJsonDocument::fromJson(*body).object().value(QLatin1String(key));
        return value.isObject() ? value : QJsonValue();
    }
};

DictionaryEngine& DictionaryEngine::shared() {
    std::unique_ptr<DictionaryEngine>& slot = sharedSlot();
    if (!slot) {
        slot = std::make_unique<DictionaryEngine>();
    }
    return *slot;
}

// References handed out by shared() are dead after this; the next shared() builds a fresh engine.
void DictionaryEngine::resetShared() {
    sharedSlot().reset();
}

DictionaryEngine::DictionaryEngine()
    : installed_(std::make_unique<Installed>()) {}

// Defaulted here, where Installed is complete, because unique_ptr needs the full type to delete
// it.
DictionaryEngine::~DictionaryEngine() = default;

void DictionaryEngine::setup() {
    setUp_ = true;
}

bool DictionaryEngine::installDictionary(const QString& folder) {
    // Counted before the checks, so refused folders count too.
    ++installCount_;
    const std::optional<DictionaryManifest> manifest = DictionaryPackage::checkFolder(folder);
    if (!manifest) {
        return false;
    }
    std::shared_ptr<DictionaryDatabase> database = DictionaryDatabase::openReadOnly(
        QDir(folder).filePath(QLatin1String(DictionaryPackage::kDatabaseName)));
    if (!database) {
        return false;
    }
    // Replacing a kind drops the map's hold on the former database, which closes once no one else
    // shares it.
    installed_->byKind.insert(manifest->kind, std::move(database));
    return true;
}

bool DictionaryEngine::hasKind(const QString& kind) const {
    return installed_->byKind.contains(kind);
}

QJsonValue DictionaryEngine::lookupOfflineNow(const QString& word) const {
    const QString headword = DictionaryPackage::normalizedHeadword(word);
    QJsonObject message;
    // A blank word skips both dictionaries and ends as status 0.
    if (!headword.isEmpty()) {
        // One CJK character is enough: "abc中" goes to "ce", "abc" to "ec".
        const QString bilingual =
            QLatin1String(hasCjk(headword) ? DictionaryPackage::kKindChineseEnglish
                                           : DictionaryPackage::kKindEnglishChinese);
        const QJsonValue baseInfo = installed_->member(bilingual, headword, kBaseInfoKey);
        if (baseInfo.isObject()) {
            message.insert(QLatin1String(kBaseInfoKey), baseInfo);
        }
        // Asked for every script and whether or not the bilingual part was found; either part
        // alone gives status 1.
        const QJsonValue ccMean = installed_->member(
            QLatin1String(DictionaryPackage::kKindChineseChinese), headword, kCcMeanKey);
        if (ccMean.isObject()) {
            message.insert(QLatin1String(kCcMeanKey), ccMean);
        }
    }
    QJsonObject result;
    if (message.isEmpty()) {
        result.insert(QLatin1String(kStatusKey), kStatusNotFound);
    } else {
        result.insert(QLatin1String(kStatusKey), kStatusFound);
        result.insert(QLatin1String(kMessageKey), message);
    }
    return result;
}

void DictionaryEngine::lookupOffline(const QString& word, Completion completion) {
    // The answer is composed now and only its delivery waits, so a later install does not change
    // it.
    deliver(std::move(completion), lookupOfflineNow(word), QString());
}

void DictionaryEngine::lookupOnline(const QString& word, Completion completion) {
    if (!onlineAddress_.isValid() || onlineAddress_.isEmpty()) {
        deliver(std::move(completion), QJsonValue(), QStringLiteral("no online lookup address"));
        return;
    }
    QUrl url = onlineAddress_;
    // Keeps a query the address already has: with "a=1" and the word "日" the result is
    // "a=1&word=%E6%97%A5". Encoding the word first stops an "&" or "=" inside it from splitting
    // the query, and StrictMode takes the text as already encoded.
    QString query = url.query(QUrl::FullyEncoded);
    if (!query.isEmpty()) {
        query += u'&';
    }
    query +=
        QLatin1String(kWordQueryItem) + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(word));
    url.setQuery(query, QUrl::StrictMode);
    // The callback holds the completion and not the engine, so it does not need the engine to
    // outlive the request.
    HttpClient::shared().send(
        HttpRequest(url), [completion = std::move(completion)](const HttpResponse& response) {
            if (response.error.isError()) {
                completion(QJsonValue(), response.error.message);
                return;
            }
            if (response.statusCode != kHttpOk) {
                completion(QJsonValue(),
                           QStringLiteral("the lookup answered %1").arg(response.statusCode));
                return;
            }
            QJsonParseError parseError;
            const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
            if (!document.isObject()) {
                completion(QJsonValue(), QStringLiteral("the lookup answered no JSON object"));
                return;
            }
            completion(document.object(), QString());
        });
}

} // namespace platform
