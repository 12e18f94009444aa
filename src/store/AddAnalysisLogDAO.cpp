/*
 * Sends three kinds of usage log, each over its own request channel, and reports each answer to
 * the delegate as no more than a code. The submit methods choose the channel and parameters, send
 * raises the loading flag and starts the request, and the two httpRequest overloads lower the flag
 * on an answer or an error. The object is the delegate of its channels from construction until
 * destruction.
 */
#include "src/store/AddAnalysisLogDAO.h"

#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/util/URICode.h"

namespace {

// What the owner hears of an answer without a code.
constexpr char kSearchLogMissingCode[] = "-1";

} // namespace

AddAnalysisLogDAO::AddAnalysisLogDAO()
    : requestSubmitKeyWord_(QVHttpRequest::create())
    , requestSubmitBookId_(QVHttpRequest::create())
    , requestSubmitSentBookBtn_(QVHttpRequest::create()) {
    for (const auto& channel : channels()) {
        channel->setDelegate(this);
    }
}

AddAnalysisLogDAO::~AddAnalysisLogDAO() {
    for (const auto& channel : channels()) {
        // Detached before the cancel, so that nothing the cancel sets off can call into an object
        // being destroyed.
        channel->setDelegate(nullptr);
        channel->cancel();
    }
}

void AddAnalysisLogDAO::submitLogWithKeyWord(const QString& keyWord) {
    // An empty word starts no request, so the loading flag stays as it was and the delegate hears
    // nothing.
    if (keyWord.isEmpty()) {
        return;
    }
    send(*requestSubmitKeyWord_, kKeyWordLogFunctionId,
         {{QStringLiteral("keyWord"), URICode::escapeURIComponent(keyWord)},
          {QStringLiteral("type"), type_}});
}

void AddAnalysisLogDAO::submitLogWithKeyWord(const QString& keyWord, qint64 bookId) {
    if (keyWord.isEmpty()) {
        return;
    }
    // Goes over a different channel from the word-only log, so each has its own request object.
    send(*requestSubmitBookId_, kBookLogFunctionId,
         {{QStringLiteral("bookId"), bookId},
          {QStringLiteral("keyWord"), URICode::escapeURIComponent(keyWord)},
          {QStringLiteral("type"), type_}});
}

void AddAnalysisLogDAO::submitLogWithSentBookBtn() {
    send(*requestSubmitSentBookBtn_, kSentBookBtnFunctionId, {});
}

void AddAnalysisLogDAO::send(QVHttpRequest& channel, const char* functionId,
                             const QVariantMap& params) {
    // Raised before the start, so that an answer arriving during the start is not followed by a
    // late true.
    setLoadingData(true);
    const auto model = QVRequestSetupModel::model();
    model->setFunctionId(QString::fromLatin1(functionId));
    // The button log passes no parameters, so the model then keeps whatever it began with.
    if (!params.isEmpty()) {
        model->setParams(params);
    }
    model->waitDailog(false, true);
    channel.startRequestWithSetupModel(model);
}

void AddAnalysisLogDAO::reloadData() {
    QVBaseDAO::reloadData();
    // Stops what is still running and submits nothing again; new logs come only from the submit
    // methods.
    for (const auto& channel : channels()) {
        channel->cancel();
    }
}

void AddAnalysisLogDAO::httpRequest(QVHttpRequest&, const QVariantMap& responseData) {
    setLoadingData(false);
    const QString code = QString::fromLatin1(kCodeKey);
    const QVariant replyCode = responseData.value(code);
    if (delegate()) {
        // The test is for a missing code only: a numeric 0 is passed on as the text "0", and an
        // empty text stays empty.
        delegate()->didFinishDAO(
            *this,
            QVariantMap{{code, replyCode.isValid() ? replyCode.toString()
                                                   : QString::fromLatin1(kSearchLogMissingCode)}});
    }
}

void AddAnalysisLogDAO::httpRequest(QVHttpRequest&, const QVariant&, const NetError& errorMsg) {
    setLoadingData(false);
    if (delegate()) {
        // The code goes out as errorMsg holds it, without the conversion to text that answers get,
        // so a delegate should not count on one type for both.
        delegate()->didFailDAO(*this, {{QString::fromLatin1(kCodeKey), errorMsg.code}});
    }
}
