#include "platform/sdk/microblog/MicroblogClient.h"

#include "platform/core/Clock.h"
#include "platform/sdk/microblog/MicroblogAuthorizeController.h"

namespace platform {

MicroblogClient::MicroblogClient(MicroblogSettings settings, MicroblogClientDelegate* delegate)
    : settings_(std::move(settings)) {
    delegate_.reset(delegate);
}

MicroblogClient::~MicroblogClient() = default;

bool MicroblogClient::isLoggedIn() const {
    return !accessToken_.isEmpty();
}

bool MicroblogClient::isAuthorizeExpired() const {
    return true;
}

bool MicroblogClient::isAuthValid() const {
    return isLoggedIn() && !isAuthorizeExpired();
}

void MicroblogClient::logIn() {}

void MicroblogClient::logOut() {}

QUrl MicroblogClient::authorizeURL() const {
    return {};
}

MicroblogAuthorizeController* MicroblogClient::authorizeController() const {
    return page_.data();
}

bool MicroblogClient::handleOpenURL(const QUrl&) {
    return false;
}

bool MicroblogClient::handleRedirect(const QUrl&) {
    return false;
}

} // namespace platform
