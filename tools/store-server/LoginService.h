#pragma once
// The login service: POST /applogin_v2 takes a login-protocol message as Base64 of the
// request key and the message enciphered under it, and answers the reply enciphered under the
// same key; POST /login_report and /online_report take and answer plain Base64 messages. A
// request whose key cannot be read is answered with HTTP 400; one whose key reads but whose
// message does not gets status 1 under that key.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/LoginRequest.h"

namespace storeserver {

class LoginService {
public:
    static constexpr char kLoginPath[] = "/applogin_v2";
    static constexpr char kLoginReportPath[] = "/login_report";
    static constexpr char kOnlineReportPath[] = "/online_report";

    // The account every fresh server has (README.md).
    static constexpr char kSeedAccount[] = "zozuru";
    static constexpr char kSeedPassword[] = "zozuru-1234";
    static constexpr char kSeedPhone[] = "13800138000";

    static RawReply answer(const RawRequest& request, ServerContext& context,
                           LoginEndpoint endpoint);
};

} // namespace storeserver
