#include "app/SplashScreenVC.h"

#include "app/SplashScreenDelegate.h"
#include "data/RXDBManager.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "util/QEBConstants.h"

#include <QtCore/QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// The text: 0.05 s a character, at least 1.5 s, then 0.5 s shown and 0.3 s of delay.
constexpr double kSecondsPerCharacter = 0.05;
constexpr double kMinimumTextSeconds = 1.5;
constexpr double kTextHoldSeconds = 0.5;
constexpr double kTextDelaySeconds = 0.3;
// Its fade-in, and the picture's slow zoom.
constexpr double kTextFadeSeconds = 1.5;
constexpr double kPictureDelaySeconds = 0.2;
constexpr double kPictureZoomSeconds = 4.5;
constexpr double kPictureZoom = 1.5;
constexpr double kPictureEndAlpha = 0.8;

// The skip button and its larger tap area.
constexpr qreal kSkipWidth = 60;
constexpr qreal kSkipHeight = 32;
constexpr qreal kSkipTop = 32;
constexpr qreal kSkipBorderPixels = 2;
constexpr int kSkipBorderGrey = 165;
constexpr qreal kSkipCornerRadius = 4;
constexpr qreal kSkipAlpha = 0.65;
const QRectF kSkipTapArea(-10, -2, 80, 36);

// The text.
constexpr qreal kPhoneTextSize = 16;
constexpr int kTextLines = 3;
constexpr qreal kTextLineHeightMultiple = 1.3;
constexpr qreal kTextMinimumInset = 16;

double percentValue(const QVariant& value) {
    return value.toString().toDouble();
}

QVariantList introEntries() {
    const QString name = QLatin1String(SplashScreenVC::kIntroPlistName) + QLatin1Char('.') +
                         QLatin1String(SplashScreenVC::kIntroPlistType);
    const QString path = platform::Paths::bundleResource(name);
    if (path.isEmpty()) {
        return {};
    }
    return platform::PropertyList::readFile(path)
        .toMap()
        .value(QLatin1String(SplashScreenVC::kIntroListKey))
        .toList();
}

platform::Image entryPicture(const QVariantMap& entry) {
    const QString src = entry.value(QLatin1String(SplashScreenVC::kSrcKey)).toString();
    if (!src.isEmpty()) {
        return platform::Image::named(src);
    }
    const QString local = entry.value(QLatin1String(SplashScreenVC::kLocalKey)).toString();
    if (local.isEmpty() || !QFileInfo(local).isFile()) {
        return {};
    }
    return platform::Image::fromFile(local);
}

} // namespace

SplashScreenVC::SplashScreenVC(QObject* parent)
    : platform::ViewController(parent) {}

SplashScreenVC::~SplashScreenVC() = default;

double SplashScreenVC::minAnimationDuration() const {
    const qsizetype characters = lbl_ ? lbl_->text().size() : 0;
    return std::max(kSecondsPerCharacter * double(characters), kMinimumTextSeconds) +
           kTextHoldSeconds + kTextDelaySeconds;
}

std::optional<QVariantMap> SplashScreenVC::currentDisplayInfo() {
    auto& defaults = platform::UserDefaults::standard();
    qint64 index = defaults.integerForKey(QLatin1String(kLastDisplayRowIdxKey));
    QVariantList list = RXDBManager::sharedInstance().downloadedSplashScreens();
    if (list.isEmpty()) {
        list = introEntries();
    }
    if (list.isEmpty()) {
        return std::nullopt;
    }
    if (index < 0) {
        index += list.size();
    }
    defaults.setInteger(index + 1, QLatin1String(kLastDisplayRowIdxKey));
    defaults.synchronize();
    // A stored index still negative after one wrap (a hand-edited value) counts from its size.
    const qint64 position = std::llabs(index) % list.size();
    return list.at(position).toMap();
}

void SplashScreenVC::loadView() {
    // The whole screen, under the status bar: the window gives its root its own bounds, and a
    // later resize would stretch the picture in the middle of its zoom.
    auto* view = new platform::View(platform::Screen::mainScreen().bounds());
    view->setBackgroundColor(Qt::black);
    view->setAutoresizesSubviews(true);
    setView(view);
}

void SplashScreenVC::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    setupBgView();
    startAnimation();
}

void SplashScreenVC::viewDidAppear(bool animated) {
    platform::ViewController::viewDidAppear(animated);
    if (auto* delegate = delegate_.get()) {
        delegate->splashScreenVCViewDidAppear(this, animated);
    }
}

