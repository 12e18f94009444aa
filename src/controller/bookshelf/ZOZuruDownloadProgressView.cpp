/*
 * Shows a download's progress in one row: a state icon on the left, a percentage on the right and
 * a bar filling the space between. Each setter ignores an unchanged value, stores a new one and
 * refreshes just what depends on it, the fill and text or the icon. Layout places the row from the
 * current bounds and then redoes the fill, whose width derives from the track's.
 */
#include "src/controller/bookshelf/ZOZuruDownloadProgressView.h"

#include "src/app/ToB_ThemeImage.h"
#include "src/ui/QEBThemeColor.h"
#include "src/util/QEBConstants.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

namespace {

constexpr char kStartIconName[] = "icon_book_download_start";
constexpr char kPauseIconName[] = "icon_book_download_pause";
constexpr double kIndicatorSide = 12;
constexpr double kIndicatorInset = 4;
constexpr double kLabelExtraWidth = 18;
constexpr double kBarGap = 4;
constexpr double kBarHeight = 7;
constexpr double kBarCornerRadius = 2.8;
const QColor kBarTrackColor(193, 193, 193);

} // namespace

ZOZuruDownloadProgressView::ZOZuruDownloadProgressView(const QRectF& frame)
    : View(frame) {
    setBackgroundColor(Qt::transparent);

    stateIndicator_ = new platform::ImageView(QRectF(0, 0, kIndicatorSide, kIndicatorSide));
    addSubview(stateIndicator_);

    progressLabel_ = new platform::Label(QRectF(0, 0, 24, 12));
    progressLabel_->setFont(platform::systemFont(10));
    progressLabel_->setTextColor(Qt::white);
    progressLabel_->setTextAlignment(platform::TextAlignment::Center);
    addSubview(progressLabel_);

    progressUnderLayer_ = new platform::View();
    progressUnderLayer_->setBackgroundColor(kBarTrackColor);
    progressUnderLayer_->setCornerRadius(kBarCornerRadius);
    // Clipping gives the square-cornered fill the track's rounded ends.
    progressUnderLayer_->setClipsToBounds(true);
    addSubview(progressUnderLayer_);

    progressLayer_ = new platform::View();
    progressUnderLayer_->addSubview(progressLayer_);

    QEBThemeColor::qeb_updateColorWithBlock<ZOZuruDownloadProgressView>(
        this, [](ZOZuruDownloadProgressView* view) {
            view->progressLayer_->setBackgroundColor(QEBConstants::themeMainColor());
            view->setupTintColors();
        });
    // Writes the first text and fill; setProgress() would return early if given the value already
    // held.
    layoutSubviews();
}

ZOZuruDownloadProgressView::~ZOZuruDownloadProgressView() = default;

// Takes a percentage, 0 to 100, not a fraction.
void ZOZuruDownloadProgressView::setProgress(double progress) {
    if (progress == progress_) {
        return;
    }
    progress_ = progress;
    updateProgressLayers();
}

void ZOZuruDownloadProgressView::setPaused(bool paused) {
    if (paused == paused_) {
        return;
    }
    paused_ = paused;
    setupTintColors();
}

void ZOZuruDownloadProgressView::updateProgressLayers() {
    // The fill follows the value at once: an animated bar would lag behind fast progress events.
    platform::View::performWithoutAnimation([this] {
        const QSizeF track = progressUnderLayer_->bounds().size();
        // At 40 on a track 150 wide the fill is 60 wide; centring it at 30 keeps its left edge at
        // the track's start.
        const double filled = progress_ / 100 * track.width();
        progressLayer_->setBounds(QRectF(0, 0, filled, track.height()));
        progressLayer_->setPosition(QPointF(filled / 2, track.height() / 2));
    });
    // Rounds to a whole number padded to three characters, so 99.6 already reads "100%".
    progressLabel_->setText(QString::asprintf("%3.0f%%", progress_));
}

void ZOZuruDownloadProgressView::setupTintColors() {
    // The icon is the opposite of the state: start while paused, pause while running.
    stateIndicator_->setImage(ToB_ThemeImage::tob_themeImageNamed(
        QString::fromLatin1(paused_ ? kStartIconName : kPauseIconName)));
}

void ZOZuruDownloadProgressView::layoutSubviews() {
    const QSizeF size = bounds().size();
    const double indicatorWidth = stateIndicator_->bounds().width();
    stateIndicator_->setCenter(QPointF(indicatorWidth / 2 + kIndicatorInset, size.height() / 2));

    const double labelWidth = indicatorWidth + kLabelExtraWidth;
    progressLabel_->setBounds(QRectF(0, 0, labelWidth, progressLabel_->bounds().height()));
    progressLabel_->setCenter(QPointF(size.width() - labelWidth / 2, size.height() / 2));

    // The bar takes what the icon and label leave, so both must be placed first. In a view 200
    // wide, the icon ends at 16 and the label starts at 170, so the bar runs from 20 to 170.
    const double barLeft = stateIndicator_->frame().right() + kBarGap;
    const double labelLeft = progressLabel_->frame().left();
    progressUnderLayer_->setBounds(QRectF(0, 0, labelLeft - barLeft, kBarHeight));
    progressUnderLayer_->setCenter(QPointF((barLeft + labelLeft) / 2, size.height() / 2));
    updateProgressLayers();
}
