/*
 * Builds two scroll pages of theme buttons with page dots below them. The constructor makes the
 * parts once, and placeParts gives them frames whenever the width differs from the one last laid
 * out. Scrolling sets the dots from the content offset, while entering a window looks up the
 * button of the theme in force and turns to its page. That button is held in selectedThemeBtn_,
 * which a tap passes on together with the tapped one.
 */
#include "reader-tools/MoreColorsView.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "reader-tools/ReaderSheetMetrics.h"
#include "ui/VNThemeObj.h"
#include "util/QEBConstants.h"

namespace {

// Space under the last row for the page dots.
constexpr qreal kDotsBand = 16;
constexpr qreal kDotsInset = 16;
// Measured from the panel's foot to the top of the dots: with a height of 5 they end 8 above the
// foot, inside the band of 16.
constexpr qreal kDotsFromBottom = 13;
constexpr qreal kDotsHeight = 5;
constexpr int kPageCount = 2;
const QColor kOtherDotColor(0, 0, 0, 51);

} // namespace

qreal MoreColorsView::heightPerRow() {
    return ReadOptionBtn::fittingSize().height() + readersheet::sideMargin() -
           ThemeOptionBtn::margin_bottom();
}

// On a phone a margin of 16, three rows of 54 and the band of 16 make 194.
qreal MoreColorsView::fittingHeight() {
    return readersheet::sideMargin() + 3 * heightPerRow() + kDotsBand;
}

MoreColorsView::MoreColorsView(const QRectF& frame)
    : ReaderBaseView(QRectF(frame.topLeft(), QSizeF(frame.width(), fittingHeight()))) {
    pageContainer_ = new platform::ScrollView();
    pageContainer_->setBackgroundColor(Qt::transparent);
    pageContainer_->setPagingEnabled(true);
    pageContainer_->setShowsHorizontalScrollIndicator(false);
    pageContainer_->setDelegate(this);
    addSubview(pageContainer_);
    pageView1_ = new platform::View();
    pageView2_ = new platform::View();
    for (platform::View* page : {pageView1_.data(), pageView2_.data()}) {
        page->setBackgroundColor(Qt::transparent);
        pageContainer_->addSubview(page);
    }

    pageIndicator_ = new platform::PageControl();
    pageIndicator_->setCurrentPageIndicatorTintColor(QEBConstants::themeMainColor());
    pageIndicator_->setPageIndicatorTintColor(kOtherDotColor);
    pageIndicator_->setNumberOfPages(kPageCount);
    addSubview(pageIndicator_);

    setDrawLineOption(DrawLineTop | DrawLineBottom);
    changeableObjs()->push_back(VNThemeObj::target<platform::View>(
        this, &platform::View::setBackgroundColor, ReaderManager::ReaderColorKeyBackground));
    // The buttons must exist before placeParts runs: it places the subviews it finds and then
    // returns early for the same width, so buttons added later would keep their empty frames.
    _setupSubBtns();
    placeParts();
}

void MoreColorsView::_setupSubBtns() {
    addButtons(pageView1_, kFirstPageThemes);
    addButtons(pageView2_, kSecondPageThemes);
}

// The array reference takes exactly nine themes, so a list of another length does not compile. The
// order of the list is the order of the subviews, from which placeParts works out each button's
// row and column.
void MoreColorsView::addButtons(platform::View* page, const qint64 (&themes)[9]) {
    for (const qint64 theme : themes) {
        auto* button = new ThemeOptionBtn(
            QRectF(), ReaderManager::themeName(theme).value_or(QString()), theme);
        button->addTarget(this, &MoreColorsView::ontapThemeBtn, platform::Control::TouchUpInside);
        changeableObjs()->push_back(VNThemeObj::target(button, &VNSimpleBtn::setTintColor,
                                                       ReaderManager::ReaderColorKeyText));
        page->addSubview(button);
    }
}

void MoreColorsView::placeParts() {
    const qreal w = bounds().width();
    const qreal h = bounds().height();
    if (w == laidOutWidth_) {
        return;
    }
    // Read before the frames change, because the old offset means another page at a new width: 320
    // is the second page at width 320, but 320 / 375 truncates to the first.
    const int shownPage = pageIndicator_->currentPage();
    laidOutWidth_ = w;
    pageContainer_->setFrame(bounds());
    pageContainer_->setContentSize(QSizeF(kPageCount * w, h));
    pageView1_->setFrame(QRectF(0, 0, w, h));
    pageView2_->setFrame(QRectF(w, 0, w, h));
    const qreal m = readersheet::sideMargin();
    // What the margins and three buttons leave is split into four equal gaps, two outer and two
    // inner. With w = 375 and m = 16 the gap is (375 - 32 - 180) / 4 = 40.75, and the buttons
    // start at 56.75, 157.5 and 258.25.
    const qreal gap = (w - 2 * m - kColumns * kButtonWidth) / 4;
    for (platform::View* page : {pageView1_.data(), pageView2_.data()}) {
        int i = 0;
        for (platform::View* button : page->subviews()) {
            const int column = i % kColumns;
            const int row = i / kColumns;
            button->setFrame(QRectF(m + gap + column * (gap + kButtonWidth),
                                    m + row * heightPerRow(), kButtonWidth,
                                    ThemeOptionBtn::height()));
            ++i;
        }
    }
    pageIndicator_->setFrame(
        QRectF(kDotsInset, h - kDotsFromBottom, w - 2 * kDotsInset, kDotsHeight));
    pageContainer_->setContentOffset(QPointF(shownPage * w, 0), false);
}

void MoreColorsView::layoutSubviews() {
    ReaderBaseView::layoutSubviews();
    placeParts();
}

void MoreColorsView::ontapThemeBtn(ThemeOptionBtn* button) {
    ThemeOptionBtn::chooseTheme(button, selectedThemeBtn_);
}

void MoreColorsView::scrollViewDidScroll(platform::ScrollView* scrollView) {
    const qreal width = scrollView->bounds().width();
    if (width <= 0) {
        return;
    }
    // The cast drops the fraction, so the second dot lights only once the offset reaches a full
    // width, and a small negative offset still gives page 0.
    pageIndicator_->setCurrentPage(static_cast<int>(scrollView->contentOffset().x() / width));
}

void MoreColorsView::willMoveToWindow(platform::View* newWindow) {
    ReaderBaseView::willMoveToWindow(newWindow);
    if (!newWindow) {
        return;
    }
    pageIndicator_->setCurrentPageIndicatorTintColor(QEBConstants::themeMainColor());
    // Cleared first, so that no button stays selected when the theme in force is on neither page.
    selectedThemeBtn_ = nullptr;
    for (platform::View* page : {pageView1_.data(), pageView2_.data()}) {
        if (ThemeOptionBtn* marked = ThemeOptionBtn::markThemeInForce(page->subviews())) {
            selectedThemeBtn_ = marked;
            pageContainer_->setContentOffset(QPointF(page->frame().x(), 0), false);
        }
    }
}
