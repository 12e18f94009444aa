#pragma once
// The search bar of the library lists and the dimming layer under it while the reader types:
// the bar with the lists' artwork as the table's header, and the layer (black at 0.33, a tap
// on it handed to the list) that fades in over the rows in 0.25 s, locking the table's
// scrolling, and fades out again. Main thread.

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>

namespace platform {
class SearchBar;
class SearchBarDelegate;
class TableView;
class View;
} // namespace platform

namespace LibrarySearchBar {

inline constexpr double kDimFadeSeconds = 0.25;
inline constexpr double kDimAlpha = 0.33;

// A bar of the table's width with the placeholder and the theme's tint, set as the table's
// header.
platform::SearchBar* addToTable(platform::TableView& table, platform::SearchBarDelegate* delegate,
                                const QString& placeholder);

// Shows the layer (made in `host` on first use, kept in `dim`) below the bar, `height` high,
// and fades it in; `onTap` runs for a tap on it. Scrolling of `table` stops once it is in.
void beginDimming(QPointer<platform::View>& dim, platform::View& host, platform::SearchBar& bar,
                  qreal height, QPointer<platform::TableView> table, std::function<void()> onTap);
// Fades the layer out and hides it; scrolling of `table` comes back.
void endDimming(const QPointer<platform::View>& dim, QPointer<platform::TableView> table);

} // namespace LibrarySearchBar
