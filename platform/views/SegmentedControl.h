#pragma once
// A row of segments, each a title or a picture, of which one is selected: tapping a segment
// selects it and sends ValueChanged (only when the selection changes); a momentary control
// shows the touched segment only while it is touched. Segments may be disabled or given fixed
// widths; the rest share the width equally, or by their content.

#include "platform/views/Control.h"
#include "platform/views/Image.h"

#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <map>
#include <optional>
#include <vector>

namespace platform {

class SegmentedControl : public Control {
    Q_OBJECT

public:
    static constexpr int kNoSegment = -1;
    static constexpr qreal kHeight = 28;

    // What segment titles are drawn with in a state; unset parts keep the defaults (the system
    // font of 13 points; the tint colour, white when selected).
    struct TextAttributes {
        std::optional<QFont> font;
        std::optional<QColor> color;
    };

    explicit SegmentedControl(const QStringList& titles = {}, const QRectF& frame = QRectF());
    ~SegmentedControl() override;

    // ---- Segments ----
    int numberOfSegments() const { return static_cast<int>(segments_.size()); }
    // `index` is clamped to 0..numberOfSegments(). A selection after the index moves with it.
    void insertSegmentWithTitle(const QString& title, int index, bool animated = false);
    void insertSegmentWithImage(const Image& image, int index, bool animated = false);
    void removeSegmentAtIndex(int index, bool animated = false);
    void removeAllSegments();
    void setTitle(const QString& title, int segment);
    QString titleForSegmentAtIndex(int segment) const;
    void setImage(const Image& image, int segment);
    Image imageForSegmentAtIndex(int segment) const;
    // 0 (the default) lets the control choose.
    void setWidth(qreal width, int segment);
    qreal widthForSegmentAtIndex(int segment) const;
    void setEnabledForSegmentAtIndex(bool enabled, int segment);
    bool isEnabledForSegmentAtIndex(int segment) const;

    // ---- Selection ----
    // kNoSegment when none; setting it sends nothing.
    int selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(int index);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool momentary);
    bool apportionsSegmentWidthsByContent() const { return apportions_; }
    void setApportionsSegmentWidthsByContent(bool apportions);

    void setTitleTextAttributes(const TextAttributes& attributes, unsigned state = StateNormal);
    TextAttributes titleTextAttributesForState(unsigned state) const;

    // ---- Geometry ----
    // Where segment `index` lies in the bounds now.
    QRectF rectForSegmentAtIndex(int index) const;
    // The segment under `point` (bounds coordinates), or kNoSegment.
    int segmentAtPoint(const QPointF& point) const;

    QSizeF sizeThatFits(const QSizeF& size) const override;

protected:
    void draw(QPainter& painter, const QRectF& rect) override;
    void tintColorDidChange() override;
    bool beginTracking(Touch* touch, Event* event) override;
    bool continueTracking(Touch* touch, Event* event) override;
    void endTracking(Touch* touch, Event* event) override;
    void cancelTracking(Event* event) override;
    bool blocksAncestorTap() const override { return true; }

private:
    struct Segment {
        QString title;
        Image image;
        qreal width = 0;
        bool enabled = true;
    };

    bool isValid(int index) const { return index >= 0 && index < numberOfSegments(); }
    QFont fontFor(unsigned state) const;
    QColor colorFor(unsigned state) const;
    qreal contentWidth(const Segment& segment) const;
    std::vector<qreal> segmentWidths(qreal total) const;
    void insert(Segment segment, int index);

    std::vector<Segment> segments_;
    int selected_ = kNoSegment;
    int touched_ = kNoSegment;
    bool momentary_ = false;
    bool apportions_ = false;
    std::map<unsigned, TextAttributes> attributes_;
};

} // namespace platform
