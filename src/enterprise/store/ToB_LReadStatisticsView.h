/*
 * Declares a view that is fed one record at a time and keeps no reference to it: an update writes
 * the values straight into child views that exist from construction on. The accessors hand out
 * those same children, so a change made through them shows directly and may be overwritten by the
 * next update or layout.
 */
#pragma once
// The team's reading statistics as three large tags side by side: the favourite book (its
// cover cut by the circle), the star reader (the reader's picture) and the total reading hours.

#include "src/enterprise/store/ToB_LReadStatisticTagView.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

#include <memory>

class ToB_LReadStatistic;

class ToB_LReadStatisticsView : public platform::View {
    Q_OBJECT

public:
    static constexpr const char* kTopReadBookTitle = "团队爱读";
    static constexpr const char* kTopReaderTitle = "团队之星";
    static constexpr const char* kReadTotalTimeTitle = "阅读时长";
    // The image names are read as Latin-1, unlike the titles above, which are read as UTF-8, so
    // they must stay plain ASCII.
    static constexpr const char* kRibbonImageName = "ToB_TeamReadTimeRibbon";
    static constexpr const char* kBookPlaceholderImageName = "Placeholder_BookCover_Medium";
    static constexpr const char* kAvatarPlaceholderImageName = "DefaultAvatar_Big";

    explicit ToB_LReadStatisticsView(const QRectF& frame = QRectF());
    ~ToB_LReadStatisticsView() override;

    // Accepts null, which shows the placeholders and 0 hours.
    void updateWithToB_LReadStatistic(const std::shared_ptr<ToB_LReadStatistic>& statistic);

    ToB_LReadStatisticTagView* topReadBookView() const { return topReadBookView_; }
    ToB_LReadStatisticTagView* topReaderView() const { return topReaderView_; }
    ToB_LReadStatisticTagView* readTotalTimeView() const { return readTotalTimeView_; }
    // The cover sits inside the image view of topReadBookView(); an update loads the book's
    // picture here and leaves the tag's own image alone.
    platform::ImageView* topBookView() const { return topBookView_; }
    platform::Label* readTimeLabel() const { return readTimeLabel_; }
    platform::ImageView* readTimeRibbon() const { return readTimeRibbon_; }

protected:
    void layoutSubviews() override;

private:
    // These pointers do not own the views; each turns null once its view is destroyed.
    QPointer<ToB_LReadStatisticTagView> topReadBookView_;
    QPointer<ToB_LReadStatisticTagView> topReaderView_;
    QPointer<ToB_LReadStatisticTagView> readTotalTimeView_;
    QPointer<platform::ImageView> topBookView_;
    QPointer<platform::Label> readTimeLabel_;
    QPointer<platform::ImageView> readTimeRibbon_;
};
