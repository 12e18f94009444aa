#pragma once
// A dictionary kept with a display link, for callbacks that serve more than one purpose (the
// reorderable layout keeps its scrolling direction there).

#include <QtCore/QVariantMap>

namespace platform {
class DisplayLink;
} // namespace platform

class DisplayLinkWQUserInfo {
public:
    // Empty when none was set.
    static QVariantMap WQ_userInfo(const platform::DisplayLink& link);
    // Keeps a copy of `userInfo` with the link for as long as it lives.
    static void setWQ_userInfo(platform::DisplayLink& link, const QVariantMap& userInfo);
};
