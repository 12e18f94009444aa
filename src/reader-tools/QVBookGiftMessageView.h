#pragma once
// The page a gifted book opens with: the giver's message written vertically in the middle of
// a sheet of paper and the giver's name as a signature column near the left edge. The reading
// screen lays it over its whole view, fills it and adds it; a tap or a swipe in any direction
// fades it out and takes it away. The paper is chosen by device and by whether the page is
// wider than high.

#include "platform/views/View.h"

#include <QtCore/QString>

#include <cstdint>

class QObject;
class VerticalTextView;

namespace platform {
class ImageView;
} // namespace platform

class QVBookGiftMessageView : public platform::View {
    Q_OBJECT

public:
    // The message the bookshelf stores when a gift comes without one: two columns.
    static constexpr char kDefaultMessage[] = "养心莫若寡欲\n至乐无如读书";
    // The same message on one line, which is shown as kDefaultMessage.
    static constexpr char kDefaultMessageOnOneLine[] = "养心莫若寡欲，至乐无如读书";
    // The signature; "%@" stands for the sender's name.
    static constexpr char kSenderFormat[] = "%@赠";
    // The paper images, portrait and landscape.
    static constexpr char kPadPaper[] = "book_gift_message_bg_pad";
    static constexpr char kPadLandscapePaper[] = "book_gift_message_bg_landscape_pad";
    static constexpr char kSmallPhonePaper[] = "book_gift_message_bg_4s";
    static constexpr char kSmallPhoneLandscapePaper[] = "book_gift_message_bg_landscape_4s";
    static constexpr char kPhonePaper[] = "book_gift_message_bg_5s";
    static constexpr char kPhoneLandscapePaper[] = "book_gift_message_bg_landscape_5s";
    // The family the signature asks for; where it is not installed, the CJK face fontconfig
    // gives for it.
    static constexpr char kSenderFontFamily[] = "Heiti SC";
    // The fade when the page closes, in seconds.
    static constexpr double kCloseDuration = 0.35;
    // The message moves this far down (and in landscape this far left) from the page's middle.
    static constexpr double kMessageShift = 48;
    static constexpr double kMessageLineSpacing = 16;

    // `frame`: the reading screen's bounds.
    explicit QVBookGiftMessageView(const QRectF& frame = QRectF());
    ~QVBookGiftMessageView() override;

    platform::ImageView* bgView() const { return bgView_; }
    VerticalTextView* messageView() const { return messageView_; }
    VerticalTextView* senderView() const { return senderView_; }

    // Shows the message and "<sender>赠". Filling the page again after it closed shows it
    // again (opaque).
    void updateWithSender(const QString& sender, const QString& message);
    // Fades the page out over kCloseDuration, then takes it from its superview; it stays
    // transparent until filled again. `sender`: the recogniser that closed it, or anything.
    void closeGiftView(QObject* sender = nullptr);

    // The paper image name for the device in use and the page's size.
    static QString paperImageName(const QSizeF& pageSize);

protected:
    void layoutSubviews() override;

private:
    platform::ImageView* bgView_ = nullptr;
    VerticalTextView* messageView_ = nullptr;
    VerticalTextView* senderView_ = nullptr;
    // Counts fillings, so that a fade started before the page was filled again does not take
    // the new showing away.
    std::uint64_t showing_ = 0;
};
