/*
 * Shows the saved drafts in a table that stays in step with the draft store, and turns a tapped
 * row back into a composer filled from its draft. The constructor takes the store's cached list,
 * viewDidLoad subscribes to the store's save and delete notifications, and the two handlers patch
 * the list by guid and reload the table. The list stays in store order; draftAtRow maps a row to
 * its draft, so drawing, tapping and deleting agree on the reversed order. Deleting a row goes to
 * the store alone, and the list follows when the notification comes back.
 */
#include "src/community/posts/TweetDraftsVC.h"

#include "src/app/RXRightSlideChild.h"
#include "src/app/ScreenFactory.h"
#include "src/community/posts/AddNewTweetVC.h"
#include "src/community/posts/ReplyCommentVC.h"
#include "src/community/posts/TweetButtomToolbar.h"
#include "src/community/posts/TweetDraftCell.h"
#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/data/RXDBManager.h"
#include "src/data/TweetDraftInfo.h"
#include "src/notes/NoteContentModifyViewController.h"
#include "src/store/reviews/AddBookReviewVC.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/ResultSectionView.h"
#include "src/ui/TitleCell.h"
#include "src/util/DateUtil.h"
#include "src/util/HTMLPlainText.h"

#include "platform/core/DelayedCalls.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Image.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"

namespace tweetdraftsvc {

// The key the delayed deselect is scheduled under; didSelectRow cancels by the same key, so the
// two uses must match.
const QString kDeselectCall = QStringLiteral("deselectDraftRow");
constexpr qreal kPhoneSeparatorInset = 16;
// Positions of a row in a tablet's group of rows.
constexpr int kPositionFirst = 1;
constexpr int kPositionMiddle = 2;
constexpr int kPositionLast = 4;
constexpr int kPositionOnly = 5;

// A notification without the key gives an empty string, because the missing value converts to one.
QString draftGuidOf(const platform::Notification& notification) {
    return notification.userInfo.value(QString::fromLatin1(TweetDraftInfo::kDraftGuidKey))
        .toString();
}

// Where a draft of `guid` stands in `drafts`; -1 when absent.
qsizetype indexOf(const TweetDraftsVC::Drafts& drafts, const QString& guid) {
    // Null entries are skipped, and the first match wins if a guid should stand in the list twice.
    for (std::size_t i = 0; i < drafts.size(); ++i) {
        if (drafts[i] && drafts[i]->guid() == guid) {
            return qsizetype(i);
        }
    }
    return -1;
}

// `draftRow` counts from the first draft, without the title row. Three drafts give 1, 2 and 4 from
// top to bottom; a single draft gives 5. The single case is tested first, because its row 0 would
// otherwise pass as the first of a group.
int cellPosition(int draftRow, int count) {
    if (count == 1) {
        return kPositionOnly;
    }
    if (draftRow == 0) {
        return kPositionFirst;
    }
    return draftRow == count - 1 ? kPositionLast : kPositionMiddle;
}

// A table that tells its owner when its size changes.
class SizedTable : public platform::TableView {
public:
    SizedTable(platform::TableView::Style style, std::function<void()> resized)
        : platform::TableView(QRectF(), style)
        , resized_(std::move(resized)) {}

protected:
    // Passes on changes of size only; bounds that merely move are ignored. The new size is stored
    // before the callback runs, so a further bounds change of the same size, set off by the
    // callback itself, does not call it again.
    void boundsDidChange() override {
        platform::TableView::boundsDidChange();
        if (bounds().size() != size_) {
            size_ = bounds().size();
            resized_();
        }
    }

private:
    std::function<void()> resized_;
    // Starts as Qt's invalid size of -1 by -1, so the first bounds change is reported even for a
    // table of 0 by 0.
    QSizeF size_;
};

} // namespace tweetdraftsvc

// The style is kept because the table is built later, in loadView. The list holds shared pointers,
// so a draft stays alive here even after the store lets go of it.
TweetDraftsVC::TweetDraftsVC(platform::TableView::Style style, QObject* parent)
    : WithRXRequestTableViewController(style, parent)
    , style_(style)
    , drafts_(RXDBManager::sharedInstance().cachedTweetDrafts()) {
    setObjectName(QStringLiteral("TweetDraftsVC"));
    setHidesBottomBarWhenPushed(true);
}

TweetDraftsVC::~TweetDraftsVC() = default;

// The table becomes the controller's view, with this object as both data source and delegate. Its
// size callback goes through a weak pointer, so a table that outlives the controller calls
// nothing.
void TweetDraftsVC::loadView() {
    QPointer<TweetDraftsVC> weak(this);
    auto* table = new tweetdraftsvc::SizedTable(style_, [weak] {
        if (weak) {
            weak->fitEmptyState();
        }
    });
    table->setDataSource(this);
    table->setDelegate(this);
    setView(table);
}

void TweetDraftsVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    setTitle(QString::fromUtf8(kTitle));
    view()->setBackgroundColor(ListCellStyle::pageGrey());
    platform::TableView* table = tableView();
    table->setBackgroundColor(ListCellStyle::pageGrey());
    // The table draws no separators of its own; cellForRow sets up the separator line of each
    // draft cell, as its insets depend on the row's place.
    table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);

    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // Both handlers check a weak pointer, so a notification that arrives after the controller is
    // gone does nothing. The tokens of the two subscriptions are kept in members.
    QPointer<TweetDraftsVC> weak(this);
    saveObserver_ =
        center.addObserver(QString::fromUtf8(RXDBManager::kDidSaveTweetDraftNotification), nullptr,
                           [weak](const platform::Notification& notification) {
                               if (weak) {
                                   weak->onDidSaveDrafts(notification);
                               }
                           });
    deleteObserver_ =
        center.addObserver(QString::fromUtf8(RXDBManager::kDidDeleteTweetDraftNotification),
                           nullptr, [weak](const platform::Notification& notification) {
                               if (weak) {
                                   weak->onDidDeleteDrafts(notification);
                               }
                           });
}

QString TweetDraftsVC::tweetTypeName(qint64 type) {
    return TweetDraftInfo::draftTypeName(type);
}

// Comments and forwards share TypeReply; a nonzero repostType marks the forward, which then takes
// the tool bar's title. Every other draft is named by its type alone.
QString TweetDraftsVC::kindName(const TweetDraftInfo& draft) {
    if (draft.draftType() == TweetDraftInfo::TypeReply && draft.repostType() != 0) {
        return QString::fromUtf8(TweetButtomToolbar::kForwardTitle);
    }
    return tweetTypeName(draft.draftType());
}

// numberOfRows adds this count and draftAtRow takes it off again. Both must use the same value, or
// a tap or a swipe would reach the neighbouring draft.
int TweetDraftsVC::leadingRows() const {
    return ListCellStyle::isPad() ? 1 : 0;
}

std::shared_ptr<TweetDraftInfo> TweetDraftsVC::draftAtRow(int row) const {
    // Newest first: the last of the store's list shows at the top.
    const int draftRow = row - leadingRows();
    const int count = int(drafts_.size());
    // With three drafts on a tablet, row 0 gives -1 and so null, row 1 gives index 2 (the newest),
    // row 3 gives index 0 and row 4 is null again. On a phone the same drafts take rows 0 to 2.
    if (draftRow < 0 || draftRow >= count) {
        return nullptr;
    }
    return drafts_[std::size_t(count - 1 - draftRow)];
}

// Before the view is loaded there is nothing to refresh: the table reads drafts_ as it stands when
// it first loads.
void TweetDraftsVC::reloadTable() {
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
}

// Each call swaps in a new bar button whose action calls this method again, so the button goes on
// toggling. The title is chosen from the mode just entered, not the one left.
void TweetDraftsVC::editDrafts() {
    platform::TableView* table = tableView();
    const bool editing = !table->isEditing();
    table->setEditing(editing, true);
    QPointer<TweetDraftsVC> weak(this);
    navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(
        QString::fromUtf8(editing ? kDoneTitle : kEditTitle), platform::BarButtonItem::Style::Plain,
        [weak](platform::BarButtonItem*) {
            if (weak) {
                weak->editDrafts();
            }
        },
        this));
}

// ---- Following the store ----

void TweetDraftsVC::onDidSaveDrafts(const platform::Notification& notification) {
    // The handler takes only the guid from the notification and fetches the draft from the store,
    // so the row shows what is stored now.
    const QString guid = tweetdraftsvc::draftGuidOf(notification);
    const std::shared_ptr<TweetDraftInfo> stored =
        RXDBManager::sharedInstance().draftWithGUID(guid);
    // A guid the store does not know, such as a draft deleted in the meantime, changes nothing.
    if (!stored) {
        return;
    }
    // A draft already listed is replaced in place and keeps its row; a new one goes to the end of
    // the list, which is the top of the table.
    const qsizetype at = tweetdraftsvc::indexOf(drafts_, guid);
    if (at < 0) {
        drafts_.push_back(stored);
    } else {
        drafts_[std::size_t(at)] = stored;
    }
    reloadTable();
}

void TweetDraftsVC::onDidDeleteDrafts(const platform::Notification& notification) {
    // An unknown guid erases nothing, and the reload then draws the same rows. When the last draft
    // goes, the reload brings up the empty state.
    const qsizetype at = tweetdraftsvc::indexOf(drafts_, tweetdraftsvc::draftGuidOf(notification));
    if (at >= 0) {
        drafts_.erase(drafts_.begin() + at);
    }
    reloadTable();
}

