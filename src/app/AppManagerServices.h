#pragma once
// What the app manager needs of other subsystems: the account's pin (through UserPinProvider),
// the database's cached enterprise information, the enterprise welcome card, the gateway client
// and the web engine's user agent. The enterprise subsystem installs the welcome card by
// deriving from this; the defaults use the real database, account provider, gateway and engine.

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
    virtual QString currentUserPin() const;

    // The cached enterprise information list (the database's); empty when nothing is cached.
    virtual std::vector<std::shared_ptr<QVTeamInfoModel>> cachedTeamInfoModel() const;
    // Replaces the cached enterprise information list.
    virtual void
    saveTeamInfoModelToCached(const std::vector<std::shared_ptr<QVTeamInfoModel>>& models);
    // The enterprise's id in a model.
    virtual qint64 companyIdOf(const QVTeamInfoModel& model) const;
    // Makes the enterprise welcome card with the bounds of the app's window; the default is
    // a plain view of those bounds.
    virtual std::unique_ptr<platform::View> makeWelcomeScreenView(const QRectF& bounds);
    // Reloads the enterprise welcome card from the app manager's teamInfo (its setDataInfo).
    virtual void reloadWelcomeScreen(platform::View& welcomeScreenView) {}
    // Shows the enterprise welcome card (its show); the default does nothing.
    virtual void showWelcomeScreen(platform::View& welcomeScreenView) {}
    // Fetches the signed-in user's enterprise information (QVTeamInfoDao); `done` runs once on
    // the main thread with the model, or null when the fetch failed.
    using TeamInfoReply = std::function<void(std::shared_ptr<QVTeamInfoModel> model)>;
    virtual void fetchTeamInfo(TeamInfoReply done);

    // POSTs a gateway function with parameters; `success` runs on the main thread with the
    // reply of a call the gateway answered with "code" 0. Failures are not reported.
    virtual void postGatewayFunction(const QString& functionId, const QVariantMap& parameters,
                                     GatewayReply success);

    // The user agent of the platform's web view as it comes, before the app changes it (the
    // web engine's own).
    virtual QString webViewUserAgent() const;

    // Routes a push payload (or one built from a link) to its screen: the push manager's
    // router.
    virtual void dealWithRemoteMessageWithInfo(const QVariantMap& info);
};
