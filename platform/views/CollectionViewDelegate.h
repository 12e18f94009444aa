/*
 * Lets one object follow a collection's items through highlighting, selection and display by
 * overriding virtual functions. The three that return bool put a question to the delegate; the
 * rest return nothing and only report. Each call passes the collection, so one delegate can serve
 * several and tell them apart. None is pure, so a subclass overrides just what it needs.
 */
#pragma once
// What a collection tells and asks the one that handles its items: highlighting, selection
// and display. Every operation is optional. It is also the collection's scroll view delegate.

#include "platform/views/IndexPath.h"
#include "platform/views/ScrollView.h"

#include <QtCore/QString>

namespace platform {

// Forward declarations are enough because the signatures use only pointers to these classes.
class CollectionReusableView;
class CollectionView;
class CollectionViewCell;

class CollectionViewDelegate : public ScrollViewDelegate {
public:
    // Unhighlighting has no such question, so a delegate hears of it but cannot refuse it.
    virtual bool shouldHighlightItem(CollectionView* collectionView, const IndexPath& indexPath);
    virtual void didHighlightItem(CollectionView* collectionView, const IndexPath& indexPath);
    virtual void didUnhighlightItem(CollectionView* collectionView, const IndexPath& indexPath);
    virtual bool shouldSelectItem(CollectionView* collectionView, const IndexPath& indexPath);
    virtual void didSelectItem(CollectionView* collectionView, const IndexPath& indexPath);
    virtual bool shouldDeselectItem(CollectionView* collectionView, const IndexPath& indexPath);
    virtual void didDeselectItem(CollectionView* collectionView, const IndexPath& indexPath);

    virtual void willDisplayCell(CollectionView* collectionView, CollectionViewCell* cell,
                                 const IndexPath& indexPath);
    virtual void didEndDisplayingCell(CollectionView* collectionView, CollectionViewCell* cell,
                                      const IndexPath& indexPath);
    // An override that handles several kinds has to check `kind` as well as the index path.
    virtual void willDisplaySupplementaryView(CollectionView* collectionView,
                                              CollectionReusableView* view, const QString& kind,
                                              const IndexPath& indexPath);
    virtual void didEndDisplayingSupplementaryView(CollectionView* collectionView,
                                                   CollectionReusableView* view,
                                                   const QString& kind, const IndexPath& indexPath);
};

} // namespace platform
