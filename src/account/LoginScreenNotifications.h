#pragma once
// What the login screens tell the roots: a cancelled login on a tablet (the phone's name lives
// with the phone's root), and, from a login screen embedded in a tablet pane, the requests to
// present registration or a verification page (both names end with one blank).

#include "src/app/MainTabBarVCForiPhone.h"

inline constexpr char QVMSGCANCELLOGINFORIPAD[] = "QVMSGCANCELLOGINFORIPAD";
inline constexpr char QVMSGUserModal_Register[] = "QVMSGUserModal_Register ";
// Object: the login screen; details: "loginUser" (a QVUserModel) and "baseLoadUrl" (text) or
// "checkType" (a number).
inline constexpr char QVMSGUserModal_checkUser[] = "QVMSGUserModal_checkUser ";
inline constexpr char kCheckUserLoginUserKey[] = "loginUser";
inline constexpr char kCheckUserBaseLoadUrlKey[] = "baseLoadUrl";
inline constexpr char kCheckUserCheckTypeKey[] = "checkType";
