#pragma once
// The names of the account's app-wide events and the keys of their details. The login events
// carry the session manager as object (QVMsgUserLoginSuccess is declared with the app's
// constants); the profile events carry none.

#include "src/util/QEBConstants.h"

// Last step of every failed login; no details.
inline constexpr char QVMsgUserLoginFailed[] = "QVMsgUserLoginFailed";
// The login service's answer to a login: {"code", "response"} (see UserManager).
inline constexpr char QVMsgUserLoginCallback[] = "QVMsgUserLoginCallback";
// The current account's community profile was stored.
inline constexpr char QVMsgUserChangeUserInfoLogined[] = "QVMsgUserChangeUserInfoLogined";
// "userBasicInfo" answered or failed: the school credit flag is known again.
inline constexpr char QVMsgUserChangeUserisKreLineUser[] = "QVMsgUserChangeUserisKreLineUser";

// Keys of QVMsgUserLoginCallback: "code" (a number: 0 success, 33 the messaging-platform
// account is not bound, 128 to 143 a risky login, any other a captcha picture) and
// "response", a dictionary with "picData" and "encryptKey", or "jumpToken" and "jumpUrl".
inline constexpr char kLoginCallbackCodeKey[] = "code";
inline constexpr char kLoginCallbackResponseKey[] = "response";
inline constexpr char kLoginCallbackPicDataKey[] = "picData";
inline constexpr char kLoginCallbackEncryptKeyKey[] = "encryptKey";
inline constexpr char kLoginCallbackJumpTokenKey[] = "jumpToken";
inline constexpr char kLoginCallbackJumpUrlKey[] = "jumpUrl";

// The codes of QVMsgUserLoginCallback that are no captcha.
inline constexpr int kLoginCallbackSuccessCode = 0;
inline constexpr int kLoginCallbackUnboundCode = 33;
inline constexpr int kLoginCallbackFirstRiskCode = 128;
inline constexpr int kLoginCallbackLastRiskCode = 143;

// The address the login service's web pages return to, with "status", "token" and
// "safe_token" in its query.
inline constexpr char kLoginCallbackAddress[] = "http://vazeviv_izadidov";
