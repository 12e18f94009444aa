#include "src/stats/BookReadStatsSyncDelegate.h"

#include "src/app/AppManager.h"
#include "src/app/ShellManagers.h"
#include "src/data/QVTeamInfoModel.h"
#include "src/data/ReadStatistics.h"
#include "src/data/UserPinProvider.h"
#include "src/net/ServerAddresses.h"
#include "src/util/DeviceIdentifierHelper.h"
#include "src/util/NetworkUtil.h"
#include "src/util/URICode.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"

#include <cmath>

namespace {

constexpr char kRowsKey[] = "rows";
constexpr char kUserPinKey[] = "userPin";

QString uploadKey(const char* latin1) {
    return QString::fromLatin1(latin1);
}

QString wholeSeconds(double seconds) {
    return QString::asprintf("%.0f", seconds);
}

QString secondsSince1970(const QDateTime& date) {
    return wholeSeconds(double(date.toMSecsSinceEpoch()) / 1000.0);
}

// "code" of a reply that is a JSON object holding one; nothing otherwise.
std::optional<qint64> replyCode(const QByteArray& body) {
    const auto reply = platform::Json::parseObject(body);
    if (!reply.ok()) {
        return std::nullopt;
    }
    const QVariant code = reply.value.value(uploadKey("code"));
    bool numeric = false;
    const qint64 value = code.toString().toLongLong(&numeric);
    if (!code.isValid() || platform::Json::isNull(code) || !numeric) {
        return std::nullopt;
    }
    return value;
}

} // namespace

BookReadStatsSyncDelegate& BookReadStatsSyncDelegate::sharedInstance() {
    static BookReadStatsSyncDelegate uploader;
    return uploader;
}

BookReadStatsSyncDelegate::BookReadStatsSyncDelegate()
    : queue_(std::make_unique<platform::HttpRequestQueue>()) {
    queue_->setRequestDidFinish([this](const auto& request) { onDidFinishSyncPerBatch(request); });
    queue_->setRequestDidFail([this](const auto& request) { onDidFailedSync(request); });
    queue_->setQueueDidFinish([this] { onDidFinishedQueue(); });
    queue_->go();
}

bool BookReadStatsSyncDelegate::isPushing() const {
    return preparing_ || queue_->requestsCount() > 0;
}

QString BookReadStatsSyncDelegate::userPin() const {
    return UserPinProvider::current();
}

QString BookReadStatsSyncDelegate::batchAddress(const QString& userPin) {
    // The pin is escaped, so "&" or "+" in it never splits or changes the query.
    return ServerAddresses::community() + uploadKey(kReadingDataResource) +
           uploadKey(kUserNameQuery) + URICode::escapeURIComponent(userPin);
}

void BookReadStatsSyncDelegate::markAllEbookNotSyncedOnce() {
    const QString marker = uploadKey(kMarkAllEbookNotSyncedKey);
    if (!NetworkUtil::IsEnableWIFI() || DeviceIdentifierHelper::getKeychainQuery(marker).toBool()) {
        return;
    }
    if (RXDBManager::sharedInstance().markAllEbookStatisticNotSynced()) {
        DeviceIdentifierHelper::save(marker, true);
    }
}

bool BookReadStatsSyncDelegate::syncStatistic() {
    if (!NetworkUtil::IsEnableNetwork() || isPushing() || !UserPinProvider::loggedIn()) {
        return false;
    }
    markAllEbookNotSyncedOnce();
    const QString pin = userPin();
    if (RXDBManager::sharedInstance().notSyncedStatisticCount(pin) == 0) {
        return false;
    }
    // What the batches carry besides the sessions is read here, on the main thread; the
    // sessions are read and the batches built on a background queue, so that thousands of
    // waiting sessions never hold the screen.
    BatchFrame frame{batchAddress(pin), pin, ZODOdevUtils::specialParams(), {}};
    if (const auto team = AppManager::sharedManager().teamInfo();
        team && team->isCompanyVersion()) {
        frame.company = {team->companyId(), team->deptId()};
    }
    preparing_ = true;
    platform::DispatchQueue::global()->async([this, frame] {
        const RXDBManager::ReadStatisticsList sessions =
            RXDBManager::sharedInstance().allNotSyncedStatistic(frame.userPin);
        // One reading of the progress per book for the whole upload.
        QHash<qint64, double> percents;
        std::vector<platform::HttpRequestQueue::Request> batches;
        for (size_t from = 0; from < sessions.size(); from += kBatchSize) {
            batches.push_back(makeBatch(
                sessions, from, std::min(sessions.size(), from + kBatchSize), frame, percents));
        }
        platform::DispatchQueue::main()->async([this, batches] { startBatches(batches); });
    });
    return true;
}

void BookReadStatsSyncDelegate::startBatches(
    const std::vector<platform::HttpRequestQueue::Request>& batches) {
    preparing_ = false;
    if (batches.empty()) {
        // The rows were sent or marked meanwhile: the upload that started ends at once.
        onDidFinishedQueue();
        return;
    }
    for (const auto& batch : batches) {
        queue_->addOperation(batch);
    }
    queue_->go();
}

