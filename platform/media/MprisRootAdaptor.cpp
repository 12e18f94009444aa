/*
 * Attaches the adaptor to the object it is exported with.
 */
#include "platform/media/MprisRootAdaptor.h"

namespace platform {

MprisRootAdaptor::MprisRootAdaptor(QObject* parent)
    : QDBusAbstractAdaptor(parent) {}

} // namespace platform
