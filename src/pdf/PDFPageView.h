#pragma once
// One page image of the continuous column, with a busy wheel while the image is missing.

#include "platform/views/ActivityIndicator.h"
#include "platform/views/ImageView.h"

#include <QtCore/QPointer>
#include <QtCore/QtGlobal>

class PDFPageView : public platform::ImageView {
    Q_OBJECT

public:
    explicit PDFPageView(const QRectF& frame = QRectF());

    platform::ActivityIndicator* indictor() const { return indictor_; }
    qint64 page() const { return page_; }
    void setPage(qint64 page) { page_ = page; }

    // Shows the view again for another page.
    void reuse();
    // Without an image the wheel turns, unless the reader's paging animation already says
    // "loading".
    void setImage(const platform::Image& image) override;

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::ActivityIndicator> indictor_;
    qint64 page_ = 0;
};
