/*
 * Checks a list of book ids against the gateway batch by batch over a single reused request.
 * findEbookFileUpdateRequest sends the first batch and stores the remainder in nextRunBookIds_;
 * the two httpRequest callbacks take the next batch from there until it is empty. The results of a
 * batch replace those of the one before, so the delegate has to read them when it is told. The
 * object must be owned by a shared_ptr for the success callback to keep it alive.
 */
#include "src/controller/bookshelf/FindEbookFileUpdateDao.h"

#include "src/data/ServerValue.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ServerReply.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/core/VariantInteger.h"

#include <QtCore/QStringList>

#include <cmath>

namespace {

constexpr char kIdsKey[] = "ids";
constexpr char kUuidKey[] = "uuid";
constexpr char kResultListKey[] = "resultList";
constexpr char kEbookIdKey[] = "ebookId";
constexpr char kNeedUpdateKey[] = "needUpdate";
constexpr char kIdSeparator[] = ",";
// Reals beyond this cannot hold an exact id.
constexpr double kLargestExactReal = 9007199254740992.0;

QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

// A request without a setup model counts as foreign.
bool isOwnRequest(const QVHttpRequest& request) {
    return request.requestModel() && request.requestModel()->functionId() ==
                                         QLatin1String(FindEbookFileUpdateDao::kFunctionId);
}

} // namespace

FindEbookFileUpdateDao::FindEbookFileUpdateDao()
    : findEbookFileUpdateRequest_(QVHttpRequest::create()) {
    findEbookFileUpdateRequest_->setDelegate(this);
}

FindEbookFileUpdateDao::~FindEbookFileUpdateDao() {
    // Detached before cancelling, so that nothing the cancelling sets off reaches an object being
    // destroyed.
    findEbookFileUpdateRequest_->setDelegate(nullptr);
    findEbookFileUpdateRequest_->cancel();
}

void FindEbookFileUpdateDao::findEbookFileUpdateRequest(const QList<qint64>& bookIds) {
    // With 250 ids the first call sends 100 and keeps 150, the second sends 100 and keeps 50, and
    // the third sends 50 and keeps none, which clears hasMore.
    const QList<qint64> batch = bookIds.first(std::min(bookIds.size(), kBatchSize));
    nextRunBookIds_ = bookIds.mid(batch.size());
    setHasMore(!nextRunBookIds_.isEmpty());
    // An empty list has already cleared the remainder and hasMore, but it leaves a request in
    // flight running.
    if (batch.isEmpty()) {
        return;
    }
    QStringList ids;
    for (const qint64 id : batch) {
        ids.append(QString::number(id));
    }
    findEbookFileUpdateRequest_->cancel();
    const auto model = QVRequestSetupModel::model();
    model->setFunctionId(text(kFunctionId));
    model->setUrl(ServerAddresses::gateway());
    model->setParams(QVariantMap{{text(kIdsKey), ids.join(text(kIdSeparator))},
                                 {text(kUuidKey), ZODOdevUtils::uuid()}});
    findEbookFileUpdateRequest_->startRequestWithSetupModel(model);
}

void FindEbookFileUpdateDao::httpRequest(QVHttpRequest& request, const QVariantMap& responseData) {
    // The delegate may let go of this object while it hears of the batch.
    const std::shared_ptr<FindEbookFileUpdateDao> self = weak_from_this().lock();
    const QVariant code = responseData.value(text(ServerReply::kCodeKey));
    // An empty optional differs from 0, so a missing or unreadable code stops here just as a
    // nonzero one does.
    if (integerId(code) != 0 || !isOwnRequest(request)) {
        return;
    }
    const QVariantList results = responseData.value(text(kResultListKey)).toList();
    // With no results the delegate hears nothing and the earlier needUpdateBooks_ stays, yet the
    // next batch is still sent.
    if (!results.isEmpty()) {
        QList<qint64> needUpdate;
        for (const QVariant& result : results) {
            const QVariantMap entry = result.toMap();
            const std::optional<qint64> bookId = integerId(entry.value(text(kEbookIdKey)));
            if (bookId && ServerValue::toBool(entry.value(text(kNeedUpdateKey)))) {
                needUpdate.append(*bookId);
            }
        }
        needUpdateBooks_ = needUpdate;
        if (delegate()) {
            delegate()->didFinishDAO(*this, QVariantMap{{text(kFunctionIdKey), text(kFunctionId)}});
        }
    }
    if (!nextRunBookIds_.isEmpty()) {
        // Copied because the call takes its list by reference and assigns nextRunBookIds_ while it
        // runs.
        const QList<qint64> next = nextRunBookIds_;
        findEbookFileUpdateRequest(next);
    }
}

void FindEbookFileUpdateDao::httpRequest(QVHttpRequest& request, const QVariant& responseData,
                                         const NetError&) {
    // A reply with a code is the server's refusal, which ends the check; only a request that
    // never got an answer lets the next batch go.
    const bool refused = responseData.typeId() == QMetaType::QVariantMap &&
                         responseData.toMap().contains(text(ServerReply::kCodeKey));
    if (refused || !isOwnRequest(request) || nextRunBookIds_.isEmpty()) {
        return;
    }
    // The batch that failed is not asked again; only the remaining ids go out.
    const QList<qint64> next = nextRunBookIds_;
    findEbookFileUpdateRequest(next);
}

// Tries integers, then reals, then text: 42, 42.0 and "42" all give 42, while 42.5 and "42.0" give
// nothing.
std::optional<qint64> FindEbookFileUpdateDao::integerId(const QVariant& value) {
    const platform::VariantInteger integer = platform::VariantInteger::of(value);
    if (integer.kind == platform::VariantInteger::Kind::Fits) {
        return integer.value;
    }
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double real = value.toDouble();
        // Rules out NaN and infinities, then fractions, then magnitudes above the limit, which
        // also keeps the cast below within the range of qint64.
        if (std::isfinite(real) && std::trunc(real) == real &&
            std::fabs(real) <= kLargestExactReal) {
            return qint64(real);
        }
        return std::nullopt;
    }
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 id = value.toString().toLongLong(&ok);
        if (ok) {
            return id;
        }
    }
    return std::nullopt;
}
