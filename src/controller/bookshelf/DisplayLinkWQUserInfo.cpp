/*
 * Keeps the dictionary as a Qt dynamic property of the link under one fixed name; a link without
 * that property yields an invalid QVariant, whose map is empty.
 */
#include "src/controller/bookshelf/DisplayLinkWQUserInfo.h"

#include "platform/views/DisplayLink.h"

namespace {

// The link's dynamic property holding the dictionary.
constexpr char kUserInfoProperty[] = "WQ_userInfo";

} // namespace

QVariantMap DisplayLinkWQUserInfo::WQ_userInfo(const platform::DisplayLink& link) {
    return link.property(kUserInfoProperty).toMap();
}

void DisplayLinkWQUserInfo::setWQ_userInfo(platform::DisplayLink& link,
                                           const QVariantMap& userInfo) {
    link.setProperty(kUserInfoProperty, userInfo);
}
