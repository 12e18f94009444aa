#pragma once
// What the tests of incoming links share: app manager services that record the payloads handed
// to the push router, and a recorder of posted notification names.

#include "src/app/AppManagerServices.h"

#include "platform/core/NotificationCenter.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include <initializer_list>

namespace linktest {

// Services with the current user's pin set by the case, recording the payloads routed.
class RoutingServices : public AppManagerServices {
public:
    QString currentUserPin() const override { return pin; }
    std::vector<std::shared_ptr<QVTeamInfoModel>> cachedTeamInfoModel() const override {
        return {};
    }
    void postGatewayFunction(const QString&, const QVariantMap&, GatewayReply) override {}
    void dealWithRemoteMessageWithInfo(const QVariantMap& info) override { routed.append(info); }

    QString pin = QStringLiteral("alice");
    QVariantList routed;
};

// Records the names of the given notifications, in the order they are posted, while it lives.
class PostedNames {
public:
    explicit PostedNames(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            platform::NotificationCenter::defaultCenter().addObserver(
                QString::fromLatin1(name), nullptr,
                [this](const platform::Notification& n) { posted << n.name; }, &owner_);
        }
    }
    ~PostedNames() { platform::NotificationCenter::defaultCenter().removeObserver(&owner_); }
    PostedNames(const PostedNames&) = delete;
    PostedNames& operator=(const PostedNames&) = delete;

    QStringList posted;

private:
    QObject owner_;
};

} // namespace linktest
