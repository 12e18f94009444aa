#pragma once
// The popup of a footnote: the note's markup laid out by the book's layout engine at the
// reader's text scale and spacing, in a scroll view as high as the text up to a fixed maximum.
// The reading screen makes one per tap on a footnote link and shows it in a popover next to the
// link; the popover content size follows the laid-out text.
//
// Main thread only.

#include "platform/views/ViewController.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QUrl>

class KXAttributedTextContentView;
class KXAttributedTextContentViewDelegate;

namespace platform {
class ScrollView;
}

class FootnoteDetailVC : public platform::ViewController {
    Q_OBJECT

public:
    // The markup goes in place of the placeholder, so that style sheets reach footnotes
    // through the class.
    static const QString kFootnoteWrapper;
    static const QString kDefaultFontFamily;
    static const QColor kDefaultTextColor;
    // Between the popup's text and the popover's content edges, on each side.
    static constexpr double kPopoverMargin = 10;

    // Left and right text inset (0 on a phone, 13 on a tablet).
    static double pageTrimWidth();
    // Top and bottom text inset (0 on a phone, 5 on a tablet).
    static double pageTrimHeight();
    // The popup's width: the application frame's less 40, at most 350.
    static double popupWidth();
    // The popup's greatest height: two thirds of (the application frame's width less 20, at
    // most 350), rounded up.
    static double maxPopupHeight();

    // `initWithHtml:andHtmlFileURL:andDelegate:`: the delegate is not owned.
    FootnoteDetailVC(const QString& markup, const QUrl& fileURL,
                     KXAttributedTextContentViewDelegate* delegate, QObject* parent = nullptr);
    ~FootnoteDetailVC() override;

    // The wrapped markup.
    QString html() const { return html_; }
    // Wraps new markup and lays the popup out again (when its view is loaded).
    void setHtml(const QString& markup);
    QUrl fileURL() const { return fileURL_; }
    void setFileURL(const QUrl& url) { fileURL_ = url; }
    KXAttributedTextContentViewDelegate* delegate() const { return delegate_.get(); }
    // Also the text view's delegate.
    void setDelegate(KXAttributedTextContentViewDelegate* delegate);
    KXAttributedTextContentView* attriContentView() const { return attriContentView_; }
    void setAttriContentView(KXAttributedTextContentView* view) { attriContentView_ = view; }
    platform::ScrollView* scrollView() const { return scrollView_; }

    // The popover content size: the view's size and the margins; loads the view first.
    QSizeF caculateContentSize();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    // Converts the markup, gives it to the text view and sizes the popup to it.
    void refreshView();
    // Sets the popover content size, also on the popover that shows this popup.
    void setPopoverContentSize(const QSizeF& size);

    QString html_;
    QUrl fileURL_;
    platform::WeakDelegate<KXAttributedTextContentViewDelegate> delegate_;
    QPointer<KXAttributedTextContentView> attriContentView_;
    QPointer<platform::ScrollView> scrollView_;
};
