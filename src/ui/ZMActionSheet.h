#pragma once
// The app's action sheet in the reader's colours: a stack of sections shown as a bottom sheet
// (phone), a centred 320-point panel (tablet), or a popover whose arrow points at a point of a
// view. It recolours itself when the reader theme changes. A press never dismisses it: callers
// dismiss it from their closure or delegate.
//
// Ownership: shown, the sheet belongs to the view it is shown in; once dismissed it is freed at
// the next turn of the event loop unless the caller keeps it with a QObject parent (to show it
// again).

#include "platform/core/EdgeInsets.h"
#include "platform/views/GestureRecognizer.h"
#include "platform/views/IndexPath.h"
#include "platform/views/ScrollView.h"
#include "platform/views/WeakDelegate.h"
#include "ui/ReaderBaseView.h"
#include "ui/ZMActionSheetDelegate.h"
#include "ui/ZMActionSheetLayer.h"
#include "ui/ZMActionSheetTriangle.h"

#include <QtCore/QPointer>

#include <functional>
#include <vector>

class ZMActionSheetSection;

class ZMActionSheet : public ReaderBaseView, public platform::GestureRecognizerDelegate {
    Q_OBJECT

public:
    using PressedBlock =
        std::function<void(ZMActionSheet* sheet, const platform::IndexPath& indexPath)>;
    using OutsidePressBlock = std::function<void(ZMActionSheet* sheet)>;

    static constexpr double kTabletDuration = 0.3;
    static constexpr double kPopoverDuration = 0.3;

    // The sheet takes the sections.
    static ZMActionSheet*
    actionSheetWithSections(const std::vector<ZMActionSheetSection*>& sections);
    explicit ZMActionSheet(const std::vector<ZMActionSheetSection*>& sections);
    ~ZMActionSheet() override;

    void showInView(platform::View* view, bool animated);
    // `arrowDirection`: 0 the arrow points left, 1 right, 2 up, 3 down.
    void showFromPoint(const QPointF& point, platform::View* view, unsigned arrowDirection,
                       bool animated);
    void moveToPoint(const QPointF& point, unsigned arrowDirection, bool animated);
    void dismissAnimated(bool animated);

    bool popoverStyle() const { return popoverStyle_; }
    void setPopoverStyle(bool popoverStyle);
    bool isVisible() const { return !targetView_.isNull(); }
    platform::View* targetView() const { return targetView_; }
    const std::vector<ZMActionSheetSection*>& sections() const { return sections_; }
    ZMActionSheetDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(ZMActionSheetDelegate* delegate) { delegate_.reset(delegate); }
    PressedBlock buttonPressedBlock() const { return buttonPressedBlock_; }
    void setButtonPressedBlock(PressedBlock block) { buttonPressedBlock_ = std::move(block); }
    OutsidePressBlock outsidePressBlock() const { return outsidePressBlock_; }
    void setOutsidePressBlock(OutsidePressBlock block) { outsidePressBlock_ = std::move(block); }
    platform::EdgeInsets insets() const { return insets_; }
    void setInsets(const platform::EdgeInsets& insets) { insets_ = insets; }

    // The show and dismiss duration for this device and section count.
    double animationDuration() const;
    // Parts, for tests and screenshots.
    ZMActionSheetContentView* scrollViewHost() const { return scrollViewHost_; }
    platform::ScrollView* scrollView() const { return scrollView_; }
    ZMActionSheetTriangle* arrowView() const { return arrowView_; }
    QRectF finalContentFrame() const { return finalContentFrame_; }
    bool anchoredAtPoint() const { return anchoredAtPoint_; }
    QPointF anchorPoint() const { return anchorPoint_; }
    unsigned anchoredArrowDirection() const { return anchoredArrowDirection_; }

    // Recognisers of outside presses begin only on the sheet's own area.
    bool gestureRecognizerShouldBegin(platform::GestureRecognizer* recognizer) override;

private:
    void buttonPressed(const platform::IndexPath& indexPath);
    void tapped(platform::GestureRecognizer* recognizer);
    bool isOwnArea(platform::GestureRecognizer* recognizer);
    void orientationChanged();
    void layoutSheetInitial(bool initial);
    void layoutSheetForFrame(QRectF rect, bool fitToRect, bool initialSetUp, bool continuous);
    void layoutForVisible(bool visible);
    void anchorSheetAtPoint(const QPointF& point, unsigned direction, const QRectF& available);
    bool dimsBackground() const;
    qreal spacing() const;
    QRectF insetRect(const QRectF& rect) const;
    void present(platform::View* view, bool animated, double duration);
    void finishPresenting();
    void finishDismissing();

    QPointer<platform::ScrollView> scrollView_;
    QPointer<ZMActionSheetTriangle> arrowView_;
    QPointer<ZMActionSheetContentView> scrollViewHost_;
    QRectF finalContentFrame_;
    bool anchoredAtPoint_ = false;
    QPointF anchorPoint_;
    unsigned anchoredArrowDirection_ = 0;
    bool popoverStyle_ = false;
    QPointer<platform::View> targetView_;
    std::vector<ZMActionSheetSection*> sections_;
    platform::WeakDelegate<ZMActionSheetDelegate> delegate_;
    PressedBlock buttonPressedBlock_;
    OutsidePressBlock outsidePressBlock_;
    platform::EdgeInsets insets_;
};
