#pragma once
// A book of numbered pages shown through a page-turn container the way the reading screen
// drives one: three page views recycled around the page on show, refilled and recentred after
// every finished turn, and at the first page every placement lowered by one slot. Each page
// view is a plain view coloured and tagged with its page number. Shared by the container
// tests and the turn benchmark.

#include "src/controller/bookshelf/read/EpubContentViewContainer.h"

#include "platform/views/View.h"

#include <QtCore/QObject>
#include <QtGui/QColor>

#include <algorithm>
#include <array>
#include <functional>

namespace readtest {

class TurnPageRing : public EpubContentViewManager {
public:
    // Fills a page view for page `number`; by default a colour of its own and the tag.
    using Fill = std::function<void(platform::View* page, int number)>;
    // Makes one of the three page views; by default a plain view.
    using Make = std::function<platform::View*()>;

    TurnPageRing(int pageCount, int startPage, Fill fill = {}, const Make& make = {})
        : pageCount_(pageCount)
        , current_(startPage)
        , fill_(fill ? std::move(fill) : Fill(&TurnPageRing::colourPage)) {
        for (auto& view : views_) {
            view = make ? make() : new platform::View();
            // The ring keeps its page views while the container lets them go.
            view->setParent(&keeper_);
        }
    }

    // Shows the start page and its neighbours in `container`, as a jump does.
    void attach(EpubContentViewContainer* container) {
        container_ = container;
        const QRectF frame = container->view()->bounds();
        for (auto* view : views_) {
            view->setFrame(frame);
        }
        fill(views_[1], current_);
        const int shown = atBegin() ? -1 : 0;
        container->resetContentPageOffset(shown);
        container->loadPageView(views_[1], shown);
        render(1);
        render(-1);
    }

    void didGoToNextPage() override {
        ++nexts;
        container_->removePageView(views_[0]);
        std::rotate(views_.begin(), views_.begin() + 1, views_.end());
        ++current_;
        container_->resetContentPageOffset(0);
        container_->loadPageView(views_[1], 0);
        container_->loadPageView(views_[0], -1);
        render(1);
    }

    void didGoToPreviousPage() override {
        ++previouses;
        container_->removePageView(views_[2]);
        std::rotate(views_.begin(), views_.begin() + 2, views_.end());
        --current_;
        if (!atBegin()) {
            container_->resetContentPageOffset(0);
            container_->loadPageView(views_[1], 0);
            container_->loadPageView(views_[2], 1);
        }
        render(-1);
    }

    platform::View* currentContentView() override { return views_[1]; }

    int currentPage() const { return current_; }
    platform::View* pageView(int index) const { return views_[std::size_t(index)]; }

    int nexts = 0;
    int previouses = 0;

    static void colourPage(platform::View* page, int number) {
        page->setBackgroundColor(QColor::fromHsv((number * 47) % 360, 60, 240));
        page->setTag(number);
    }

private:
    bool atBegin() const { return current_ == 0; }

    void fill(platform::View* view, int number) { fill_(view, number); }

    // Fills the neighbour on side `n` and hands it to the container.
    void render(int n) {
        const int page = current_ + n;
        if (page < 0 || page >= pageCount_) {
            return;
        }
        platform::View* view = views_[std::size_t(n + 1)];
        view->setFrame(container_->view()->bounds());
        fill(view, page);
        container_->loadPageView(view, atBegin() ? n - 1 : n);
    }

    QObject keeper_;
    std::array<platform::View*, 3> views_{};
    EpubContentViewContainer* container_ = nullptr;
    int pageCount_;
    int current_;
    Fill fill_;
};

} // namespace readtest
