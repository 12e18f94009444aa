#pragma once
// One keyword a user searched in the store, with when it was last searched.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

class KQResultSet;

struct SearchHistoryModel {
    QString key;
    QDateTime searchDate;
    QString userPin;

    // The keyword of the cursor's current searchhistory row.
    static std::shared_ptr<SearchHistoryModel> initWithKQRSResult(const KQResultSet& rows);
    // "userPin" and "key" of `dic`, searched now (a date in `dic` is not read).
    static std::shared_ptr<SearchHistoryModel> initWithDic(const QVariantMap& dic);
};
