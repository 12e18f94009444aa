#pragma once
// Draws a page being turned like paper: the part of the page left of the fold stays flat, the
// part beyond it folds back over (its back shows the page's print faintly, mirrored), with a
// shadow along the fold and on the page underneath. Progress 0 is the flat page, 1 the page
// turned away completely; "curlProgress" animates like any view property.

#include "platform/views/View.h"

#include <QtGui/QImage>

namespace platform {

class PageCurlView : public View {
    Q_OBJECT

public:
    static constexpr const char* kCurlProgressKey = "curlProgress";

    explicit PageCurlView(const QRectF& frame = QRectF());

    // The page's picture, drawn over the bounds.
    QImage page() const { return page_; }
    void setPage(const QImage& page);
    qreal curlProgress() const { return progress_; }
    // Animatable.
    void setCurlProgress(qreal progress);
    // Where the fold is drawn now (bounds coordinates).
    qreal foldX() const;

protected:
    void draw(QPainter& painter, const QRectF& rect) override;
    QVariant modelValue(const QString& keyPath) const override;
    bool storeModelValue(const QString& keyPath, const QVariant& value) override;

private:
    QImage page_;
    qreal progress_ = 0;
};

} // namespace platform