void SplashScreenVC::setupBgView() {
    const std::optional<QVariantMap> entry = currentDisplayInfo();
    const QSizeF viewSize = view()->bounds().size();

    if (!imgView_) {
        imgView_ = new platform::ImageView(view()->bounds());
        view()->addSubview(imgView_);
    }
    const platform::Image picture = entry ? entryPicture(*entry) : platform::Image();
    imgView_->setImage(picture);
    if (!picture.isNull()) {
        // Aspect fill, centred across and standing on the bottom edge: an overflow is cut at
        // the top.
        const QSizeF pictureSize = picture.size();
        const double scale = std::max(viewSize.width() / pictureSize.width(),
                                      viewSize.height() / pictureSize.height());
        const double width = std::round(pictureSize.width() * scale);
        const double height = std::round(pictureSize.height() * scale);
        imgView_->setFrame(QRectF(std::floor(viewSize.width() - width) * 0.5,
                                  std::floor(viewSize.height() - height), width, height));
    }

    auto* skip = new platform::Button(
        platform::Button::Type::Custom,
        QRectF(viewSize.width() - kSkipWidth - QEBConstants::singleCellRHMargin(), kSkipTop,
               kSkipWidth, kSkipHeight));
    skip->setAutoresizingMask(platform::View::FlexibleLeftMargin);
    skip->setBorderWidth(kSkipBorderPixels / platform::Screen::mainScreen().scale());
    skip->setBorderColor(QColor(kSkipBorderGrey, kSkipBorderGrey, kSkipBorderGrey));
    skip->setBackgroundColor(Qt::black);
    skip->setCornerRadius(kSkipCornerRadius);
    skip->setAlpha(kSkipAlpha);
    skip->setTitle(QString::fromUtf8(kSkipTitle));
    skip->setTitleColor(Qt::white);
    auto* tapArea = new platform::Button(platform::Button::Type::Custom, kSkipTapArea);
    tapArea->setBackgroundColor(Qt::transparent);
    tapArea->addTarget(this, &SplashScreenVC::clickSkipBtn, platform::Control::TouchUpInside);
    skip->addSubview(tapArea);
    view()->addSubview(skip);
    skipButton_ = skip;

    if (!lbl_) {
        lbl_ = new platform::Label();
        const bool pad = platform::DeviceProfile::current().isPad();
        lbl_->setFont(
            platform::systemFont(pad ? QEBConstants::timelineFontSize() : kPhoneTextSize));
        lbl_->setAdjustsFontSizeToFitWidth(true);
        lbl_->setNumberOfLines(kTextLines);
        lbl_->setTextColor(Qt::white);
        lbl_->setBackgroundColor(Qt::transparent);
        lbl_->setAutoresizingMask(platform::View::FlexibleWidth);
        view()->addSubview(lbl_);
    }
    const QString adText = entry ? entry->value(QLatin1String(kAdTextKey)).toString() : QString();
    if (!adText.isEmpty()) {
        platform::StyledText styled(adText);
        styled.minimumLineHeight = platform::fontLineHeight(lbl_->font()) * kTextLineHeightMultiple;
        lbl_->setAttributedText(styled);
    } else {
        lbl_->setText(QString());
    }
    const double leftPercent =
        entry ? percentValue(entry->value(QLatin1String(kAdTextLeftPercentKey))) : 0;
    const double topPercent =
        entry ? percentValue(entry->value(QLatin1String(kAdTextTopPercentKey))) : 0;
    const qreal left =
        std::max<qreal>(std::round(leftPercent * viewSize.width() / 100), kTextMinimumInset);
    const qreal top =
        std::max<qreal>(std::round(topPercent * viewSize.height() / 100), kTextMinimumInset);
    const qreal width = viewSize.width() - left - kTextMinimumInset;
    const qreal height = lbl_->sizeThatFits(QSizeF(width, 0)).height();
    lbl_->setFrame(QRectF(left, top, width, height));
    lbl_->setAlpha(0);
}

void SplashScreenVC::startAnimation() {
    lbl_->setAlpha(0);
    if (isAnimating_) {
        return;
    }
    isAnimating_ = true;
    startAnimationDt_ = platform::Clock::current().now();

    const QPointer<SplashScreenVC> self(this);
    platform::View::animate(
        kTextFadeSeconds, kTextDelaySeconds, {},
        [this] {
            lbl_->setAlpha(1);
            lbl_->setTransform(QTransform());
        },
        [self](bool) {
            if (!self) {
                return;
            }
            self->isAnimating_ = false;
            const double wait = self->minAnimationDuration() + kTextHoldSeconds - kTextFadeSeconds;
            platform::DispatchQueue::after(std::llround(wait * 1000),
                                           platform::DispatchQueue::main(), [self] {
                                               if (self) {
                                                   self->reportEnd();
                                               }
                                           });
        });

    const QPointer<platform::ImageView> picture(imgView_);
    platform::View::animate(kPictureZoomSeconds, kPictureDelaySeconds, {}, [picture] {
        if (picture) {
            picture->setTransform(picture->transform().scale(kPictureZoom, kPictureZoom));
            picture->setAlpha(kPictureEndAlpha);
        }
    });
}

void SplashScreenVC::clickSkipBtn() {
    reportEnd();
}

void SplashScreenVC::reportEnd() {
    if (auto* delegate = delegate_.get()) {
        delegate->splashScreenVCDidEndAnimation(this, true);
    }
}
