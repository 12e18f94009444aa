#pragma once
// Opens a folder over a screen: a picture of the screen splits along a horizontal line through
// the opening position, and the part on the opening side slides away while a pane with the
// folder's content grows into the gap (the far part moves back when the pane would not fit).
// Optionally the two parts darken, cast shadows on the gap, and the pane shows a notch under
// the opening position. A tap on either part closes the folder; so does close().
//
// Closing tells the delegate (folderWillClose), runs the close callback, slides everything
// back, runs the completion callback and removes the view, which then goes away unless the
// caller claimed it. Animations run on platform::Clock; everything on the main thread.
//
// The view takes the content view (it lives in the pane: content view -> pane -> this view).

#include "platform/views/Image.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>

#include <functional>

namespace platform {

class FolderOpeningView;

class FolderOpeningViewDelegate {
public:
    virtual ~FolderOpeningViewDelegate() = default;
    // Closing is about to start.
    virtual void folderWillClose(FolderOpeningView* folder);
};

class FolderOpeningView : public View {
    Q_OBJECT

public:
    enum class Direction { Down, Up };
    using Callback = std::function<void()>;

    static constexpr double kAnimationDuration = 0.35;
    // How dark the parts of the picture get when darkening is on.
    static constexpr qreal kDarkenedAlpha = 0.5;
    static constexpr qreal kNotchWidth = 20;
    static constexpr qreal kNotchHeight = 10;

    FolderOpeningView();
    ~FolderOpeningView() override;

    // ---- Settings, read when open() runs ----
    View* contentView() const { return content_; }
    void setContentView(View* view);
    // The view the folder opens over; this view is added to it and covers its bounds.
    View* containerView() const { return container_; }
    void setContainerView(View* view) { container_ = view; }
    // The opening position in the container's coordinates: the line's height and the notch.
    QPointF position() const { return position_; }
    void setPosition(const QPointF& position) { position_ = position; }
    Direction direction() const { return direction_; }
    void setDirection(Direction direction) { direction_ = direction; }
    // The pane's fill; a light grey by default.
    QColor contentBackgroundColor() const { return contentBackground_; }
    void setContentBackgroundColor(const QColor& color) { contentBackground_ = color; }
    bool showsShadows() const { return shadows_; }
    void setShowsShadows(bool shows) { shadows_ = shows; }
    bool darkensBackground() const { return darkens_; }
    void setDarkensBackground(bool darkens) { darkens_ = darkens; }
    // The picture of the screen that splits; the container's own look when null.
    Image screenshot() const { return screenshot_; }
    void setScreenshot(const Image& image) { screenshot_ = image; }
    bool showsNotch() const { return notch_; }
    void setShowsNotch(bool shows) { notch_ = shows; }
    // A transparent pane shows only the content background colour; otherwise the pane is
    // shaded darker at its edges.
    bool isTransparentPane() const { return transparentPane_; }
    void setTransparentPane(bool transparent) { transparentPane_ = transparent; }
    FolderOpeningViewDelegate* delegate() const { return delegate_; }
    // Not owned.
    void setDelegate(FolderOpeningViewDelegate* delegate) { delegate_ = delegate; }
    // At the start of closing, after the delegate.
    void setCloseBlock(Callback block) { closeBlock_ = std::move(block); }
    // Once closing has ended and the view is gone from the container.
    void setCompletionBlock(Callback block) { completionBlock_ = std::move(block); }

    // ---- Running ----
    // Opens over the container; false (and nothing happens) without a container or content, or
    // when already opened.
    bool open(bool animated = true);
    // Closes an open (or opening) folder; nothing when closed or already closing.
    void close(bool animated = true);
    bool isOpen() const { return state_ == State::Open; }
    bool isAnimating() const { return state_ == State::Opening || state_ == State::Closing; }

    // The parts, for tests and for callers that place views over them; nullptr before open().
    View* paneView() const { return pane_; }
    View* topPart() const { return top_; }
    View* bottomPart() const { return bottom_; }

private:
    enum class State { Closed, Opening, Open, Closing, Done };
    View* makePart(const QRectF& rect);
    void finishClose();

    QPointer<View> content_;
    QPointer<View> container_;
    QPointF position_;
    Direction direction_ = Direction::Down;
    QColor contentBackground_ = QColor(230, 230, 230);
    bool shadows_ = true;
    bool darkens_ = false;
    Image screenshot_;
    bool notch_ = true;
    bool transparentPane_ = false;
    FolderOpeningViewDelegate* delegate_ = nullptr;
    Callback closeBlock_;
    Callback completionBlock_;
    State state_ = State::Closed;
    QPointer<View> top_;
    QPointer<View> bottom_;
    QPointer<View> pane_;
    QPointer<View> topDim_;
    QPointer<View> bottomDim_;
    // Where the parts rest while closed, and the pane's closed frame.
    QRectF topClosed_;
    QRectF bottomClosed_;
    QRectF paneClosed_;
};

} // namespace platform
