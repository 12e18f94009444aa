#pragma once
// The chapter-title header of a section in the reader's bookmark and note lists: one centred,
// tail-truncated line in the text colour at three quarters, over the secondary background.
// Coloured from the reader's palette when made.

#include "platform/views/TableViewHeaderFooterView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

namespace platform {
class Label;
class TableView;
} // namespace platform

class BookmarkHeaderView : public platform::TableViewHeaderFooterView {
    Q_OBJECT

public:
    static constexpr char kReuseIdentifier[] = "BookmarkHeaderView";
    static constexpr qreal kPhoneHeight = 32;
    static constexpr qreal kPadHeight = 48;
    static constexpr qreal kPhoneFontSize = 14;
    static constexpr qreal kPadFontSize = 16;
    static constexpr qreal kTitleAlpha = 0.75;

    explicit BookmarkHeaderView(const QString& reuseIdentifier = QString());
    ~BookmarkHeaderView() override;

    // The header's height on this device.
    static qreal itemHeight();
    // Lets `table` make headers under kReuseIdentifier.
    static void registerIn(platform::TableView& table);
    // A header of `table` showing `title`.
    static BookmarkHeaderView* dequeue(platform::TableView& table, const QString& title);

    platform::Label* titleLabel() const { return titleLabel_; }
    void setChapterTItle(const QString& title);
    // A reused header starts without a title.
    void prepareForReuse() override;

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::Label> titleLabel_;
};
