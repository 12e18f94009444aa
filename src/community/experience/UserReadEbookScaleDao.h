#pragma once
// The logged-in user's reading record from the gateway ("userReadEBookScale"): the first visit,
// the server's time, the number of books read and the books read per category. Main thread.

#include "src/community/experience/ReadCategory.h"
#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>

#include <memory>

class UserReadEbookScaleDao : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    static constexpr char kFunctionId[] = "userReadEBookScale";
    static constexpr char kCodeKey[] = "code";

    UserReadEbookScaleDao();
    // Cancels the call in flight and detaches from it.
    ~UserReadEbookScaleDao() override;

    qint64 bookTotalCount() const { return bookTotalCount_; }
    // Invalid when the reply had none.
    const QDateTime& fistAccessDt() const { return fistAccessDt_; }
    const QDateTime& currentTime() const { return currentTime_; }
    const QList<ReadCategory>& readCates() const { return readCates_; }

    void requestReadExperience();
    // Empties the list, page 1, and cancels the call in flight.
    void reloadData() override;

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    std::shared_ptr<QVHttpRequest> request_;
    qint64 bookTotalCount_ = 0;
    QDateTime fistAccessDt_;
    QDateTime currentTime_;
    QList<ReadCategory> readCates_;
};
