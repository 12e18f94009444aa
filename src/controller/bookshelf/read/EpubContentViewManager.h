#pragma once
// What a page-turn container tells the reading screen: a page turn has finished, one page
// forward or back. The screen then refills and recentres its three page views.

namespace platform {
class View;
}

class EpubContentViewManager {
public:
    virtual ~EpubContentViewManager() = default;

    virtual void didGoToNextPage() {}
    virtual void didGoToPreviousPage() {}
    // The page view on show; the containers do not ask for it.
    virtual platform::View* currentContentView() { return nullptr; }
};
