#include "src/controller/bookshelf/LocalBooksVC.h"

void LocalBooksVC::didFinishDAO(QVBaseDAO& /*dao*/,
                                const std::optional<QVariantMap>& /*userInfo*/) {}
