#pragma once
// What the app manager needs of subsystems that come later (the account, the database's
// cached enterprise information, the enterprise welcome card, the gateway client and the web
// view). Each of those installs its part by deriving from this; until then the defaults answer
// "nobody logged in" and "nothing cached"; the gateway call goes through the API client.

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class QVTeamInfoModel;

namespace platform {
class View;
}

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
    // Makes the enterprise welcome card with the bounds of the app's window; the default is
    // a plain view of those bounds.
    virtual std::unique_ptr<platform::View> makeWelcomeScreenView(const QRectF& bounds);
    // Reloads the enterprise welcome card from the app manager's teamInfo (its setDataInfo).
    virtual void reloadWelcomeScreen(platform::View& welcomeScreenView) {}

    // POSTs a gateway function with parameters; `success` runs on the main thread with the
    // reply of a call the gateway answered with "code" 0. Failures are not reported.
    virtual void postGatewayFunction(const QString& functionId, const QVariantMap& parameters,
                                     GatewayReply success);

    // The user agent of the platform's web view as it comes, before the app changes it (the
    // web engine's own).
    virtual QString webViewUserAgent() const;
};
