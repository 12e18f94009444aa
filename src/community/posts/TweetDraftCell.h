#pragma once
// A row of the drafts box: a strip on top with the draft's kind on the left and its save time
// on the right, and below it one line of the draft's text. Main thread.

#include "src/ui/CustomSeperatorLineCell.h"

#include <QtCore/QPointer>

class TweetButtomToolbar;

namespace platform {
class Label;
}

class TweetDraftCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr char kIdentifier[] = "TweetDraftCell";
    static constexpr char kInitialTime[] = "刚刚";
    static constexpr qreal kLeftPhone = 24;
    static constexpr qreal kLeftPad = 56;
    static constexpr qreal kToolbarTop = 12;
    static constexpr qreal kContentGap = 18;
    static constexpr qreal kContentFontSize = 16;
    static constexpr qreal kSeparatorInset = 23;

    // `initWithWidth:andIdentifier:`: laid out for a table `width` wide.
    TweetDraftCell(qreal width, const QString& reuseIdentifier);

    static QString identifier() { return QString::fromLatin1(kIdentifier); }

    platform::Label* contentLb() const { return contentLb_; }
    TweetButtomToolbar* bottomToolbar() const { return bottomToolbar_; }

private:
    QPointer<platform::Label> contentLb_;
    QPointer<TweetButtomToolbar> bottomToolbar_;
};
