/*
 * Turns a failed store transaction into a flat record, keeps it in a property-list file, and
 * passes new failures to analytics and, for a logged-in user, reports not yet accepted to the
 * feedback service. The record and the report text are built on the caller's thread; a block on
 * the global queue compares them with the log, writes, and decides on sending. One list holds both
 * kinds of entry: maps are failures already counted, strings are reports the service has accepted.
 * Queued blocks and reply handlers each hold a pointer to the log, so it outlives a reset while
 * they still need it.
 */
#include "src/commerce/payment/WalletKitLogFailedTransaction.h"

#include "src/data/UserPinProvider.h"
#include "src/net/NetError.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "platform/net/Reachability.h"
#include "platform/sdk/analytics/AnalyticsClient.h"

#include <QtCore/QDir>
#include <QtCore/QSet>

#include <memory>
#include <mutex>

namespace {

constexpr char kTransactionID[] = "transactionID";
constexpr char kProductID[] = "productID";
constexpr char kReceipt[] = "receipt";
constexpr char kTransactionError[] = "transactionError";
constexpr char kTransactionDate[] = "transactionDate";
constexpr char kNetwork[] = "network";
constexpr char kNone[] = "null";
constexpr char kNoError[] = "no error";
constexpr char kNoDate[] = "0";
// The word " not" brings its own leading space, so %2 and %4 can be empty: "qv_server is
// reachable." or "qv_server is not reachable.".
constexpr char kNetworkFormat[] = "%1 is%2 reachable. \n%3 is%4 reachable. \nvia %5";
constexpr char kOrderServer[] = "qv_server";
constexpr char kCommunityServer[] = "rx_server";
constexpr char kNot[] = " not";
constexpr char kWiFi[] = "Wi-Fi";
constexpr char kOther[] = "other";
// The "+0000" is literal text, not a computed offset; it holds because recordOf converts the date
// to UTC first.
constexpr char kDateFormat[] = "yyyy-MM-dd HH:mm:ss +0000";
constexpr char kErrorFormat[] = "IAP error:%1; receipt lenght:%2; ";
// Accepted reports are recognised by their whole text, so a change to this wording or to
// kErrorFormat makes the stored ones differ and sends known failures again.
constexpr char kReportFormat[] =
    "IAP失败:\n我的pin是 %1 , 商品ID: %2, 交易号: %3, 交易时间:%4。其他信息:%5";
// The feedback fields of a failure report.
constexpr char kPartnerKey[] = "partner";
constexpr char kPartner[] = "0";
constexpr char kQTypeKey[] = "qtype";
constexpr char kQType[] = "5";
constexpr char kMemoKey[] = "memo";
constexpr char kQQKey[] = "qq";
constexpr char kQQ[] = "000000000";

QString latin1(const char* text) {
    return QString::fromLatin1(text);
}

// The log in memory. One lock serialises every read and write, in memory and on disk: the
// background blocks and the feedback replies on the main thread both append.
struct FailureLog {
    std::mutex mutex;
    bool loaded = false;
    QVariantList entries;
    // Reports sent and not yet answered: an equal failure meanwhile does not send it twice.
    QSet<QString> sending;

    // The caller holds the mutex. This must come before any use of entries: an append to an
    // unloaded list followed by writeLocked would replace the file with that single entry.
    void loadLocked(const QString& path) {
        if (loaded) {
            return;
        }
        loaded = true;
        // A missing or unreadable file starts an empty log; the next write replaces it.
        entries = platform::PropertyList::readFile(path).toList();
    }
    void writeLocked(const QString& path) const {
        platform::Paths::ensureDirectory(QFileInfo(path).absolutePath());
        platform::PropertyList::writeFile(entries, path);
    }
};

std::mutex& sharedLogMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<FailureLog>& sharedLogSlot() {
    static std::shared_ptr<FailureLog> log;
    return log;
}

// Hands out a copy of the pointer. The slot's lock is released before a caller takes the log's own
// mutex, so the two are not held together.
std::shared_ptr<FailureLog> sharedLog() {
    const std::lock_guard lock(sharedLogMutex());
    std::shared_ptr<FailureLog>& log = sharedLogSlot();
    if (!log) {
        log = std::make_shared<FailureLog>();
    }
    return log;
}

QString networkText() {
    // The platform reports one reachability for every host.
    const platform::Reachability& reachability = platform::Reachability::shared();
    const QString reachable = reachability.isReachable() ? QString() : latin1(kNot);
    return latin1(kNetworkFormat)
        .arg(latin1(kOrderServer), reachable, latin1(kCommunityServer), reachable,
             latin1(reachability.isReachableViaWiFi() ? kWiFi : kOther));
}

QString textForm(const QVariantMap& map) {
    return QString::fromUtf8(platform::Json::serialize(map).value);
}

// Call it with the log's mutex free, since both handlers lock it themselves. The report text is
// stored only on success, and that stored text is what stops later sends.
void sendReport(const std::shared_ptr<FailureLog>& log, const QString& report,
                const QString& path) {
    const QVariantMap parameters{{latin1(kPartnerKey), latin1(kPartner)},
                                 {latin1(kQTypeKey), latin1(kQType)},
                                 {latin1(kMemoKey), report},
                                 {latin1(kQQKey), latin1(kQQ)}};
    ZODOdevAPIClient::defaultClient().SecurePOST(
        latin1(WalletKitFailureLog::kFeedbackFunction), ServerAddresses::gateway(), parameters,
        [log, report, path](const QVariant&) {
            const std::lock_guard lock(log->mutex);
            // Leaving the in-flight set and joining the entries happen under one lock, so no block
            // can find the report in neither place and send it twice.
            log->sending.remove(report);
            log->loadLocked(path);
            if (!log->entries.contains(report)) {
                log->entries.append(report);
                log->writeLocked(path);
            }
        },
        // Not kept: the next equal failure tries the report again.
        [log, report](const NetError&, const QVariant&) {
            const std::lock_guard lock(log->mutex);
            log->sending.remove(report);
        });
}

} // namespace

