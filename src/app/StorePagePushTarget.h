#pragma once
// What push routing asks of a store page: open a section and item inside it. The pair is
// {"section": …, "item": …} as the payload carried them. Store pages implement it; a page
// without it is left as it is.

#include <QtCore/QVariantMap>

class StorePagePushTarget {
public:
    virtual ~StorePagePushTarget() = default;
    // The home page, the offers page and the ranking page.
    virtual void pushToHomePageWithType(const QVariantMap& pair) {}
    virtual void pushToPreferentialWithType(const QVariantMap& pair) {}
    virtual void pushToRankWithType(const QVariantMap& pair) {}
};
