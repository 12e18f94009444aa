#pragma once
// The title of the book Q&A page: the shown title with a drop-down arrow; a tap opens the
// categories in a popover under the title, and picking one names it in the title and tells
// the page. The categories are asked for once at creation and again on every opening while
// they are missing. Main thread.

#include "src/store/detail/BookAskCategoryItem.h"

#include "platform/views/Control.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <functional>
#include <memory>

class BookAskCategoryListVC;

namespace platform {
class PopoverPresenter;
}

class BookAskWebVCTitleView : public platform::View {
    Q_OBJECT

public:
    using Items = QList<std::shared_ptr<BookAskCategoryItem>>;
    using SelectBlock = std::function<void(const std::shared_ptr<BookAskCategoryItem>&)>;

    static constexpr char kCategoryFunction[] = "getBookAskCategoryList";
    static constexpr char kCategoriesKey[] = "categoriesdata";
    static constexpr char kArrowDownImage[] = "icon_xialajiantou_down";
    static constexpr char kArrowUpImage[] = "icon_xialajiantou_up";
    static constexpr double kListWidth = 120;
    static constexpr double kListHeight = 191;
    static constexpr double kArrowWidth = 12;
    static constexpr double kArrowHeight = 6;
    static constexpr double kCornerRadius = 2;
    static constexpr double kContentInset = 3;

    explicit BookAskWebVCTitleView(const QRectF& frame);
    ~BookAskWebVCTitleView() override;

    bool popoverEnabled() const { return popoverEnabled_; }
    void setPopoverEnabled(bool enabled);
    const QString& initialTitle() const { return initialTitle_; }
    void setInitialTitle(const QString& title);
    const QString& title() const { return title_; }
    void setTitle(const QString& title);
    void setDidSelectCategory(SelectBlock block) { didSelectCategory_ = std::move(block); }
    // The categories held; asks for them when there are none and no request runs.
    const Items& categories();
    bool isLoadingCategories() const { return categoryDataTask_ != 0; }
    BookAskCategoryListVC* listVC();
    platform::PopoverPresenter* popover() const;
    platform::Label* titleLabel() const { return titleLabel_; }
    platform::Control* actionButton() const { return actionButton_; }
    platform::ImageView* indicator() const { return indicator_; }

    void ontapButton();
    void showPopover();
    void hidePopover() { hidePopover(true); }
    void hidePopover(bool animated);

protected:
    void layoutSubviews() override;
    void willMoveToSuperview(platform::View* newSuperview) override;

private:
    void loadCategories();
    void pick(const std::shared_ptr<BookAskCategoryItem>& item);

    bool popoverEnabled_ = true;
    QString initialTitle_;
    QString title_;
    SelectBlock didSelectCategory_;
    QPointer<BookAskCategoryListVC> listVC_;
    std::unique_ptr<platform::PopoverPresenter> popover_;
    QPointer<platform::Label> titleLabel_;
    QPointer<platform::Control> actionButton_;
    QPointer<platform::ImageView> indicator_;
    quint64 categoryDataTask_ = 0;
    Items categories_;
};