QVariantMap WalletKitFailureLog::recordOf(const platform::store::TransactionPtr& transaction,
                                          const QVariantMap& extra) {
    // The fixed keys are inserted after extra, so they win over a key of the same name. A null
    // transaction still gives a full record: "null" for both ids, receipt 0, "no error" and date
    // "0".
    QVariantMap record = extra;
    const QString identifier = transaction ? transaction->transactionIdentifier() : QString();
    const QString product = transaction ? transaction->payment().productIdentifier : QString();
    const QDateTime date = transaction ? transaction->transactionDate() : QDateTime();
    record.insert(latin1(kTransactionID), identifier.isEmpty() ? latin1(kNone) : identifier);
    record.insert(latin1(kProductID), product.isEmpty() ? latin1(kNone) : product);
    record.insert(latin1(kReceipt),
                  qint64(transaction ? transaction->transactionReceipt().size() : 0));
    record.insert(latin1(kTransactionError), transaction && transaction->error()
                                                 ? transaction->error()->localizedDescription
                                                 : latin1(kNoError));
    record.insert(latin1(kTransactionDate),
                  date.isValid() ? date.toUTC().toString(latin1(kDateFormat)) : latin1(kNoDate));
    // The network text takes part in the comparison of records: the same failure over Wi-Fi and
    // over another connection makes two entries.
    record.insert(latin1(kNetwork), networkText());
    // As the file gives it back, so that an equal failure compares equal after a restart.
    return platform::PropertyList::normalized(record).value_or(QVariant(record)).toMap();
}

QString WalletKitFailureLog::reportTextOf(const QVariantMap& record, const QVariantMap& extra,
                                          const QString& label) {
    QString other = latin1(kErrorFormat)
                        .arg(record.value(latin1(kTransactionError)).toString(),
                             record.value(latin1(kReceipt)).toString());
    if (!extra.isEmpty()) {
        other += textForm(extra);
    }
    // The five values are substituted in one pass, so a "%1" inside a product id or an error text
    // stays as it is.
    return QString::fromUtf8(kReportFormat)
        .arg(label, record.value(latin1(kProductID)).toString(),
             record.value(latin1(kTransactionID)).toString(),
             record.value(latin1(kTransactionDate)).toString(), other);
}

QString WalletKitFailureLog::filePath() {
    return QDir(platform::Paths::applicationSupportRoot()).filePath(latin1(kFileName));
}

QVariantList WalletKitFailureLog::entries() {
    const std::shared_ptr<FailureLog> log = sharedLog();
    const std::lock_guard lock(log->mutex);
    log->loadLocked(filePath());
    return log->entries;
}

void WalletKitFailureLog::resetShared() {
    const std::lock_guard lock(sharedLogMutex());
    sharedLogSlot().reset();
}

void WalletKitLogFailedTransaction(const platform::store::TransactionPtr& transaction,
                                   const QVariantMap& extra) {
    // What depends on the moment and the session is read now, on the caller's thread.
    const QVariantMap record = WalletKitFailureLog::recordOf(transaction, extra);
    const bool loggedIn = UserPinProvider::loggedIn();
    const QString pin = UserPinProvider::current();
    // The label goes into the report but not into the record: the same failure under two pins is
    // one record and one analytics event, yet two reports.
    const QString label = loggedIn && !pin.isEmpty() ? pin : ZODOdevUtils::uuid();
    const QString report = WalletKitFailureLog::reportTextOf(record, extra, label);
    const QString path = WalletKitFailureLog::filePath();
    const std::shared_ptr<FailureLog> log = sharedLog();
    platform::DispatchQueue::global()->async([log, record, loggedIn, label, report, path] {
        bool send = false;
        {
            const std::lock_guard lock(log->mutex);
            log->loadLocked(path);
            // Check, event and append share the lock, so of two equal failures running at once
            // only the first is counted.
            if (!log->entries.contains(QVariant(record))) {
                platform::AnalyticsClient::eventsAndPages().event(
                    latin1(WalletKitFailureLog::kAnalyticsEvent), label, record);
                log->entries.append(record);
                log->writeLocked(path);
            }
            // Decided apart from whether the record was new: a known failure whose report was not
            // accepted, or that first occurred while logged out, is sent now.
            send = loggedIn && !log->entries.contains(QVariant(report)) &&
                   !log->sending.contains(report);
            if (send) {
                log->sending.insert(report);
            }
        }
        if (send) {
            sendReport(log, report, path);
        }
    });
}
