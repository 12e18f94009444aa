#pragma once
// The thin bar that stands in the reader's bottom bar in place of the page slider while the
// book is paginated in the background: it advances with every chapter stored in the current
// reading style.

#include "platform/views/ProgressView.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>

namespace platform {
struct Notification;
} // namespace platform

class PagesinfoCaculateProgressView : public platform::View {
    Q_OBJECT

public:
    static constexpr qreal kBarHeight = 8;

    // Observes the end of pagination runs for as long as it lives.
    explicit PagesinfoCaculateProgressView(const QRectF& frame = QRectF());
    ~PagesinfoCaculateProgressView() override;

    qint64 chapterTotalCount() const { return chapterTotalCount_; }
    void setChapterTotalCount(qint64 count) { chapterTotalCount_ = count; }
    qint64 ebookEntityID() const { return ebookEntityID_; }
    void setEbookEntityID(qint64 entityID) { ebookEntityID_ = entityID; }
    platform::ProgressView* progressView() const { return progressView_; }

    void layoutSubviews() override;
    // Progress = stored chapters of the current style / chapterTotalCount.
    void onCaculationOperationFinished(const platform::Notification& notification);

private:
    QRectF barFrame() const;

    qint64 chapterTotalCount_ = 0;
    qint64 ebookEntityID_ = 0;
    QPointer<platform::ProgressView> progressView_;
};
