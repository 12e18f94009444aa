/*
 * Turns a footnote's markup into laid-out text in a scroll view and fits the popup to the result.
 * The constructor only wraps the markup and sets a provisional size; loadView builds the views,
 * and viewDidLoad then calls refreshView, which converts the markup, reads back the text's height
 * and sets the frames and the popover size. setHtml repeats that last step on a loaded view. Sizes
 * come from the application frame and differ between phone and tablet through the trim values.
 */
#include "reader-tools/FootnoteDetailVC.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "epub/layout/KXAttributedTextContentView.h"
#include "epub/layout/KXCSSStylesheet.h"
#include "epub/layout/KXCoreTextLayoutFrame.h"
#include "epub/layout/KXHTMLAttributedStringBuilder.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/NSAttributedStringHTML.h"
#include "platform/components/PopoverPresenter.h"
#include "platform/core/DeviceProfile.h"
#include "platform/text/AttributedString.h"
#include "platform/views/ScrollView.h"
#include "platform/views/View.h"

#include <QtCore/QVariantMap>
#include <QtGui/QColor>

#include <algorithm>
#include <cmath>
#include <limits>

// Must contain the placeholder: wrapped() replaces at the index it finds without testing for a
// miss.
const QString FootnoteDetailVC::kFootnoteWrapper =
    QStringLiteral("<div class='rxfootnote'>%@</div>");
const QString FootnoteDetailVC::kDefaultFontFamily = QStringLiteral("HelveticaNeue");
const QColor FootnoteDetailVC::kDefaultTextColor(68, 68, 68);

namespace {

const QString kPlaceholder = QStringLiteral("%@");
constexpr double kPhoneTrimWidth = 0;
constexpr double kPadTrimWidth = 13;
constexpr double kPhoneTrimHeight = 0;
constexpr double kPadTrimHeight = 5;
constexpr double kMaxWidth = 350;
constexpr double kWidthMargin = 40;
constexpr double kMaxHeightWidthMargin = 20;
constexpr double kTopInsetExtra = 3;

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

double applicationWidth() {
    return platform::DeviceProfile::current().applicationFrame().width();
}

// The markup in place of the wrapper's placeholder (markup holding the placeholder itself
// stays as it is).
QString wrapped(const QString& markup) {
    // A copy is edited, so the shared wrapper keeps its placeholder for the next note.
    QString text = FootnoteDetailVC::kFootnoteWrapper;
    const qsizetype at = text.indexOf(kPlaceholder);
    return text.replace(at, kPlaceholder.size(), markup);
}

} // namespace

double FootnoteDetailVC::pageTrimWidth() {
    return isPad() ? kPadTrimWidth : kPhoneTrimWidth;
}

double FootnoteDetailVC::pageTrimHeight() {
    return isPad() ? kPadTrimHeight : kPhoneTrimHeight;
}

double FootnoteDetailVC::popupWidth() {
    // A frame 320 points wide gives 280; from 390 upwards the result stays at 350.
    return std::min(applicationWidth() - kWidthMargin, kMaxWidth);
}

double FootnoteDetailVC::maxPopupHeight() {
    // A frame 320 points wide gives 300 * 2 / 3 = 200. At the cap, 350 * 2 / 3 = 233.33 becomes
    // 234.
    const double base = std::min(applicationWidth() - kMaxHeightWidthMargin, kMaxWidth);
    // Rounded up in single precision, so that a whole number stays whole.
    return std::ceil(float(base * 2 / 3));
}

FootnoteDetailVC::FootnoteDetailVC(const QString& markup, const QUrl& fileURL,
                                   KXAttributedTextContentViewDelegate* delegate, QObject* parent)
    : platform::ViewController(parent)
    , html_(wrapped(markup))
    , fileURL_(fileURL) {
    const double width = popupWidth();
    // Provisional, for whoever asks before the view is loaded; refreshView replaces it with a size
    // that follows the text.
    setPreferredContentSize(QSizeF(width, width * 2 / 3));
    delegate_.reset(delegate);
}

FootnoteDetailVC::~FootnoteDetailVC() = default;

// Before the view is loaded the new markup just waits in html_, and viewDidLoad lays it out.
void FootnoteDetailVC::setHtml(const QString& markup) {
    html_ = wrapped(markup);
    if (isViewLoaded()) {
        refreshView();
    }
}

// The stored reference serves a later loadView; a text view that already exists has its own
// delegate and must be told separately.
void FootnoteDetailVC::setDelegate(KXAttributedTextContentViewDelegate* delegate) {
    delegate_.reset(delegate);
    if (attriContentView_) {
        attriContentView_->setDelegate(delegate);
    }
}

// A view of 280 by 120 gives 300 by 140, the margin of 10 counting on both sides.
QSizeF FootnoteDetailVC::caculateContentSize() {
    const QSizeF size = view()->frame().size();
    return QSizeF(size.width() + 2 * kPopoverMargin, size.height() + 2 * kPopoverMargin);
}

