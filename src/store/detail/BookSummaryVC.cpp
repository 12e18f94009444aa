#include "src/store/detail/BookSummaryVC.h"

#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/TableView.h"

#include <QtCore/QMutexLocker>

#include <algorithm>

namespace {

QString points(qreal value) {
    return QString::number(value, 'f', 0);
}

// The non-breaking space entity the text is given before it: a line of nothing else holds no
// text of its own.
bool isOnlyLeadingSpace(const QString& piece) {
    return piece == QString(QString::fromLatin1(BookSummaryVC::kSummaryFormat)).arg(QString());
}

} // namespace

BookSummaryVC::BookSummaryVC(const QString& text, const QString& title, QObject* parent)
    : RightSlideTableViewController(platform::TableView::Style::Plain, parent)
    , summary_(QString::fromLatin1(kSummaryFormat).arg(text))
    , n_title_(title) {
    setObjectName(QStringLiteral("BookSummaryVC"));
}

BookSummaryVC::~BookSummaryVC() {
    if (webView_) {
        webView_->setDelegate(nullptr);
    }
}

double BookSummaryVC::webHeight() const {
    QMutexLocker locker(&lock_);
    return webHeight_;
}

QString BookSummaryVC::documentFor(const QString& summary, bool isPad) {
    const qreal lineHeight = isPad ? kPadLineHeight : kPhoneLineHeight;
    const qreal fontSize = isPad ? kPadFontSize : kPhoneFontSize;
    const QString style = QString::fromLatin1(kStyleFormat)
                              .arg(points(lineHeight), points(fontSize), points(lineHeight / 2));
    QString html = QString::fromLatin1(kDocumentHead).arg(style);
    for (const QString& line : summary.split(QLatin1Char('\n'))) {
        const QString piece = line.trimmed();
        if (piece.isEmpty() || isOnlyLeadingSpace(piece)) {
            continue;
        }
        html += QString::fromLatin1(kParagraphFormat).arg(piece);
    }
    html += QString::fromLatin1(kDocumentTail);
    return html;
}

void BookSummaryVC::viewDidLoad() {
    RightSlideTableViewController::viewDidLoad();
    setTitle(n_title_);
    platform::TableView* table = tableView();
    auto* web = new platform::WebView(QRectF(QPointF(), view()->bounds().size()));
    web->setOpaque(false);
    web->setBackgroundColor(Qt::transparent);
    web->setPageBackgroundColor(Qt::transparent);
    // The text is the server's: its markup is shown, its scripts never run.
    web->setJavaScriptEnabled(false);
    web->setDelegate(this);
    webView_ = web;
    table->setTableFooterView(web);
    table->setBackgroundColor(QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
}

void BookSummaryVC::viewWillAppear(bool animated) {
    RightSlideTableViewController::viewWillAppear(animated);
    // The page is as wide as the table (its bounds are known by now); a page of no size has no
    // content size either.
    if (webView_) {
        QRectF frame = webView_->frame();
        frame.setWidth(tableView()->bounds().width());
        frame.setHeight(std::max<qreal>(frame.height(), 1));
        webView_->setFrame(frame);
    }
    const QString document = documentFor(summary_, platform::DeviceProfile::current().isPad());
    if (document != html_ && webView_) {
        webView_->loadHTMLString(document);
        html_ = document;
    }
}

void BookSummaryVC::viewDidAppear(bool animated) {
    RightSlideTableViewController::viewDidAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(
        QString::fromUtf8(kPageViewFormat).arg(n_title_));
}

void BookSummaryVC::viewDidDisappear(bool animated) {
    RightSlideTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(
        QString::fromUtf8(kPageViewFormat).arg(n_title_));
}

int BookSummaryVC::numberOfRows(platform::TableView*, int) {
    return 0;
}

platform::View* BookSummaryVC::viewForFooter(platform::TableView*, int) {
    auto* footer = new platform::View();
    footer->setBackgroundColor(Qt::transparent);
    footer->setUserInteractionEnabled(false);
    return footer;
}

std::optional<qreal> BookSummaryVC::heightForFooter(platform::TableView*, int) {
    return kFooterHeight;
}

void BookSummaryVC::webViewDidFinishLoad(platform::WebView* web) {
    if (web != webView_) {
        return;
    }
    measureRetries_ = 0;
    takeContentHeight();
}

void BookSummaryVC::takeContentHeight() {
    platform::WebView* web = webView_;
    if (!web) {
        return;
    }
    // With scripts off the engine reports the document's size a moment after the load has
    // ended: a height not known yet is asked again a few times.
    if (web->contentSize().height() <= 0 && measureRetries_ < kMeasureRetries) {
        ++measureRetries_;
        QPointer<BookSummaryVC> self(this);
        platform::Clock::current().schedule(
            kMeasureRetryMs,
            [self] {
                if (self) {
                    self->takeContentHeight();
                }
            },
            this);
        return;
    }
    QMutexLocker locker(&lock_);
    const double height = std::max(0.0, double(web->contentSize().height()));
    if (height == webHeight_) {
        return;
    }
    webHeight_ = height;
    QRectF frame = web->frame();
    frame.setHeight(height);
    web->setFrame(frame);
    // Set again, so the table lays out the footer at its new height and scrolls the text.
    tableView()->setTableFooterView(web);
}

void BookSummaryVC::webViewDidFailLoadWithError(platform::WebView*, const platform::WebViewError&) {
}
