/*
 * Builds the login protocol's errors: each factory pairs one code with one Chinese text for the
 * user, and a shared helper adds the domain.
 */
#include "src/login-protocol/UQLoginError.h"

namespace {

constexpr char kNoRequestText[] = "网络请求失败，请检查您的网络设置!";
constexpr char kTransportText[] = "网络在开小差，检查后再试吧!";
constexpr char kBadReplyText[] = "矮油，程序出错了!";
constexpr char kBusyText[] = "系统繁忙，请稍后再试!";

NetError make(int code, const char* text) {
    // The texts are decoded as UTF-8 because Latin-1 would garble the Chinese.
    return NetError{QString::fromLatin1(UQLoginError::kDomain), code, QString::fromUtf8(text)};
}

} // namespace

NetError UQLoginError::noRequest() {
    return make(kNoRequest, kNoRequestText);
}

NetError UQLoginError::transport() {
    return make(kTransport, kTransportText);
}

NetError UQLoginError::badReply() {
    return make(kBadReply, kBadReplyText);
}

NetError UQLoginError::busy() {
    return make(kBusy, kBusyText);
}