QVariantMap BookReadStatsSyncDelegate::sessionEntry(const ReadStatistics& session) {
    QVariantMap entry;
    if (session.ebookID > 0) {
        entry.insert(uploadKey("book_id"), QString::number(session.ebookID));
    } else if (session.docID > 0) {
        entry.insert(uploadKey("document_id"), QString::number(session.docServerID));
    }
    entry.insert(uploadKey("start_time"), secondsSince1970(session.startDt));
    entry.insert(uploadKey("end_time"), secondsSince1970(session.endDt));
    entry.insert(uploadKey("length"), wholeSeconds(session.length));
    if (!session.startChapterItemRef.isEmpty()) {
        entry.insert(uploadKey("start_chapter"), session.startChapterItemRef);
        entry.insert(uploadKey("start_para_idx"), QString::number(session.startParaIdx));
    }
    if (!session.endChapterItemRef.isEmpty()) {
        entry.insert(uploadKey("end_chapter"), session.endChapterItemRef);
        entry.insert(uploadKey("end_para_idx"), QString::number(session.endParaIdx));
    }
    if (session.startPage > 0) {
        entry.insert(uploadKey("start_pdf_page"), session.startPage);
    }
    if (session.endPage > 0) {
        entry.insert(uploadKey("end_pdf_page"), session.endPage);
    }
    return entry;
}

platform::HttpRequestQueue::Request
BookReadStatsSyncDelegate::makeBatch(const std::vector<std::shared_ptr<ReadStatistics>>& sessions,
                                     size_t from, size_t to, const BatchFrame& frame,
                                     QHash<qint64, double>& percents) {
    RXDBManager& db = RXDBManager::sharedInstance();
    const auto percentOf = [&](qint64 entity) {
        const auto known = percents.constFind(entity);
        return known != percents.cend() ? *known
                                        : *percents.insert(entity, db.totalPercentInBook(entity));
    };
    QVariantList data;
    QVariantList bookPercent;
    QVariantList rows;
    for (size_t i = from; i < to; ++i) {
        const ReadStatistics& session = *sessions[i];
        data.append(sessionEntry(session));
        rows.append(QVariant(QVariantList{session.dbID, session.endDt}));
        if (session.ebookID > 0) {
            if (const double percent = percentOf(session.ebookID); percent >= kFinishedPercent) {
                bookPercent.append(QVariantMap{{uploadKey("book_id"), session.ebookID},
                                               {uploadKey("percent"), percent}});
            }
        }
        if (session.docServerID > 0) {
            if (const double percent = percentOf(-std::abs(session.docID));
                percent >= kFinishedPercent) {
                bookPercent.append(QVariantMap{{uploadKey("document_id"), session.docServerID},
                                               {uploadKey("percent"), percent}});
            }
        }
    }
    auto batch = std::make_shared<platform::QueuedHttpRequest>();
    batch->request = platform::HttpRequest(QUrl(frame.address), platform::HttpMethod::Post);
    batch->request.body = platform::FormBody{};
    batch->request.timeoutSeconds = kRequestTimeoutSeconds;
    batch->request.addFormField(uploadKey("data"),
                                QString::fromUtf8(platform::Json::serialize(data).value));
    if (!bookPercent.isEmpty()) {
        batch->request.addFormField(
            uploadKey("book_percent"),
            QString::fromUtf8(platform::Json::serialize(bookPercent).value));
    }
    for (auto it = frame.device.cbegin(); it != frame.device.cend(); ++it) {
        batch->request.addFormField(it.key(), it.value().toString());
    }
    if (frame.company) {
        batch->request.addFormField(uploadKey("company_id"), QString::number(frame.company->first));
        batch->request.addFormField(uploadKey("dept_id"), QString::number(frame.company->second));
    }
    batch->userInfo.insert(uploadKey(kLastDtKey), sessions[to - 1]->endDt);
    batch->userInfo.insert(uploadKey(kRowsKey), rows);
    batch->userInfo.insert(uploadKey(kUserPinKey), frame.userPin);
    return batch;
}

void BookReadStatsSyncDelegate::onDidFinishSyncPerBatch(
    const platform::HttpRequestQueue::Request& request) {
    const QVariant lastDt = request->userInfo.value(uploadKey(kLastDtKey));
    const std::optional<qint64> code = replyCode(request->response.body);
    // Only a batch the server accepted is marked; an error page, an empty body or a reply
    // without "code" marks nothing and the batch goes again next time.
    if (!lastDt.isValid() || lastDt.isNull() || code != 0) {
        return;
    }
    std::vector<RXDBManager::SentStatistic> sent;
    for (const QVariant& row : request->userInfo.value(uploadKey(kRowsKey)).toList()) {
        const QVariantList pair = row.toList();
        sent.push_back({pair.value(0).toLongLong(), pair.value(1).toDateTime()});
    }
    RXDBManager::sharedInstance().markStatisticsAsSync(
        sent, request->userInfo.value(uploadKey(kUserPinKey)).toString());
}

void BookReadStatsSyncDelegate::onDidFailedSync(const platform::HttpRequestQueue::Request&) {
    platform::NotificationCenter::defaultCenter().post(
        uploadKey(ShellManagers::kReadStatisticFailedNotification));
    // The batches after a failed one are not sent now: the next upload sends them.
    queue_->cancelAllOperations();
}

void BookReadStatsSyncDelegate::onDidFinishedQueue() {
    platform::NotificationCenter::defaultCenter().post(
        uploadKey(ShellManagers::kReadStatisticDidSyncNotification));
}
