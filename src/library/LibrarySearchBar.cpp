/*
 * Puts a search bar at the head of a table and runs the dark layer that covers the rows while the
 * reader searches. The caller owns the state: it keeps the guarded pointer to the layer and passes
 * it to both dimming calls, the first of which fills it in. Scrolling is locked and unlocked in
 * the completion steps of the two fades, so each change comes after its animation and not at the
 * call.
 */
#include "src/library/LibrarySearchBar.h"

#include "src/ui/QEBThemeColor.h"
#include "src/util/QEBConstants.h"

#include "platform/views/SearchBar.h"
#include "platform/views/TableView.h"
#include "platform/views/TapGestureRecognizer.h"
#include "platform/views/TextField.h"

namespace LibrarySearchBar {

namespace {

constexpr char kSearchInputBoxImage[] = "SearchBar_InputBox.png";
// Caps are the edge strips that keep their size when an image is resized: 5 on every side here, so
// only the middle of the box stretches.
constexpr double kSearchInputBoxCap = 5;
constexpr char kSearchBarBackgroundImage[] = "SearchBar_Bg.png";
constexpr double kSearchBarVerticalCap = 10;
constexpr double kSearchBarHorizontalCap = 110;
const QColor kSearchBarWhite(252, 252, 252);

} // namespace

platform::SearchBar* addToTable(platform::TableView& table, platform::SearchBarDelegate* delegate,
                                const QString& placeholder) {
    auto* bar =
        new platform::SearchBar(QRectF(0, 0, table.bounds().width(), platform::SearchBar::kHeight));
    bar->setDelegate(delegate);
    bar->searchTextField()->setBackground(
        platform::Image::named(QString::fromLatin1(kSearchInputBoxImage))
            .resizableImage(platform::EdgeInsets{kSearchInputBoxCap, kSearchInputBoxCap,
                                                 kSearchInputBoxCap, kSearchInputBoxCap},
                            platform::Image::ResizingMode::Stretch));
    bar->setBackgroundColor(kSearchBarWhite);
    bar->setBackgroundImage(
        platform::Image::named(QString::fromLatin1(kSearchBarBackgroundImage))
            .resizableImage(platform::EdgeInsets{kSearchBarVerticalCap, kSearchBarHorizontalCap,
                                                 kSearchBarVerticalCap, kSearchBarHorizontalCap},
                            platform::Image::ResizingMode::Stretch));
    bar->setPlaceholder(placeholder);
    table.setTableHeaderView(bar);
    // The colour is read inside the block, so each run of the block takes the theme's colour of
    // that moment.
    QEBThemeColor::qeb_updateColorWithBlock<platform::SearchBar>(
        bar,
        [](platform::SearchBar* shown) { shown->setTintColor(QEBConstants::themeMainColor()); });
    return bar;
}

void beginDimming(QPointer<platform::View>& dim, platform::View& host, platform::SearchBar& bar,
                  qreal height, QPointer<platform::TableView> table, std::function<void()> onTap) {
    // The guarded pointer is null on first use and again once the layer has been deleted, and then
    // a new layer is made. The tap action is bound only here, so while a layer lives the `onTap`
    // of a later call is not used.
    if (!dim) {
        auto* layer = new platform::View();
        layer->setBackgroundColor(QColor::fromRgbF(0, 0, 0, kDimAlpha));
        auto* tap = new platform::TapGestureRecognizer(layer);
        tap->addAction([onTap = std::move(onTap)](platform::GestureRecognizer*) {
            if (onTap) {
                onTap();
            }
        });
        layer->addGestureRecognizer(tap);
        host.addSubview(layer);
        dim = layer;
    }
    platform::View* layer = dim;
    // Set on every call, because the bar's width and the wanted height can differ from last time.
    // The top edge lies at the bar's height, which leaves the bar uncovered.
    layer->setFrame(QRectF(0, platform::SearchBar::kHeight, bar.bounds().width(), height));
    host.bringSubviewToFront(layer);
    // Transparent before it is unhidden, so the layer doesn't flash at full strength before the
    // fade.
    layer->setAlpha(0);
    layer->setHidden(false);
    platform::View::animate(
        kDimFadeSeconds, 0, platform::AnimationOptions::CurveEaseOut,
        [layer] { layer->setAlpha(1); },
        [table](bool) {
            // The table may be deleted during the fade, hence the guarded pointer.
            if (table) {
                table->setScrollEnabled(false);
            }
        });
}

void endDimming(const QPointer<platform::View>& dim, QPointer<platform::TableView> table) {
    if (!dim) {
        return;
    }
    // A copy of the guarded pointer goes into the steps, since `dim` is a reference to the
    // caller's variable and they run later.
    QPointer<platform::View> layer = dim;
    platform::View::animate(
        kDimFadeSeconds, 0, platform::AnimationOptions::CurveEaseOut,
        [layer] {
            if (layer) {
                layer->setAlpha(0);
            }
        },
        [layer, table](bool) {
            if (layer) {
                // Hidden first, then opaque again: in the other order the layer could show once
                // more.
                layer->setHidden(true);
                layer->setAlpha(1);
            }
            if (table) {
                table->setScrollEnabled(true);
            }
        });
}

} // namespace LibrarySearchBar
