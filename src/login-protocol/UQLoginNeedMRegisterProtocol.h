#pragma once
// Answers about whether registration goes through a web page (4/9), on the main thread (a busy
// rejection on the calling thread). Every callback is optional.

#include "src/net/NetError.h"

#include <QtCore/QString>

class UQLoginNeedMRegisterProtocol {
public:
    virtual ~UQLoginNeedMRegisterProtocol() = default;

    virtual void onNeedMRegisterSuccessWithJumpurl(const QString& /*jumpUrl*/) {}
    virtual void onNeedMRegisterfail() {}
    virtual void onNeedMRegisterError(const NetError& /*error*/) {}
};
