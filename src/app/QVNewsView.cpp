/*
 * Builds the banner's views once in the constructor, then moves the whole view vertically by
 * animating its frame. Showing and dismissing both go through slideTo, which takes the width from
 * the main screen and keeps the current height. The shown mark is set when the slide in ends and
 * no slide clears it, so showing the same banner again needs setIsShowAlready(false) first.
 */
#include "src/app/QVNewsView.h"

#include "src/app/AppDelegateRoots.h"
#include "src/ui/RichTextLabelHelper.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/TapGestureRecognizer.h"
#include "platform/views/Window.h"

QVNewsView::QVNewsView(const QRectF& frame, const QString& title, const QString& content,
                       Block sureBlock, Block cancelBlock)
    : platform::View(frame) {
    setBackgroundColor(QColor(0, 0, 0, qRound(255 * kBackgroundAlpha)));
    if (sureBlock) {
        sureBlock_ = std::move(sureBlock);
        cancelBlock_ = std::move(cancelBlock);
    }

    auto* icon = new platform::ImageView(QRectF(kIconX, kIconY, kIconSize, kIconSize));
    icon->setImage(platform::Image::named(QString::fromLatin1(kIconImage)));
    icon->setCornerRadius(kIconCornerRadius);
    icon->setClipsToBounds(true);
    addSubview(icon);
    iconImageView_ = icon;

    // With a frame 375 wide the icon ends at x 40, so the title starts at x 48, y 19 and is 375 -
    // 40 - 8 - 20 = 307 wide.
    const qreal iconRight = kIconX + kIconSize;
    const QRectF titleFrame(iconRight + kTitleGap, kIconY + kTitleTopOffset,
                            frame.width() - iconRight - kTitleGap - kRightInset, kTitleHeight);
    auto* titleLabel = new platform::Label(titleFrame);
    titleLabel->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    titleLabel->setFont(platform::boldSystemFont(kFontSize));
    titleLabel->setTextColor(Qt::white);
    titleLabel->setTextAlignment(platform::TextAlignment::Left);
    titleLabel->setNumberOfLines(0);
    titleLabel->setText(title);
    addSubview(titleLabel);
    titlelabel_ = titleLabel;

    // The notice starts where the title ends, at y 33, and its 28 points hold exactly two lines of
    // 14.
    const QRectF contentFrame(titleFrame.x(), titleFrame.bottom(), titleFrame.width(),
                              kContentHeight);
    auto contentLabel =
        RichTextLabelHelper::initWithFrameNumberOfLines(contentFrame, kContentLines);
    contentLabel->setTextColor(Qt::white);
    contentLabel->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    RichTextLabelHelper::setFontAndLineHeight(*contentLabel, platform::systemFont(kFontSize),
                                              kContentLineHeight);
    contentLabel->setText(content);
    // The pointer has to be stored before release(), which leaves contentLabel empty.
    contentlabel_ = contentLabel.get();
    addSubview(contentLabel.release());

    auto* tap = new platform::TapGestureRecognizer(this);
    tap->addTarget(this, &QVNewsView::sureBtnMethod);
    addGestureRecognizer(tap);

    if (AppDelegateRoots* roots = AppDelegateRoots::current(); roots && roots->window()) {
        roots->window()->addSubview(this);
    }
}

QVNewsView::~QVNewsView() = default;

platform::ImageView* QVNewsView::iconImageView() const {
    return iconImageView_;
}

platform::Label* QVNewsView::titlelabel() const {
    return titlelabel_;
}

platform::RichTextLabel* QVNewsView::contentlabel() const {
    return contentlabel_;
}

void QVNewsView::showWithTime(double) {
    // The mark comes only at the end of the slide, so a second call during the slide still starts
    // another one to the same place.
    if (isShowAlready_) {
        return;
    }
    slideTo(0, true);
}

void QVNewsView::disMissWithTime(double) {
    // A banner 61 high goes to y -61, which puts its bottom edge on the screen's top edge.
    slideTo(-frame().height(), false);
}

void QVNewsView::sureBtnMethod(platform::GestureRecognizer*) {
    // Calling an empty std::function throws, so without a confirm closure the tap only slides the
    // banner out.
    if (sureBlock_) {
        // A copy: the closure may give the banner a new one.
        const Block block = sureBlock_;
        block();
    }
    disMissWithTime(0.3);
}

void QVNewsView::slideTo(qreal y, bool markShown) {
    const qreal width = platform::Screen::mainScreen().bounds().width();
    const qreal height = frame().height();
    const QPointer<QVNewsView> self(this);
    platform::View::animate(
        kSlideSeconds, [self, y, width, height] { self->setFrame(QRectF(0, y, width, height)); },
        [self, markShown](bool) {
            // The banner may be deleted before the slide ends; self is null then.
            if (self && markShown) {
                self->isShowAlready_ = true;
            }
        });
}
