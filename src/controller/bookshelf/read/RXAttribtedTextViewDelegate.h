#pragma once
// What a book page asks of the reading screen: tip-button presses, and the views for links,
// footnotes and attachments (asked only when the screen answers them).

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>

class KXAttributedTextContentView;
class KXTextAttachment;
namespace platform {
class View;
class Button;
} // namespace platform

class RXAttribtedTextViewDelegate {
public:
    enum Call : unsigned {
        AnswersViewForLink = 1u << 0, // the footnote call comes with it
        AnswersViewForAttachment = 1u << 1,
    };

    virtual ~RXAttribtedTextViewDelegate() = default;
    // Asked anew before each forwarded call.
    virtual unsigned answeredCalls() const { return 0; }

    // A note tip button of the page was pressed.
    virtual void onNoteTipBtnPressed(platform::Button* button) = 0;

    virtual platform::View* attributedTextContentViewViewForLink(KXAttributedTextContentView*,
                                                                 const QUrl&, const QString&,
                                                                 const QRectF&) {
        return nullptr;
    }
    virtual platform::View* attributedTextContentViewViewForFootnote(KXAttributedTextContentView*,
                                                                     const QUrl&, const QString&,
                                                                     const QRectF&) {
        return nullptr;
    }
    virtual platform::View* attributedTextContentViewViewForAttachment(
        KXAttributedTextContentView*, const std::shared_ptr<KXTextAttachment>&, const QRectF&) {
        return nullptr;
    }
};
