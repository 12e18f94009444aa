/*
 * Looks the roots up by a runtime cast on each call.
 */
#include "src/app/AppDelegateRoots.h"

#include "platform/views/Application.h"

AppDelegateRoots* AppDelegateRoots::current() {
    return dynamic_cast<AppDelegateRoots*>(platform::Application::shared().delegate().get());
}
