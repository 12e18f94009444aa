// The gift message page and the trial book's full-version prompt.

#include "controller/bookshelf/read/BaseReadBookVC.h"

void BaseReadBookVC::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) {
    (void)dao;
    (void)userInfo;
}
