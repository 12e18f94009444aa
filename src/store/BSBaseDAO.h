#pragma once
// The base of the store page requests: one gateway channel, made with the object, that it
// cancels and lets go of when it is destroyed. Requests go as "GET" with the parameters in
// the JSON body. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

class BSBaseDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    BSBaseDAO();
    ~BSBaseDAO() override;
    BSBaseDAO(const BSBaseDAO&) = delete;
    BSBaseDAO& operator=(const BSBaseDAO&) = delete;

    const std::shared_ptr<QVHttpRequest>& request() const { return request_; }

protected:
    // Starts a "GET" of `functionId` on the general gateway, replacing a running one.
    void startGet(const QString& functionId, const QVariantMap& params);

private:
    std::shared_ptr<QVHttpRequest> request_;
};
