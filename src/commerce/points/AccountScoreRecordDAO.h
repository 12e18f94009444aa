#pragma once
// The user's points records from the general gateway ("lastWeekScore"), twenty a page, newest
// first as the server sends them. The owner gets {"datas": the page's records, "functionId"}
// or, on a failure, {"code": the error's code, "functionId"}; replies of other calls and
// cancelled requests report nothing. Main thread.

#include "src/commerce/orders/AccountScoreRecordModel.h"
#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>

#include <memory>

class QVHttpRequest;

class AccountScoreRecordDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    static constexpr char kFunctionId[] = "lastWeekScore";
    static constexpr char kDatasKey[] = "datas";
    static constexpr char kFunctionIdKey[] = "functionId";
    static constexpr char kCodeKey[] = "code";
    static constexpr qint64 kPageSize = 20;

    using Records = QList<AccountScoreRecordModel>;

    AccountScoreRecordDAO();
    ~AccountScoreRecordDAO() override;
    AccountScoreRecordDAO(const AccountScoreRecordDAO&) = delete;
    AccountScoreRecordDAO& operator=(const AccountScoreRecordDAO&) = delete;

    // The records of a "datas" entry.
    static Records recordsOf(const QVariantMap& userInfo);

    // Asks for currentPage; loadingData holds until the reply.
    void fetchData() override;
    // The base reset, then the running request is cancelled.
    void reloadData() override;

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    std::shared_ptr<QVHttpRequest> request_;
};

Q_DECLARE_METATYPE(AccountScoreRecordDAO::Records)