// ---- The table ----

int TweetDraftsVC::numberOfRows(platform::TableView*, int) {
    // On a tablet the title row is counted even when there are no drafts, so the table then has
    // one row above the empty state.
    return leadingRows() + int(drafts_.size());
}

std::optional<qreal> TweetDraftsVC::heightForRow(platform::TableView*,
                                                 const platform::IndexPath& indexPath) {
    return indexPath.row() < leadingRows() ? kTitleRowHeight : kDraftRowHeight;
}

// The cast gives null both when no cell is waiting for reuse and when one of another class comes
// back, and a new cell is made in either case. Interaction is off because the row is mere spacing
// above the drafts.
platform::TableViewCell* TweetDraftsVC::titleCell(platform::TableView* tableView) {
    const QString identifier = QString::fromLatin1(kTitleCellIdentifier);
    auto* cell = qobject_cast<TitleCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new TitleCell(platform::TableViewCell::CellStyle::Subtitle, identifier);
    }
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    cell->setUserInteractionEnabled(false);
    return cell;
}

platform::TableViewCell* TweetDraftsVC::cellForRow(platform::TableView* tableView,
                                                   const platform::IndexPath& indexPath) {
    using namespace tweetdraftsvc;
    // No draft means the title row here, since the rows that numberOfRows counts are otherwise all
    // drafts.
    const std::shared_ptr<TweetDraftInfo> draft = draftAtRow(indexPath.row());
    if (!draft) {
        return titleCell(tableView);
    }
    auto* cell =
        qobject_cast<TweetDraftCell*>(tableView->dequeueReusableCell(TweetDraftCell::identifier()));
    if (!cell) {
        cell = new TweetDraftCell(tableView->bounds().width(), TweetDraftCell::identifier());
    }
    QString text = draft->content();
    // A note draft keeps its text in the attached note, not in content(). If the note is absent or
    // of another class, the row shows empty text.
    if (draft->draftType() == TweetDraftInfo::TypeNote) {
        const auto note = std::dynamic_pointer_cast<BookNoteItem>(draft->booknote());
        text = note ? note->noteContent() : QString();
    }
    cell->contentLb()->setText(HTMLPlainText::plainTextFromHTML(text));
    cell->bottomToolbar()->setLeftText(kindName(*draft));
    cell->bottomToolbar()->setTimeStr(DateUtil::getFommatedDateString(draft->savedDt()));

    // The position settings are written for every draft cell, since a reused cell may still carry
    // those of another row. A tablet gets the grouped look; on a phone the line is inset by 16 at
    // both ends, except under the last draft, where it runs the full width.
    const int draftRow = indexPath.row() - leadingRows();
    const int count = int(drafts_.size());
    if (ListCellStyle::isPad()) {
        cell->setCsStyle(true);
        cell->setCellPosition(cellPosition(draftRow, count));
    } else {
        const qreal inset = draftRow == count - 1 ? 0 : kPhoneSeparatorInset;
        cell->setSeparatorLineInset(inset);
        cell->setSeparatorLineTailInset(inset);
    }
    return cell;
}

// The empty state is a footer as large as the table. With drafts present the base class supplies
// the view, but heightForFooter gives it no height.
platform::View* TweetDraftsVC::viewForFooter(platform::TableView* tableView, int section) {
    if (!drafts_.empty()) {
        return WithRXRequestTableViewController::viewForFooter(tableView, section);
    }
    auto* empty = new ResultSectionView(QRectF(QPointF(), tableView->bounds().size()));
    empty->setImage(platform::Image::named(QString::fromLatin1(kEmptyImage)));
    empty->setLittleTitle(QString::fromUtf8(kEmptyLittleTitle));
    return empty;
}

std::optional<qreal> TweetDraftsVC::heightForFooter(platform::TableView* tableView, int) {
    if (!drafts_.empty()) {
        return 0;
    }
    // Remembered so that fitEmptyState can tell whether the table has changed height since.
    emptyFooterHeight_ = tableView->bounds().height();
    return emptyFooterHeight_;
}

// The comparison is what stops the reloads. A table that grows from 0 to 700 reloads once,
// heightForFooter stores 700, and the next call finds the heights equal. A change of width alone
// does not reload either.
void TweetDraftsVC::fitEmptyState() {
    if (drafts_.empty() && tableView()->bounds().height() != emptyFooterHeight_) {
        tableView()->reloadData();
    }
}

bool TweetDraftsVC::shouldHighlightRow(platform::TableView*, const platform::IndexPath& indexPath) {
    return indexPath.row() >= leadingRows();
}

