#pragma once
// What a keyword search tells its listener, on the main thread; both are optional.

#include <QtCore/QtGlobal>

#include <memory>
#include <vector>

class FTSearchKit;
class FTSearchResult;

class FTSearchKitDelegate {
public:
    using Results = std::vector<std::shared_ptr<FTSearchResult>>;

    virtual ~FTSearchKitDelegate() = default;

    // The results filed under `page` (possibly none); always before the end is announced.
    virtual void searchKit(FTSearchKit* kit, const Results& matches, qint64 page) {}
    // The search has ended (never after a cancel).
    virtual void searchKitDidEndSearching(FTSearchKit* kit) {}
};
