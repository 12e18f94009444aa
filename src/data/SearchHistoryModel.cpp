/*
 * Makes a search entry either from a stored row, keeping its date, or from a map, stamped with the
 * current time.
 */
#include "src/data/SearchHistoryModel.h"

#include "src/data/KQResultSet.h"

#include "platform/core/Clock.h"

std::shared_ptr<SearchHistoryModel>
SearchHistoryModel::initWithKQRSResult(const KQResultSet& rows) {
    auto model = std::make_shared<SearchHistoryModel>();
    model->userPin = rows.stringForColumn("user_pin");
    model->key = rows.stringForColumn("key");
    model->searchDate = rows.dateForColumn("search_date");
    return model;
}

std::shared_ptr<SearchHistoryModel> SearchHistoryModel::initWithDic(const QVariantMap& dic) {
    auto model = std::make_shared<SearchHistoryModel>();
    model->userPin = dic.value(QStringLiteral("userPin")).toString();
    // A missing key gives an empty text, and the entry is still made.
    model->key = dic.value(QStringLiteral("key")).toString();
    // Read through the platform clock, not Qt's own, so the time follows whichever clock is
    // current.
    model->searchDate = platform::Clock::current().now();
    return model;
}
