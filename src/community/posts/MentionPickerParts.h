#pragma once
// What the @-user and 《book》 pickers share: the search bar they put above their table, the
// grey section header, the plain row of a recent mention and the question whether a picker is
// the first page of its navigation stack. Main thread.

#include "platform/core/EdgeInsets.h"

#include <QtCore/QString>

class CustomTableViewSectionView;
class RXSimpleListCell;

namespace platform {
class SearchBar;
class SearchBarDelegate;
class ViewController;
} // namespace platform

class MentionPickerParts {
public:
    static constexpr char kSearchFieldImage[] = "SearchBar_InputBox.png";
    static constexpr qreal kSearchFieldCap = 5;
    static constexpr qreal kSectionHeaderHeight = 24;
    static constexpr qreal kRecentRowHeight = 44;
    static constexpr qreal kPadRecentRowHeight = 48;
    static constexpr qreal kRecentSeparatorInset = 16;

    // A search bar `width` wide and 44 high with the stretched background image and the
    // stretched field picture, tinted in the theme colour (kept up to date), telling `delegate`.
    static platform::SearchBar* makeSearchBar(qreal width, const QString& backgroundImage,
                                              const platform::EdgeInsets& backgroundCaps,
                                              platform::SearchBarDelegate* delegate);
    // The 24-high grey header titled `title`.
    static CustomTableViewSectionView* sectionHeader(qreal width, const QString& title);
    // 44 on a phone, 48 on a tablet.
    static qreal recentRowHeight();
    // A new row showing `text` alone: no head line, no accessory, the separator inset 16 at
    // both ends, none under the last row.
    static RXSimpleListCell* recentRow(const QString& text, bool isLast);
    // The picker is the bottom page of the navigation controller it is in.
    static bool isFirstInNavigation(platform::ViewController& picker);
};
