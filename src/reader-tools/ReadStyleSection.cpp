/*
 * Builds and runs a settings section that changes the reader's font size and, in the full form,
 * its theme. hasThemeBtns_ is fixed in the constructor and decides which subviews exist, so setup,
 * layout and drawing all branch on it. Colours come from bindings made at setup, which the base
 * view applies when the section enters a window. A font size tap goes through stepFontSize(),
 * which moves the shared level at once and leaves storing it in ReaderManager to a background
 * block; a theme tap is passed on to ThemeOptionBtn::chooseTheme().
 */
#include "reader-tools/ReadStyleSection.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "reader-tools/ReaderSheetMetrics.h"
#include "ui/RXExtention.h"
#include "ui/VNThemeObj.h"
#include "ui/ZMButton.h"

#include <QtGui/QPainter>

namespace {

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// Between the rows, and between the theme row and its line.
qreal rowGap() {
    return isPad() ? 16 : 8;
}

// Where the font row's first button starts.
qreal fontRowStart() {
    return isPad() ? 20 : 12;
}

} // namespace

qreal ReadStyleSection::height(bool hasThemeBtns) {
    const qreal r = readersheet::rowHeight();
    if (!hasThemeBtns) {
        return r;
    }
    const qreal g = rowGap();
    // The gap under the theme row shrinks by the button's own bottom margin, which already counts
    // as space. With phone rows of 44 and gaps of 8, a total of 150 leaves 150 - 88 - 16 = 46 for
    // the button less that margin.
    return r + g + ThemeOptionBtn::height() + (g - ThemeOptionBtn::margin_bottom()) + r;
}

ReadStyleSection::ReadStyleSection(const QRectF& frame)
    : ReadStyleSection(frame, false) {}

// The level starts from the reader's stored font size in the bare form too, so an owner that uses
// the pair for something else has to set its own level and range. The font buttons must exist
// before updateFontSizeBtnEnable(), which uses both without a null check.
ReadStyleSection::ReadStyleSection(const QRectF& frame, bool hasThemeBtns)
    : ReaderBaseView(frame)
    , hasThemeBtns_(hasThemeBtns)
    , curFontSizeLv_(std::make_shared<std::atomic<double>>(
          static_cast<double>(ReaderManager::sharedManager().fontSizeType()))) {
    setDrawLineOption(DrawLineTop | DrawLineBottom);
    setupFontButtons();
    if (hasThemeBtns_) {
        setupThemeButtons();
    }
    changeableObjs()->push_back(VNThemeObj::target<platform::View>(
        this, &platform::View::setBackgroundColor, ReaderManager::ReaderColorKeyBackground));
    updateFontSizeBtnEnable();
}

void ReadStyleSection::setupFontButtons() {
    const auto makeButton = [this](const char* imageName) {
        // The frame stays empty until layoutSubviews() places the button.
        auto* button =
            new VNSimpleBtn(QRectF(), platform::Image::named(QString::fromLatin1(imageName)));
        changeableObjs()->push_back(VNThemeObj::target(button, &VNSimpleBtn::setTintColor,
                                                       ReaderManager::ReaderColorKeyText));
        addSubview(button);
        return button;
    };
    decreaseFontBtn_ = makeButton(kDecreaseFontImageName);
    increaseFontBtn_ = makeButton(kIncreaseFontImageName);
    // In the bare form the buttons get no handlers and unsimplifiedBtn_ stays null, so only code
    // behind hasThemeBtns_ may use it.
    if (!hasThemeBtns_) {
        return;
    }
    decreaseFontBtn_->addTarget(this, &ReadStyleSection::ontapDecreaseBtn,
                                platform::Control::TouchUpInside);
    increaseFontBtn_->addTarget(this, &ReadStyleSection::ontapIncreaseBtn,
                                platform::Control::TouchUpInside);
    unsimplifiedBtn_ = new UnSimplifiedModeBtn(QRectF());
    addSubview(unsimplifiedBtn_);
}

void ReadStyleSection::setupThemeButtons() {
    // The order of the bindTint() calls is the order on screen, because layoutFullForm() places
    // themeBtns_ by index.
    const auto bindTint = [this](ThemeOptionBtn* button) {
        changeableObjs()->push_back(VNThemeObj::target(button, &VNSimpleBtn::setTintColor,
                                                       ReaderManager::ReaderColorKeyText));
        addSubview(button);
        themeBtns_.emplace_back(button);
    };
    for (const qint64 theme : kSectionThemes) {
        auto* button = new ThemeOptionBtn(
            QRectF(), ReaderManager::themeName(theme).value_or(QString()), theme);
        button->addTarget(this, &ReadStyleSection::ontapThemeBtn, platform::Control::TouchUpInside);
        bindTint(button);
    }
    // The reading screen connects the more colours and layout buttons to its own sheets.
    moreColorBtn_ =
        new ThemeOptionBtn(QRectF(), QString::fromUtf8(kMoreColorTitle),
                           platform::Image::named(QString::fromLatin1(kMoreColorImageName)));
    bindTint(moreColorBtn_);

    auto* adjust = new ZMButton();
    adjust->setTitle(QString::fromUtf8(kAdjustLayoutTitle));
    // The button reads its colours itself; the key only makes the binding.
    changeableObjs()->push_back(VNThemeObj::target(adjust, &ZMButton::setupThemeColor,
                                                   ReaderManager::ReaderColorKeyBackground));
    adjustLayoutBtn_ = adjust;
    addSubview(adjust);
}

