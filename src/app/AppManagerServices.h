#pragma once
// What the app manager needs of subsystems that come later (the account, the database's
// cached enterprise information, the enterprise welcome card, the gateway client and the web
// view). Each of those installs its part by deriving from this; until then the defaults answer
// "nobody logged in" and "nothing cached"; the gateway call goes through the API client.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class QVTeamInfoModel;

class AppManagerServices {
public:
    using GatewayReply = std::function<void(const QVariantMap& reply)>;

    virtual ~AppManagerServices() = default;

    // The current (or last saved) user's account name; "" when there is none.
    virtual QString currentUserPin() const { return QString(); }

    // The cached enterprise information list; empty when nothing is cached.
    virtual std::vector<std::shared_ptr<QVTeamInfoModel>> cachedTeamInfoModel() const { return {}; }
    // Replaces the cached enterprise information list.
    virtual void
    saveTeamInfoModelToCached(const std::vector<std::shared_ptr<QVTeamInfoModel>>& models) {}
    // The enterprise's id in a model.
    virtual qint64 companyIdOf(const QVTeamInfoModel& model) const { return 0; }
    // Reloads the enterprise welcome card from the app manager's teamInfo (its setDataInfo),
    // making the card first when there is none.
    virtual void reloadWelcomeScreen() {}

    // POSTs a gateway function with parameters; `success` runs on the main thread with the
    // reply of a call the gateway answered with "code" 0. Failures are not reported.
    virtual void postGatewayFunction(const QString& functionId, const QVariantMap& parameters,
                                     GatewayReply success);

    // The user agent of the platform's web view as it comes, before the app changes it.
    virtual QString webViewUserAgent() const { return QStringLiteral("Mozilla/5.0"); }
};
