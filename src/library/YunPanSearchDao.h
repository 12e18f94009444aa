#pragma once
// The current user's cloud-disk documents whose name holds a search text, a page at a time
// ("/user_document_files/search_mine"), through one community request reused for every page.
// The rows read as YunPanDao's. Main thread.

#include "src/library/YunPanDao.h"

#include <QtCore/QString>

#include <memory>

class RXRequest;

class YunPanSearchDao : public YunPanDao {
public:
    static constexpr char kSearchResource[] = "/user_document_files/search_mine";

    YunPanSearchDao();
    // Cancels the request in flight.
    ~YunPanSearchDao() override;

    const QString& searchKey() const { return searchKey_; }
    void setSearchKey(const QString& key) { searchKey_ = key; }
    const std::shared_ptr<RXRequest>& request() const { return request_; }

    // Page 1 again and cancels the request in flight (which then answers nothing).
    void reloadData() override;
    void fetchData() override;

private:
    std::shared_ptr<RXRequest> request_;
    QString searchKey_;
};
