/*
 * Keeps one request channel for a store DAO, which is the channel's delegate from construction to
 * destruction.
 */
#include "src/store/BSBaseDAO.h"

#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"

BSBaseDAO::BSBaseDAO()
    : request_(QVHttpRequest::create()) {
    request_->setDelegate(this);
}

BSBaseDAO::~BSBaseDAO() {
    // Detached before the cancel, so that cancelling cannot call back into an object being
    // destroyed.
    request_->setDelegate(nullptr);
    request_->cancel();
}

void BSBaseDAO::startGet(const QString& functionId, const QVariantMap& params) {
    const auto model = QVRequestSetupModel::model();
    model->setFunctionId(functionId);
    model->setParams(params);
    model->setRequestMethod(QString::fromLatin1(QVRequestSetupModel::kGET));
    model->waitDailog(false, true);
    request_->startRequestWithSetupModel(model);
}
