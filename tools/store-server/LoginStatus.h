/*
 * Gives the login command handlers one shared set of status bytes and user texts. A handler
 * usually pairs a status with a text and passes both to failure(), which builds the reply. The
 * pairing is not fixed: one status can go out with different texts, as kCaptchaNeeded does for a
 * missing, a wrong or a newly required captcha. The numbers are what the client receives, so
 * changing one changes the protocol.
 */
#pragma once
// The statuses the login service answers (the reply header's status byte) and the texts it
// shows the user with them.

#include <QtCore/QtGlobal>

namespace storeserver {

namespace loginstatus {
// platformLogin compares the reply of grantLogin with this before it adds more fields.
inline constexpr quint8 kSuccess = 0;
inline constexpr quint8 kBadRequest = 1;            // the message does not read
inline constexpr quint8 kNeedCaptchaToRegister = 3; // 4/8: a captcha comes with it
inline constexpr quint8 kTicketInvalid = 5;         // unknown, revoked or expired ticket
// Also answers an account name that does not exist.
inline constexpr quint8 kWrongPassword = 6;
inline constexpr quint8 kCaptchaNeeded = 7; // a new captcha comes with it
// Also sent when a refresh could not make a new captcha.
inline constexpr quint8 kCaptchaUnknown = 17;
inline constexpr quint8 kCaptchaTooFast = 18;
inline constexpr quint8 kTokenInvalid = 19;
inline constexpr quint8 kPhoneBound = 22;
inline constexpr quint8 kMessageLimit = 23;
inline constexpr quint8 kMessageCodeWrong = 24;
inline constexpr quint8 kMessageCodeExpired = 25;
inline constexpr quint8 kPhoneInvalid = 26;
inline constexpr quint8 kWeChatUnboundTokens = 34;
inline constexpr quint8 kWeChatUnbound = 35;
inline constexpr quint8 kQqUnboundTokens = 36;
inline constexpr quint8 kQqUnbound = 37;
inline constexpr quint8 kPlatformCodeInvalid = 40;
inline constexpr quint8 kQrCodeExpired = 54;
inline constexpr quint8 kQrCodeUsed = 55;
inline constexpr quint8 kAccountLocked = 103;
// Values from 128 up do not fit a signed byte, so statuses have to stay quint8.
inline constexpr quint8 kRiskFirst = 128;
inline constexpr quint8 kRiskLast = 143;
} // namespace loginstatus

namespace loginmessage {
// These arrays hold UTF-8 bytes and must be read with QString::fromUtf8; fromLatin1 would garble
// the Chinese text.
inline constexpr char kBadRequest[] = "请求格式错误";
inline constexpr char kWrongPassword[] = "账号或密码错误";
inline constexpr char kCaptchaNeeded[] = "请输入图片验证码";
inline constexpr char kCaptchaWrong[] = "验证码错误，请重新输入";
inline constexpr char kLocked[] = "账号已被锁定，请找回密码";
inline constexpr char kRisk[] = "账号存在风险，请验证绑定的手机";
inline constexpr char kTicketInvalid[] = "登录已失效，请重新登录";
inline constexpr char kCaptchaUnknown[] = "验证码已失效，请重新获取";
inline constexpr char kCaptchaTooFast[] = "验证码获取过于频繁，请稍后再试";
inline constexpr char kTokenInvalid[] = "凭证已失效，请重新验证";
inline constexpr char kPhoneBound[] = "该手机号已绑定其他账号";
inline constexpr char kMessageLimit[] = "短信发送次数已达上限，请稍后再试";
inline constexpr char kMessageCodeWrong[] = "短信验证码错误";
inline constexpr char kMessageCodeExpired[] = "短信验证码已失效，请重新获取";
inline constexpr char kPhoneInvalid[] = "请输入正确的手机号";
inline constexpr char kPlatformUnbound[] = "该账号尚未绑定，请先绑定";
inline constexpr char kPlatformCodeInvalid[] = "授权已失效，请重新授权";
inline constexpr char kQrCodeExpired[] = "二维码已失效，请刷新后重试";
inline constexpr char kQrCodeUsed[] = "二维码已使用";
inline constexpr char kQrCodeScanned[] = "请确认是否在电脑上登录";
inline constexpr char kQrCodeConfirm[] = "确认登录";
} // namespace loginmessage

} // namespace storeserver