void TweetDraftsVC::didSelectRow(platform::TableView* tableView,
                                 const platform::IndexPath& indexPath) {
    QPointer<platform::TableView> table(tableView);
    // A second tap within the delay drops the pending deselect and schedules one for the row
    // tapped last.
    platform::DelayedCalls::cancel(this, tweetdraftsvc::kDeselectCall);
    platform::DelayedCalls::perform(this, tweetdraftsvc::kDeselectCall, kDeselectDelayMs,
                                    [table, indexPath] {
                                        if (table) {
                                            table->deselectRow(indexPath, true);
                                        }
                                    });
    const std::shared_ptr<TweetDraftInfo> draft = draftAtRow(indexPath.row());
    if (!draft) {
        return;
    }
    std::unique_ptr<platform::ViewController> composer = composerForDraft(draft);
    // Without a navigation controller the composer is destroyed on return. Otherwise release()
    // hands the raw pointer over to the navigation controller.
    if (composer && navigationController()) {
        navigationController()->pushViewController(composer.release(), true);
    }
}

// The title row has no draft, so it offers neither the swipe nor the delete control.
bool TweetDraftsVC::canEditRow(platform::TableView*, const platform::IndexPath& indexPath) {
    return draftAtRow(indexPath.row()) != nullptr;
}

void TweetDraftsVC::commitEditingStyle(platform::TableView*,
                                       platform::TableViewCell::EditingStyle style,
                                       const platform::IndexPath& indexPath) {
    if (style != platform::TableViewCell::EditingStyle::Delete) {
        return;
    }
    // The shared pointer held here keeps the draft, and with it the guid, alive while the deletion
    // runs, even if the delete notification takes it out of drafts_ during the call.
    const std::shared_ptr<TweetDraftInfo> draft = draftAtRow(indexPath.row());
    if (!draft) {
        return;
    }
    RXDBManager& store = RXDBManager::sharedInstance();
    // The row goes when the store announces the deletion.
    if (store.draftWithGUID(draft->guid())) {
        store.deleteTweetDraft(draft->guid());
    }
}

// ---- Reopening ----

std::unique_ptr<platform::ViewController>
TweetDraftsVC::composerForDraft(const std::shared_ptr<TweetDraftInfo>& shown) {
    // The draft must not be null, as it is dereferenced at once; didSelectRow checks before
    // calling.
    const TweetDraftInfo& draft = *shown;
    // Serves posts, reviews and replies. A note is opened with the text of its own note object
    // instead.
    const QString plain = HTMLPlainText::plainTextFromHTML(draft.content());
    switch (draft.draftType()) {
    case TweetDraftInfo::TypePost: {
        std::unique_ptr<platform::ViewController> made =
            ScreenFactory::shared().makeAddNewTweetVC(nullptr);
        // The factory answers a general controller, so the draft is filled in only if it really is
        // the post composer. Another class is returned as made, and a null stays null.
        if (auto* post = qobject_cast<AddNewTweetVC*>(made.get())) {
            post->setWithContent(plain);
            post->setMentionBooks(draft.mentionBooks());
            // The guid tells the composer which stored draft it was opened from; saving under the
            // same guid lets the list replace that row instead of adding one.
            post->setDraftGuid(draft.guid());
            post->setAtUsers(draft.atUsers());
            post->setupSelectedImages(draft.imageAssetURLs());
        }
        return made;
    }
    case TweetDraftInfo::TypeReview: {
        auto review =
            std::make_unique<AddBookReviewVC>(draft.toCommentBook(), float(draft.commentRaing()));
        review->setWithContent(plain);
        review->setJourneyLink(draft.journeyLink());
        review->setDraftGuid(draft.guid());
        review->setAtUsers(draft.atUsers());
        review->setDelegate(this);
        return review;
    }
    case TweetDraftInfo::TypeReply: {
        // The reply composer takes the post, the comment answered, the key, the mentioned users
        // and the quote from the draft; a text sent with book links shows as plain text.
        std::unique_ptr<platform::ViewController> made =
            ScreenFactory::shared().makeReplyCommentVCForDraft(shown);
        if (auto* reply = qobject_cast<ReplyCommentVC*>(made.get())) {
            reply->setWithContent(plain);
        }
        return made;
    }
    case TweetDraftInfo::TypeNote: {
        const auto note = std::dynamic_pointer_cast<BookNoteItem>(draft.booknote());
        // A note draft without its note opens nothing: didSelectRow pushes no screen for null.
        if (!note) {
            return nullptr;
        }
        // The editor is handed a copy of the note, not the object the draft in the list holds.
        auto editor = std::make_unique<NoteContentModifyViewController>(note->copy());
        editor->setWithContent(HTMLPlainText::plainTextFromHTML(note->noteContent()));
        editor->setDraftGuid(draft.guid());
        editor->setAtUsers(draft.atUsers());
        return editor;
    }
    default:
        return nullptr;
    }
}
