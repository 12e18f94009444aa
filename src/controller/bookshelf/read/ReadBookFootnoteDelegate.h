#pragma once
// The text view delegate of the footnote popup on behalf of the EPUB reading screen: the
// popup's links, footnotes and pictures get the views the pages get. Main thread only; a child
// of the screen.

#include "epub/layout/KXAttributedTextContentView.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class ReadBookViewController;

class ReadBookFootnoteDelegate : public QObject, public KXAttributedTextContentViewDelegate {
    Q_OBJECT

public:
    explicit ReadBookFootnoteDelegate(ReadBookViewController* screen);
    ~ReadBookFootnoteDelegate() override;

    unsigned answeredCalls() const override;
    platform::View*
    attributedTextContentViewViewForAttachment(KXAttributedTextContentView* view,
                                               const std::shared_ptr<KXTextAttachment>& attachment,
                                               const QRectF& frame) override;
    platform::View* attributedTextContentViewViewForLink(KXAttributedTextContentView* view,
                                                         const QUrl& url, const QString& identifier,
                                                         const QRectF& frame) override;
    platform::View* attributedTextContentViewViewForFootnote(KXAttributedTextContentView* view,
                                                             const QUrl& url,
                                                             const QString& identifier,
                                                             const QRectF& frame) override;

private:
    QPointer<ReadBookViewController> screen_;
};
