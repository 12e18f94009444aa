#pragma once
// The filter of enciphered calls: on its code (8, the server could not decipher) it renews
// the session key and sends the request again; when no key can be had it tells the user and
// the request is not reported.

#include "src/net/QVFilter.h"
#include "src/net/QVSecurityManager.h"

class SecurityFilter : public QVFilter,
                       public QVSecurityManagerDelegate,
                       public std::enable_shared_from_this<SecurityFilter> {
public:
    static constexpr char kErrorTitle[] = "错误";
    static constexpr char kErrorText[] = "无法建立安全连接";
    static constexpr char kErrorButton[] = "知道了";

    static std::shared_ptr<SecurityFilter> filterWithCode(qint64 code);
    using QVFilter::QVFilter;

    // Keeps the channel and asks for a new key; a negotiation already running is waited for.
    void handleWithObject(const std::shared_ptr<QVHttpRequest>& object) override;
    // The end of the negotiation: resend on success, the dialog on failure.
    void securityManager(QVSecurityManager& manager, bool success) override;
};
