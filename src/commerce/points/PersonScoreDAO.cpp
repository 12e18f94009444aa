/*
 * Runs six kinds of points request over one gateway and sorts their replies in a shared pair of
 * callbacks. Each public call picks its channel and passes it to start(), and the callbacks
 * recognise the kind again by the function id in the request's model. An index reply fills dataArr
 * before the delegate hears of it, while a claim reply travels wholly in the result map. The
 * loading flag is common to the six channels, so whichever reply comes first clears it.
 */
#include "src/commerce/points/PersonScoreDAO.h"

#include "src/commerce/points/AcountScoreManager.h"
#include "src/commerce/points/AwardModel.h"
#include "src/commerce/points/PointsValues.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/net/ServerAddresses.h"
#include "src/ui/RXExtention.h"

#include "platform/core/LocalizedStrings.h"

namespace scoredao {

using pointsvalues::boolOf;
using pointsvalues::integerOf;
using pointsvalues::valueOf;

constexpr char kScoreGiftsKey[] = "ScoreGifts";
// The reply's name for the sign-in state; the delegate receives the same value under
// kIsShowSignKey.
constexpr char kIsSignReplyKey[] = "isSign";
constexpr char kBookIdParam[] = "bookId";
constexpr char kReadTimeParam[] = "readTime";
constexpr char kEbookIdParam[] = "ebookId";
// Compared with the code's text form, so a numeric 0 and the text "0" both count as success.
constexpr char kSuccessCode[] = "0";
constexpr char kConnectionFailureKey[] = "A connection failure occurred";
constexpr double kErrorSeconds = 1;

QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

// A request without a model gives an empty id, which matches none of the function names: its
// success is read as a claim, and its lost connection is still announced.
QString functionIdOf(const QVHttpRequest& request) {
    return request.requestModel() ? request.requestModel()->functionId() : QString();
}

} // namespace scoredao

PersonScoreDAO::PersonScoreDAO()
    : indexRequest_(QVHttpRequest::create())
    , commentRequest_(QVHttpRequest::create())
    , notesRequest_(QVHttpRequest::create())
    , readTimeRequest_(QVHttpRequest::create())
    , shareRequest_(QVHttpRequest::create())
    , borrowShareRequest_(QVHttpRequest::create()) {
    // The list holds copies of the shared pointers, but they point at the same requests, so the
    // members themselves get the delegate.
    for (const auto& channel : {indexRequest_, commentRequest_, notesRequest_, readTimeRequest_,
                                shareRequest_, borrowShareRequest_}) {
        channel->setDelegate(this);
    }
}

PersonScoreDAO::~PersonScoreDAO() {
    for (const auto& channel : {indexRequest_, commentRequest_, notesRequest_, readTimeRequest_,
                                shareRequest_, borrowShareRequest_}) {
        // The delegate goes first, so that nothing raised by the cancel can reach an object that
        // is being destroyed.
        channel->setDelegate(nullptr);
        channel->cancel();
    }
}

// The request method is not set here, so the model's own choice applies. Parameters are set when
// there are some; the index and the plain share go without.
void PersonScoreDAO::start(QVHttpRequest& channel, const char* functionId,
                           const QVariantMap& params) {
    setLoadingData(true);
    const auto model = QVRequestSetupModel::model();
    model->setUrl(ServerAddresses::gateway());
    model->setFunctionId(scoredao::text(functionId));
    if (!params.isEmpty()) {
        model->setParams(params);
    }
    channel.startRequestWithSetupModel(model);
}

void PersonScoreDAO::getMyScoreIndex() {
    start(*indexRequest_, kMyScoreIndexFunction, {});
}

// bookID_ is copied into the parameters at this moment, so setting another book later does not
// alter a claim already started.
void PersonScoreDAO::commentGetScore() {
    start(*commentRequest_, kCommentGetScoreFunction,
          {{scoredao::text(scoredao::kBookIdParam), bookID_}});
}

void PersonScoreDAO::notesGetScore() {
    start(*notesRequest_, kNotesGetScoreFunction,
          {{scoredao::text(scoredao::kBookIdParam), bookID_}});
}

// Needs both setBookID and setReadTime beforehand; until they are called, the claim carries 0 for
// each.
void PersonScoreDAO::readTimeGetScore() {
    start(*readTimeRequest_, kReadTimeGetScoreFunction,
          {{scoredao::text(scoredao::kBookIdParam), bookID_},
           {scoredao::text(scoredao::kReadTimeParam), readTime_}});
}

void PersonScoreDAO::shareGetScore() {
    start(*shareRequest_, kShareGetScoreFunction, {});
}

// The id comes as an argument and is sent as "ebookId"; bookID_ is neither read nor changed.
void PersonScoreDAO::shareBorrowGetScoreWithEbookId(qint64 ebookId) {
    start(*borrowShareRequest_, kBuyBorrowShareGetScoreFunction,
          {{scoredao::text(scoredao::kEbookIdParam), ebookId}});
}

