#pragma once
// Draws a sheet of paper being turned over a spine: the sheet bends around a cylinder whose axis
// lies across the sheet at any angle, set by where the grabbed point of the sheet (a corner or
// the middle of its outer edge) is now. The part before the axis lies flat, the part around the
// cylinder is shaded by how it faces the light, and the part beyond lies flat on top, showing
// the sheet's back: the next page of a two-page spread, or else the front's print mirrored and
// faint. The lifted paper casts a shadow on the page beneath and along the fold.
//
// Everything is drawn from pictures taken once (the sheet's front and back, the page beneath,
// the page opposite): each frame works out, row by row of device pixels, which of them shows
// where and copies or samples their pixels into a frame kept between frames, never drawing page
// content again. Flat parts are copied row by row, the part turned over is sampled along a
// straight run in fixed point, and bands of rows are drawn on several threads at once.
//
// The sheet's spine is the left edge of sheetRect(); a turned sheet lies mirrored about it.
// "curlPoint" (where the grabbed point is now) animates like any view property; curlProgress is
// the same point along the straight way from the grab point to where it lies once turned.

#include "platform/views/View.h"

#include <QtCore/QLineF>
#include <QtGui/QImage>

#include <optional>

namespace platform {

class PageCurlView : public View {
    Q_OBJECT

public:
    static constexpr const char* kCurlPointKey = "curlPoint";
    // The largest radius of the cylinder, as a share of the sheet's width.
    static constexpr qreal kRadiusShare = 0.11;

    explicit PageCurlView(const QRectF& frame = QRectF());

    // The sheet that turns, in bounds coordinates; the bounds when never set.
    QRectF sheetRect() const;
    void setSheetRect(const QRectF& rect);

    // The sheet's front, drawn over sheetRect().
    QImage page() const { return front_; }
    void setPage(const QImage& page);
    // The sheet's back as it reads once turned; none: the front, mirrored and washed out.
    QImage backPage() const { return back_; }
    void setBackPage(const QImage& page);
    // The page the sheet uncovers (over sheetRect()) and the one where it lands (sheetRect()
    // mirrored about the spine); without them the views below show.
    void setUnderPage(const QImage& page);
    void setOppositePage(const QImage& page);

    // The point of the sheet a finger took, on its outer edge (bounds coordinates); the middle
    // of the outer edge by default. Setting it puts curlPoint() there (a flat sheet).
    QPointF grabPoint() const;
    void setGrabPoint(const QPointF& point);
    // Where the grabbed point is now. Animatable. Drawn within reach of the spine: the paper
    // does not stretch.
    QPointF curlPoint() const { return curlPoint_.value_or(grabPoint()); }
    void setCurlPoint(const QPointF& point);
    // Where the grabbed point lies once the sheet is turned over.
    QPointF turnedPoint() const;
    // 0: flat; 1: turned over. Setting it moves curlPoint() on the straight way between them.
    qreal curlProgress() const;
    void setCurlProgress(qreal progress);

    // The cylinder's axis as drawn now (bounds coordinates), from the sheet's one side to the
    // other; a null line while the sheet lies flat.
    QLineF foldLine() const;
    // Where the axis crosses the grabbed point's height (the right edge while flat).
    qreal foldX() const;
    qreal curlRadius() const;

protected:
    void draw(QPainter& painter, const QRectF& rect) override;
    QVariant modelValue(const QString& keyPath) const override;
    bool storeModelValue(const QString& keyPath, const QVariant& value) override;

private:
    struct Fold;
    Fold foldNow() const;
    void drawFlat(QPainter& painter) const;
    void drawCurled(QPainter& painter, const QRectF& rect, const Fold& fold);
    QPointF reachable(const QPointF& point) const;

    QRectF sheet_;
    bool sheetSet_ = false;
    QImage front_;
    QImage back_;
    // The back as drawn: back_, or the front washed out.
    QImage backTexture_;
    QImage under_;
    QImage opposite_;
    // The last frame drawn, in device pixels; reused while its size holds.
    QImage frame_;
    QPointF grab_;
    bool grabSet_ = false;
    // None: at the grab point.
    std::optional<QPointF> curlPoint_;
};

} // namespace platform
