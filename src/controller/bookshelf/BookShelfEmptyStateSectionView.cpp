/*
 * Shows the prompt of an empty shelf with a button to the store, by setting up one result section
 * view that fills this reusable view and follows its size.
 */
#include "controller/bookshelf/BookShelfEmptyStateSectionView.h"

#include "platform/views/Image.h"

namespace {

constexpr char kEmptyIcon[] = "Icon_Empty";
constexpr char kEmptyShelfPrompt[] = "你的书架暂无书籍，快去书城选购吧";
constexpr char kGoToStoreTitle[] = "去书城";

} // namespace

BookShelfEmptyStateSectionView::BookShelfEmptyStateSectionView(const QRectF& frame)
    : platform::CollectionReusableView(frame) {
    emptyStateView_ = new ResultSectionView(bounds());
    emptyStateView_->setCompactLayout(true);
    emptyStateView_->setImage(platform::Image::named(QString::fromLatin1(kEmptyIcon)));
    emptyStateView_->setLittleTitle(QString::fromUtf8(kEmptyShelfPrompt));
    // The button belongs to the section view; the pointer is kept so it can be reached from here.
    // What a tap does is not set in this constructor.
    actionBtn_ = emptyStateView_->redBtn();
    actionBtn_->setTitle(QString::fromUtf8(kGoToStoreTitle), platform::Control::StateNormal);
    actionBtn_->setHidden(false);
    addSubview(emptyStateView_);
}

BookShelfEmptyStateSectionView::~BookShelfEmptyStateSectionView() = default;

void BookShelfEmptyStateSectionView::layoutSubviews() {
    platform::CollectionReusableView::layoutSubviews();
    // The size given at construction may change, so the content is fitted again on each layout
    // pass.
    emptyStateView_->setFrame(bounds());
}
