/*
 * Draws a book's download state over its cover with a dark mask, an icon button, a label and a
 * progress bar. setFileState stores the state, derives the wording and touch handling from it, and
 * leaves the drawing of the download states to showState. An update bit carried from state to
 * state changes the wording from download to update. Finished clears itself through the clock
 * after a second, while progress arrives separately through setDownloadProgress. The overlay takes
 * touches only while an update is offered, and then only on its button.
 */
#include "src/controller/bookshelf/ShelfBookStateCoverView.h"

#include "src/app/ToB_ThemeImage.h"
#include "src/controller/bookshelf/ZOZuruDownloadProgressView.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/RichTextLabelHelper.h"

#include "platform/components/RichTextLabel.h"
#include "platform/core/Clock.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"

namespace {

constexpr char kNotDownloadedText[] = "未下载";
constexpr char kWaitingText[] = "等待中...";
constexpr char kRunningFormat[] = "%1中...";
constexpr char kPausedText[] = "已暂停";
constexpr char kFinishedFormat[] = "%1完成";
constexpr char kFailedFormat[] = "%1失败";
constexpr char kDownloadVerb[] = "下载";
constexpr char kUpdateVerb[] = "更新";

constexpr char kNeedUpdateIconName[] = "icon_book_download_need_update";
constexpr char kToDownloadIconName[] = "icon_book_download_to_download";
constexpr char kDoneIconName[] = "icon_book_download_done";
constexpr char kErrorIconName[] = "icon_book_download_error";

constexpr double kButtonSide = 48;
constexpr double kButtonInset = 12;
// The update button sits this far from the cover's right and bottom edges (its centre).
constexpr double kUpdateButtonMargin = 15;
constexpr double kLabelHeight = 36;
constexpr double kLabelGapBelowIcon = 8;
constexpr double kBarHeight = 20;
constexpr double kMaskAlpha = 0.618;
constexpr double kMaskInset = 0.5;
constexpr qint64 kFinishedShownMs = 1000;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

ShelfBookStateCoverView::ShelfBookStateCoverView(const QRectF& frame)
    : View(frame) {
    const QSizeF size = frame.size();

    mask_ = new platform::View(QRectF(kMaskInset, kMaskInset, size.width() - 2 * kMaskInset,
                                      size.height() - 2 * kMaskInset));
    mask_->setBackgroundColor(Qt::black);
    mask_->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    mask_->setUserInteractionEnabled(false);
    mask_->setAlpha(0);
    addSubview(mask_);

    stateImageView_ = new platform::Button(platform::Button::Type::Custom,
                                           QRectF(0, 0, kButtonSide, kButtonSide));
    // The insets leave a picture area of 24 points inside a touch area of 48.
    stateImageView_->setContentEdgeInsets(
        platform::EdgeInsets(kButtonInset, kButtonInset, kButtonInset, kButtonInset));
    stateImageView_->setBackgroundColor(Qt::transparent);
    stateImageView_->setHidden(true);
    addSubview(stateImageView_);

    stateLabel_ =
        RichTextLabelHelper::initWithFrameNumberOfLines(QRectF(0, 0, size.width(), kLabelHeight), 2)
            .release();
    RichTextLabelHelper::setFontAndLineHeight(*stateLabel_, platform::systemFont(14), 18);
    stateLabel_->setTextColor(Qt::white);
    stateLabel_->setTextAlignment(platform::TextAlignment::Center);
    stateLabel_->setHidden(true);
    addSubview(stateLabel_);

    progressView_ = new ZOZuruDownloadProgressView(
        QRectF(0, size.height() - kBarHeight, size.width(), kBarHeight));
    progressView_->setAutoresizingMask(platform::View::FlexibleWidth |
                                       platform::View::FlexibleTopMargin);
    progressView_->setHidden(true);
    addSubview(progressView_);

    // Applying the stored state again picks up the edition's pictures.
    QEBThemeColor::qeb_updateColorWithBlock<ShelfBookStateCoverView>(
        this, [](ShelfBookStateCoverView* view) { view->setFileState(view->fileState()); });
}

ShelfBookStateCoverView::~ShelfBookStateCoverView() = default;

ShelfFileState ShelfBookStateCoverView::decompressedState() const {
    // Values up to UpdateAvailable are returned whole, so masking cannot turn UpdateAvailable into
    // another state. Above it the bit is removed, so callers can compare with the plain states.
    if (fileState_ <= ShelfFileStateUpdateAvailable) {
        return fileState_;
    }
    return ShelfFileState(fileState_ & ~ShelfFileStateUpdateBit);
}

void ShelfBookStateCoverView::setFileState(ShelfFileState fileState) {
    // A download state inherits the update bit from the state before it, so an update keeps its
    // wording through waiting, running and failing. A lower value replaces the stored one
    // outright, so None forgets the bit. This must come before the lines below, which read
    // fileState_.
    fileState_ = fileState >= ShelfFileStateNotDownloaded
                     ? ShelfFileState(fileState | (fileState_ & ShelfFileStateUpdateBit))
                     : fileState;
    const ShelfFileState state = decompressedState();
    const QString verb = text((fileState_ & ShelfFileStateUpdateBit) ? kUpdateVerb : kDownloadVerb);

    progressView_->setPaused(state == ShelfFileStatePaused);
    // In the other states the whole overlay is closed to touches, so that they can reach the cover
    // below.
    const bool takesTouches = state == ShelfFileStateUpdateAvailable;
    stateImageView_->setUserInteractionEnabled(takesTouches);
    setUserInteractionEnabled(takesTouches);

    if (state == ShelfFileStateNotDownloaded) {
        RichTextLabelHelper::setFontAndLineHeight(*stateLabel_, platform::systemFont(10), 14);
        // showState uncovers the bar when told it is visible, so hiding it has to come afterwards.
        showState(text(kNotDownloadedText), true, text(kToDownloadIconName));
        progressView_->setHidden(true);
        return;
    }
    // The label is shared by the states, so the larger type must be set again after the smaller
    // one of NotDownloaded.
    RichTextLabelHelper::setFontAndLineHeight(*stateLabel_, platform::systemFont(14), 18);
    switch (state) {
    case ShelfFileStateNone:
    case ShelfFileStateUpdateAvailable: {
        mask_->setAlpha(0);
        stateLabel_->setHidden(true);
        progressView_->setHidden(true);
        stateImageView_->setHidden((fileState_ & ShelfFileStateUpdateBit) == 0);
        if (state == ShelfFileStateUpdateAvailable) {
            const QSizeF size = bounds().size();
            // On a cover of 100 by 140 the centre is at (85, 125). The 24-point picture area then
            // ends 3 points inside the edges, while the button's frame reaches 9 points past them.
            stateImageView_->setCenter(
                QPointF(size.width() - kUpdateButtonMargin, size.height() - kUpdateButtonMargin));
            stateImageView_->setImage(
                ToB_ThemeImage::tob_themeImageNamed(text(kNeedUpdateIconName)));
        }
        break;
    }
    case ShelfFileStateWaiting:
        showState(text(kWaitingText), true, QString());
        break;
    case ShelfFileStateDownloading:
        showState(text(kRunningFormat).arg(verb), true, QString());
        break;
    case ShelfFileStatePaused:
        showState(text(kPausedText), true, QString());
        break;
    case ShelfFileStateFinished:
        showState(text(kFinishedFormat).arg(verb), false, text(kDoneIconName));
        scheduleFinishedReset();
        break;
    case ShelfFileStateFailed:
        // errorMsg_ is read at this moment, so a message has to be in place before the failed
        // state is set.
        showState(errorMsg_.isEmpty() ? text(kFailedFormat).arg(verb) : errorMsg_, false,
                  text(kErrorIconName));
        break;
    case ShelfFileStateFinishing:
        // Leaves the mask alone on the cover: no icon, an empty label and no bar.
        showState(QString(), false, QString());
        break;
    // A value not listed keeps the previous look, though the font, pause and touch settings above
    // have already been applied.
    default:
        break;
    }
}

void ShelfBookStateCoverView::scheduleFinishedReset() {
    // A reused overlay that now shows another book keeps its state.
    const qint64 identifier = identifier_;
    platform::Clock::current().schedule(
        kFinishedShownMs,
        [self = QPointer<ShelfBookStateCoverView>(this), identifier] {
            // A state set during the delay wins over the reset. Going to None also drops the
            // update bit, so the next download starts with the download wording.
            if (self && self->decompressedState() == ShelfFileStateFinished &&
                self->identifier() == identifier) {
                self->setFileState(ShelfFileStateNone);
            }
        },
        this);
}

void ShelfBookStateCoverView::showState(const QString& labelText, bool barVisible,
                                        const QString& iconName) {
    stateLabel_->setHidden(false);
    stateLabel_->setText(labelText);
    const platform::Image icon =
        iconName.isEmpty() ? platform::Image() : ToB_ThemeImage::tob_themeImageNamed(iconName);
    stateImageView_->setImage(icon);
    stateImageView_->setHidden(icon.isNull());

    const double width = bounds().width();
    // Width serves for both coordinates, centring the icon in the square at the cover's top: at
    // width 100 the centre is (50, 50) and the button spans 26 to 74. It is set each time because
    // UpdateAvailable moves the button to the corner.
    stateImageView_->setCenter(QPointF(width / 2, width / 2));

    // Read after the move above; the button's frame places the label even when the button is
    // hidden.
    const QRectF button = stateImageView_->frame();
    QRectF label = stateLabel_->frame();
    label.moveLeft((width - label.width()) / 2);
    if (!icon.isNull() || !barVisible) {
        // Just below the icon's drawn area, not the button's touch margin.
        label.moveTop(button.bottom() - kButtonInset + kLabelGapBelowIcon);
    } else {
        // Text with a bar but no icon takes the icon's place, slightly lower: a label 36 high gets
        // its centre at 50 + 9 = 59.
        label.moveCenter(QPointF(label.center().x(), button.center().y() + label.height() / 4));
    }
    stateLabel_->setFrame(label);

    progressView_->setHidden(!barVisible);
    mask_->setAlpha(kMaskAlpha);
}

void ShelfBookStateCoverView::setDownloadProgress(double progress) {
    // Changes only the bar's value; whether the bar is seen depends on the state, so progress may
    // also arrive while it is hidden.
    progressView_->setProgress(progress);
}

platform::View* ShelfBookStateCoverView::hitTest(const QPointF& point, platform::Event* event) {
    platform::View* hit = View::hitTest(point, event);
    // A hit on the overlay's own area counts as none, so the touch goes on to what lies beneath; a
    // hit on a subview such as the update button stands.
    return hit == this ? nullptr : hit;
}
