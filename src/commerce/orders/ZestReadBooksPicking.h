#pragma once
// What a list of the books read on the subscription card offers a page that picks a book from
// it: the tapped book goes to a closure instead of opening, each row is handed to a closure
// before it shows, and the empty-state view too. The customer-service picker sets all three.

#include <functional>
#include <memory>

class BookModel;
class ResultSectionView;

namespace platform {
class TableViewCell;
} // namespace platform

class ZestReadBooksPicking {
public:
    using SelectedItemBlock = std::function<void(const std::shared_ptr<BookModel>&)>;
    using WillDisplayCellBlock = std::function<void(platform::TableViewCell*)>;
    using WillDisplayEmptyViewBlock = std::function<void(ResultSectionView*)>;

    virtual ~ZestReadBooksPicking() = default;
    virtual void setDidSelectedItemBlock(SelectedItemBlock block) = 0;
    virtual void setWillDisplayCellBlock(WillDisplayCellBlock block) = 0;
    virtual void setWillDisplayEmptyViewBlock(WillDisplayEmptyViewBlock block) = 0;
};
