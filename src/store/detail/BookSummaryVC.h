#pragma once
// A long text of a book, its summary, its author's introduction or its contents, as
// paragraphs in a web view that the page's table carries as its footer, so the table scrolls
// the whole text. The text is the server's and may hold markup: the document is loaded with
// scripts off, so markup shows and never runs. A slide-in page. Main thread; the load-finished
// callback holds the page's lock while it reads and sets the content height.

#include "src/app/RightSlideTableViewController.h"

#include "platform/components/WebView.h"

#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QString>

class BookSummaryVC : public RightSlideTableViewController, public platform::WebViewDelegate {
    Q_OBJECT

public:
    static constexpr char kSummaryFormat[] = "&nbsp%1";
    static constexpr char kStyleFormat[] =
        "<style>body{margin:0 0 0 0 ; background:transparent;}    "
        "p{line-height:%1px;font-size:%2px;font-weight:regular;color:#333333;margin:0 16 %3 16;"
        "background:transparent;white-space:pre-line;font-family:\"Helvetica Neue\";"
        "word-break: break-word;-webkit-hyphens:auto; hyphens: auto;}    </style>";
    static constexpr char kDocumentHead[] = "<html><head>%1</head><body>";
    static constexpr char kParagraphFormat[] = "<p>%1</p>";
    static constexpr char kDocumentTail[] = "</body></html>";
    static constexpr char kPageViewFormat[] = "图书详情_%1_iOS";
    static constexpr qreal kPhoneLineHeight = 26;
    static constexpr qreal kPadLineHeight = 28;
    static constexpr qreal kPhoneFontSize = 16;
    static constexpr qreal kPadFontSize = 18;
    static constexpr qreal kFooterHeight = 18;
    static constexpr int kBackgroundGrey = 252;
    static constexpr int kMeasureRetries = 100;
    static constexpr qint64 kMeasureRetryMs = 50;

    // `initWithText:andTitle:`.
    BookSummaryVC(const QString& text, const QString& title, QObject* parent = nullptr);
    ~BookSummaryVC() override;

    const QString& summary() const { return summary_; }
    const QString& n_title() const { return n_title_; }
    const QString& html() const { return html_; }
    double webHeight() const;
    platform::WebView* webView() const { return webView_; }

    // The document for `summary` with the idiom's line height and font size.
    static QString documentFor(const QString& summary, bool isPad);

    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;

    void webViewDidFinishLoad(platform::WebView* webView) override;
    void webViewDidFailLoadWithError(platform::WebView* webView,
                                     const platform::WebViewError& error) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // Sets the content height as the footer's, once the engine knows it.
    void takeContentHeight();

    QString summary_;
    QString n_title_;
    QString html_;
    double webHeight_ = 0;
    int measureRetries_ = 0;
    mutable QMutex lock_;
    QPointer<platform::WebView> webView_;
};