// This cancel and the four after it leave the gift list alone, unlike reloadData, which goes
// through the base reset.
void PersonScoreDAO::commentGetScoreReloadData() {
    commentRequest_->cancel();
}

void PersonScoreDAO::notesGetScoreReloadData() {
    notesRequest_->cancel();
}

void PersonScoreDAO::readTimeGetScoreReloadData() {
    readTimeRequest_->cancel();
}

void PersonScoreDAO::shareGetScoreReloadData() {
    shareRequest_->cancel();
}

void PersonScoreDAO::shareBorrowGetScoreReloadData() {
    borrowShareRequest_->cancel();
}

void PersonScoreDAO::reloadData() {
    // Index replies append to dataArr, so this reset has to come before a fresh getMyScoreIndex,
    // or the new gifts would be added after the old ones.
    QVBaseDAO::reloadData();
    indexRequest_->cancel();
}

void PersonScoreDAO::httpRequest(QVHttpRequest& request, const QVariantMap& responseData) {
    setLoadingData(false);
    QVariantMap result;
    const QString functionId = scoredao::functionIdOf(request);
    const QVariant code = scoredao::valueOf(responseData, kCodeKey);
    if (functionId == QLatin1String(kMyScoreIndexFunction)) {
        // Read before the loop because the filter depends on it: of gifts of types 1, 6 and 7, a
        // false value keeps 1, and a true value keeps 1 and 7.
        const bool isLottery = scoredao::boolOf(scoredao::valueOf(responseData, kIsLotteryKey));
        for (const QVariant& entry :
             scoredao::valueOf(responseData, scoredao::kScoreGiftsKey).toList()) {
            auto award = std::make_shared<AwardModel>(entry.toMap());
            if (award->awardType() == kHiddenAwardType ||
                (award->awardType() == kLotteryAwardType && !isLottery)) {
                continue;
            }
            // Stored as a std::shared_ptr<AwardModel> inside a QVariant, so readers must take it
            // out as exactly that type.
            dataArr().append(QVariant::fromValue(award));
        }
        result.insert(scoredao::text(kIsShowSignKey),
                      scoredao::boolOf(scoredao::valueOf(responseData, scoredao::kIsSignReplyKey)));
        // A total sent as the text "120.5" arrives as 120, and a missing one as 0.
        result.insert(scoredao::text(kScoreTotalKey),
                      scoredao::integerOf(scoredao::valueOf(responseData, kScoreTotalKey)));
        result.insert(scoredao::text(kIsLotteryKey), isLottery);
        // Passed on unconverted; when the reply has no record, the key is still there with an
        // empty value.
        result.insert(scoredao::text(kSignSuccessionResultKey),
                      scoredao::valueOf(responseData, kSignSuccessionResultKey));
    } else if (code.toString() == QLatin1String(scoredao::kSuccessCode)) {
        // A claim with another code gets no getScore entry, so its absence differs from a granted
        // 0.
        result.insert(scoredao::text(kGetScoreKey),
                      scoredao::integerOf(scoredao::valueOf(responseData, kGetScoreKey)));
    }
    // The server may have left a points message with the points it granted.
    if (scoredao::integerOf(scoredao::valueOf(responseData, kGetScoreKey)) > 0 &&
        AcountScoreManager::exists()) {
        // The test above reads the reply, not the result, so an index reply or a claim with
        // another code can lead here too. Checking exists() first keeps a reply from bringing the
        // manager into being.
        AcountScoreManager::sharedInstance().getUnreadMessage();
    }
    if (code.isValid()) {
        result.insert(scoredao::text(kCodeKey), code);
    }
    result.insert(scoredao::text(kFunctionIdKey), functionId);
    if (delegate()) {
        delegate()->didFinishDAO(*this, result);
    }
}

void PersonScoreDAO::httpRequest(QVHttpRequest& request, const QVariant& responseData,
                                 const NetError& errorMsg) {
    setLoadingData(false);
    QVariantMap result;
    const QString functionId = scoredao::functionIdOf(request);
    // A note is claimed as its editor closes: a lost connection there is not worth a word.
    if (errorMsg.code == NetError::kConnectionFailure &&
        functionId != QLatin1String(kNotesGetScoreFunction)) {
        // On this path the result carries the function id without a code, even if the reply had
        // one.
        RXExtention::showErrorWithStatusDuration(
            platform::localizedString(scoredao::text(scoredao::kConnectionFailureKey)),
            scoredao::kErrorSeconds);
    } else if (const QVariant code = scoredao::valueOf(responseData.toMap(), kCodeKey);
               !code.toString().isEmpty()) {
        // Reached by refusals and by a note claim that lost its connection. A code whose text is
        // empty is left out, while a numeric 0 reads as "0" and is kept.
        result.insert(scoredao::text(kCodeKey), code);
    }
    result.insert(scoredao::text(kFunctionIdKey), functionId);
    if (delegate()) {
        delegate()->didFailDAO(*this, result);
    }
}