void FootnoteDetailVC::loadView() {
    const double width = popupWidth();
    const double height = width * 2 / 3;
    const double trimWidth = pageTrimWidth();
    const double trimHeight = pageTrimHeight();

    auto* root = new platform::View(QRectF(0, 0, width, height));
    root->setAutoresizesSubviews(true);
    setView(root);

    // A starting frame only: refreshView moves the scroll view in by the side trim and gives it
    // its final height.
    auto* scroll = new platform::ScrollView(
        QRectF(0, trimHeight, width - 2 * trimWidth, height - 2 * trimHeight));
    scroll->setShowsHorizontalScrollIndicator(false);
    root->addSubview(scroll);
    scrollView_ = scroll;

    // As high as anything can be: the view takes its text's height once the text is set.
    auto* text = new KXAttributedTextContentView(
        QRectF(0, 0, width - 2 * trimWidth, std::numeric_limits<float>::max()));
    scroll->addSubview(text);
    const ReaderManager& hub = ReaderManager::sharedManager();
    text->setMScale(KXLineMarginScale{hub.lineHeightScale(), hub.paraMarginScale()});
    // On a phone this is 3 above the text and 0 below. On a tablet it is 13 - 5 + 3 = 11 above and
    // 8 below; with the 5-point trim outside the scroll view, the space under the text comes to
    // 13, the same as at the sides.
    text->setEdgeInsets(platform::EdgeInsets(trimWidth - trimHeight + kTopInsetExtra, 0,
                                             trimWidth - trimHeight, 0));
    text->setBackgroundColor(Qt::transparent);
    text->setClipsToBounds(false);
    text->setDelegate(delegate());
    attriContentView_ = text;
}

void FootnoteDetailVC::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    refreshView();
}

void FootnoteDetailVC::refreshView() {
    KXAttributedTextContentView* text = attriContentView_;
    platform::ScrollView* scroll = scrollView_;
    // Both pointers clear themselves when their view is destroyed, and setAttriContentView can
    // also store null; there is then nothing to lay out.
    if (!text || !scroll) {
        return;
    }
    const ReaderManager& hub = ReaderManager::sharedManager();
    QVariantMap options;
    options.insert(KXHTMLAttributedStringBuilder::kDefaultStyleSheetOption,
                   QVariant::fromValue(hub.cssStyleSheetForIPhone()));
    options.insert(KXHTMLAttributedStringBuilder::kTextSizeMultiplierDocumentOption,
                   float(hub.textScale()));
    options.insert(KXHTMLAttributedStringBuilder::kDefaultFontFamilyOption, kDefaultFontFamily);
    // Without a file URL the option is left out altogether instead of being passed as an empty
    // URL.
    if (!fileURL_.isEmpty()) {
        options.insert(KXTextAttachment::kBaseURLDocumentOption, fileURL_);
    }
    options.insert(KXHTMLAttributedStringBuilder::kDefaultTextColorOption, kDefaultTextColor);
    // Markup that converts to nothing leaves an empty popup.
    text->setAttributedString(NSAttributedStringHTML::initWithHTMLData(html_.toUtf8(), options)
                                  .value_or(platform::AttributedString()));

    // Must be read after the text is set: until then the frame still has the huge height given in
    // loadView.
    const QSizeF content = text->frame().size();
    scroll->setContentSize(content);

    const double trimWidth = pageTrimWidth();
    const double trimHeight = pageTrimHeight();
    const double maxHeight = maxPopupHeight();
    // The popup's own width, also after a popover has widened the view by its margins.
    const double width = popupWidth();
    platform::View* root = view();
    // With a maximum of 200 on a phone, text 120 high gives a popup of 120, while text 500 high
    // gives 200 and scrolls. On a tablet the trim adds 10 before the comparison.
    const double height = std::min(content.height() + 2 * trimHeight, maxHeight);
    root->setFrame(QRectF(root->frame().topLeft(), QSizeF(width, height)));
    // The height comes from the maximum, not from the popup's own height. For a long note the two
    // are equal, so the trim shows above and below the scroll view; a short note fits inside and
    // has nothing to scroll.
    scroll->setFrame(
        QRectF(trimWidth, trimHeight, width - 2 * trimWidth, maxHeight - 2 * trimHeight));
    setPopoverContentSize(QSizeF(width + 2 * kPopoverMargin, height + 2 * kPopoverMargin));
}

void FootnoteDetailVC::setPopoverContentSize(const QSizeF& size) {
    // Set on the popup whether or not a popover shows it. With no parent, or a parent of another
    // kind, the cast below gives null and this is all that happens.
    setPreferredContentSize(size);
    // The popover that shows the popup keeps it as its content (its QObject child).
    if (auto* popover = qobject_cast<platform::PopoverPresenter*>(parent())) {
        popover->setPopoverContentSize(size);
    }
}