// Both comparisons are strict, so a level on a bound turns off the button that would pass it: in
// the default range of -2 to 7, level 7 leaves only "-" enabled.
void ReadStyleSection::updateFontSizeBtnEnable() {
    const double level = curFontSizeLv();
    decreaseFontBtn_->setEnabled(level > kMinFontSizelv_);
    increaseFontBtn_->setEnabled(level < kMaxFontSizelv_);
}

void ReadStyleSection::setHideLines(bool hideLines) {
    if (hideLines_ == hideLines) {
        return;
    }
    hideLines_ = hideLines;
    setNeedsDisplay();
}

void ReadStyleSection::ontapThemeBtn(ThemeOptionBtn* button) {
    ThemeOptionBtn::chooseTheme(button, selectedThemeBtn_);
}

void ReadStyleSection::ontapDecreaseBtn() {
    stepFontSize(-1);
}

void ReadStyleSection::ontapIncreaseBtn() {
    stepFontSize(1);
}

void ReadStyleSection::stepFontSize(double delta) {
    const double level = curFontSizeLv() + delta;
    // Only the bound in the direction of the step is checked, so a level left outside a narrowed
    // range can still come back: with the largest level set to 5 and the level at 7, "-" gives 6,
    // which passes because 6 >= -2.
    const bool allowed = delta < 0 ? level >= kMinFontSizelv_ : level <= kMaxFontSizelv_;
    if (allowed) {
        setCurFontSizeLv(level);
        // Shown before the block is queued, so that the dismissal cannot overtake it.
        RXExtention::showPagingAnimation();
        // Storing the level re-paginates the book, which takes the indicator away once the new
        // page shows. The level is read when the block runs, so quick taps store the last one.
        platform::DispatchQueue::global(platform::DispatchQueue::Priority::Default)
            ->async([shared = curFontSizeLv_] {
                ReaderManager& reader = ReaderManager::sharedManager();
                // The cast drops any fraction, so the reader stores whole levels only.
                const auto stored = static_cast<qint64>(shared->load());
                if (stored == reader.fontSizeType()) {
                    // Taps that came back to the stored level re-paginate nothing.
                    platform::DispatchQueue::main()->async(
                        [] { RXExtention::dismissPagingAnimation(); });
                    return;
                }
                reader.setFontSizeType(stored);
            });
    }
    // Runs after a refused step as well, so the buttons match the level and range either way.
    updateFontSizeBtnEnable();
}

void ReadStyleSection::willMoveToWindow(platform::View* newWindow) {
    ReaderBaseView::willMoveToWindow(newWindow);
    // Entering a window looks up the theme in force again, so a change made while the section was
    // off screen is picked up. Leaving one passes null and keeps the last selection.
    if (newWindow) {
        selectedThemeBtn_ = ThemeOptionBtn::markThemeInForce(subviews());
    }
}

void ReadStyleSection::layoutSubviews() {
    ReaderBaseView::layoutSubviews();
    const qreal w = bounds().width();
    if (hasThemeBtns_) {
        layoutFullForm(w, bounds().height());
        return;
    }
    decreaseFontBtn_->setFrame(readersheet::halfRowFrame(w, 0, false));
    increaseFontBtn_->setFrame(readersheet::halfRowFrame(w, 0, true));
}

void ReadStyleSection::layoutFullForm(qreal w, qreal h) {
    const qreal m = readersheet::sideMargin();
    const qreal r = readersheet::rowHeight();
    // Each button starts w / 3 - 4 after the one before, whatever the margin, since the width
    // gives up m and the step adds m - 4. At w = 360 on a phone they start at 12, 128 and 244,
    // just right of the column edges 0, 120 and 240.
    const qreal buttonWidth = w / 3 - m;
    QRectF frame(fontRowStart(), 0, buttonWidth, r);
    decreaseFontBtn_->setFrame(frame);
    frame.moveLeft(frame.right() + m - 4);
    increaseFontBtn_->setFrame(frame);
    frame.moveLeft(frame.right() + m - 4);
    unsimplifiedBtn_->setFrame(frame);

    // Four equal columns for the three themes and the "more colours" button. Another entry in
    // kSectionThemes would push the last button past the right margin unless this divisor changes
    // too.
    const qreal a = (w - 2 * m) / 4;
    for (std::size_t i = 0; i < themeBtns_.size(); ++i) {
        themeBtns_[i]->setFrame(
            QRectF(m + static_cast<qreal>(i) * a, r + rowGap(), a, ThemeOptionBtn::height()));
    }
    // Placed from the bottom, so any height beyond height(true) opens up above this row. The
    // button is 1 point short to stay off the bottom edge, where the base view draws its hairline.
    adjustLayoutBtn_->setFrame(QRectF(0, h - r, w, r - 1));
}

void ReadStyleSection::draw(QPainter& painter, const QRectF& rect) {
    if (hideLines_) {
        // A plain background, without even the hairlines (none yet before the first theming).
        if (backgroundColor().isValid()) {
            painter.fillRect(rect, backgroundColor());
        }
        return;
    }
    // The base call draws the top and bottom hairlines; the branches below add only the inner
    // separators.
    ReaderBaseView::draw(painter, rect);
    const qreal w = bounds().width();
    const qreal r = readersheet::rowHeight();
    if (!hasThemeBtns_) {
        readersheet::drawSeparators(painter, {QLineF(w / 2, 0, w / 2, r)});
        return;
    }
    const qreal h = bounds().height();
    const qreal m = readersheet::sideMargin();
    // The two upright lines split the font row into thirds; the level ones, inset by the side
    // margin, lie under the font row and above the layout row.
    readersheet::drawSeparators(painter,
                                {QLineF(w / 3, 0, w / 3, r), QLineF(2 * w / 3, 0, 2 * w / 3, r),
                                 QLineF(m, r, w - m, r), QLineF(m, h - r, w - m, h - r)});
}
