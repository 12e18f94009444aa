#include "src/data/SearchHistoryModel.h"

#include "src/data/KQResultSet.h"

std::shared_ptr<SearchHistoryModel>
SearchHistoryModel::initWithKQRSResult(const KQResultSet& rows) {
    auto model = std::make_shared<SearchHistoryModel>();
    model->userPin = rows.stringForColumn("user_pin");
    model->key = rows.stringForColumn("key");
    model->searchDate = rows.dateForColumn("search_date");
    return model;
}
