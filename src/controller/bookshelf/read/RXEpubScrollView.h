#pragma once
// The page-turn container of turn-page mode 0: the three pages lie side by side in a paging
// scroll view three pages wide. A finger moves them freely; a short flick or a drag of more
// than 40 points turns the page even where the paging alone would snap back.

#include "src/controller/bookshelf/read/EpubContentViewContainer.h"

#include "platform/views/ScrollView.h"

#include <QtCore/QPointer>

#include <vector>

class RXEpubScrollView : public platform::ScrollView,
                         public EpubContentViewContainer,
                         private platform::ScrollViewDelegate {
    Q_OBJECT

public:
    explicit RXEpubScrollView(EpubContentViewManager* epubDelegate);
    ~RXEpubScrollView() override;

    void moveForwardAnimated(bool animated, MoveCompletion completion = {}) override;
    void moveBackwardAnimated(bool animated, MoveCompletion completion = {}) override;
    void resetContentPageOffset(int offset) override;
    void selectingStateChanged(bool selecting) override;
    void loadPageView(platform::View* view, int offset) override;
    void removePageView(platform::View* view) override;
    platform::View* view() override { return this; }

    // The page position on show: 0, 1 or 2.
    int currentPage() const { return currentPage_; }

protected:
    // Keeps the content three pages wide as the frame changes.
    void layoutSubviews() override;
    // Notes how far the finger went before the content started to follow it.
    bool panShouldBegin(platform::PanGestureRecognizer* pan) override;

private:
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;
    void scrollViewWillBeginDragging(platform::ScrollView* scrollView) override;
    void scrollViewWillEndDragging(platform::ScrollView* scrollView, const QPointF& velocity,
                                   QPointF* targetContentOffset) override;

    void move(int pages, bool animated, MoveCompletion completion);
    void checkPage();
    void sizeContent();

    // Offset changes the container makes itself; the scroll callbacks leave them alone.
    bool isResetting_ = false;
    int currentPage_ = 1;
    // An animated move runs.
    bool moving_ = false;
    // The caller's page views placed here.
    std::vector<QPointer<platform::View>> pages_;
    // Where the content was when the running drag began, and how far the finger had gone
    // by then.
    qreal dragStartX_ = 0;
    qreal hysteresisX_ = 0;
};
