#pragma once
// The share sheet: a grid of share targets (an icon over a title each), four to a row and two
// rows to a page, pages swiped sideways with page dots, in an action sheet with a cancel button.
// Choosing a target dismisses the sheet, then runs the target's closure.
//
// The grid is this view; showInView() puts it in a BlockActionSheet over the window of the view
// given, which owns both from then on; they are deleted once dismissed. Main thread only.

#include "platform/components/BlockActionSheet.h"
#include "platform/views/Image.h"
#include "platform/views/ScrollView.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <vector>

namespace platform {

class Button;
class PageControl;

class ShareSheet : public View, private ScrollViewDelegate {
    Q_OBJECT

public:
    struct Item {
        Image icon;
        QString title;
        std::function<void()> action;
    };

    static constexpr int kColumns = 4;
    static constexpr int kRows = 2;
    static constexpr qreal kItemHeight = 96;
    static constexpr qreal kIconSize = 56;
    static constexpr qreal kPageDotsHeight = 24;
    static constexpr const char* kCancelTitle = "取消";

    explicit ShareSheet(std::vector<Item> items, const QString& title = QString());
    ~ShareSheet() override;

    int numberOfItems() const { return static_cast<int>(items_.size()); }
    int numberOfPages() const;
    int currentPage() const;
    // The height the grid needs for its items.
    qreal gridHeight() const;
    Button* itemButtonAtIndex(int index) const;
    ScrollView* pagesView() const { return pages_; }
    PageControl* pageControl() const;
    // The sheet holding the grid while shown.
    BlockActionSheet* sheet() const { return sheet_; }

    // Over the window of `view` (the key window when none).
    void showInView(View* view);
    bool isVisible() const;
    // As a tap on target `index` would: dismisses, then runs its closure.
    void selectItemAtIndex(int index);
    void dismiss(bool animated);

protected:
    void layoutSubviews() override;

private:
    void scrollViewDidScroll(ScrollView* scrollView) override;

    std::vector<Item> items_;
    QString title_;
    QPointer<ScrollView> pages_;
    QPointer<PageControl> pageControl_;
    std::vector<QPointer<Button>> buttons_;
    QPointer<BlockActionSheet> sheet_;
};

} // namespace platform
