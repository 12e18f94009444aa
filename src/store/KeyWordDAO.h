#pragma once
// A short random list of hot search words ("keywordByRand"): ten for the store search, six on
// a phone or eight on a tablet for the community search (type "communityHotword"). One
// channel, cancelled and let go of when the object goes. Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class KeyWordDAO : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    static constexpr char kFunctionId[] = "keywordByRand";
    static constexpr char kCommunityType[] = "communityHotword";

    KeyWordDAO();
    ~KeyWordDAO() override;
    KeyWordDAO(const KeyWordDAO&) = delete;
    KeyWordDAO& operator=(const KeyWordDAO&) = delete;

    // Null for the store search.
    const QString& type() const { return type_; }
    void setType(const QString& type) { type_ = type; }
    // The words gathered (`dataArr`), in reply order.
    QStringList words() const;
    // The parameters of the request for the type and the device.
    QVariantMap requestParams() const;

    // Page 1 again and the channel cancelled; the list empties when the next answer arrives.
    void reloadData() override;
    void fetchData() override;

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    void emptyWhenReloading();

    std::shared_ptr<QVHttpRequest> request_;
    QString type_;
};
