/*
 * Fills one table with people in two modes, chosen by isDisplayingSearchResults_: browse mode
 * lists recent mentions and followings, search mode the users found for the text in the field.
 * shownUsers picks the list that paging and taps work on. Requests go through send, which cancels
 * the one before, so a single request is current at a time. The mode changes as soon as the text
 * does, ahead of the answer, so replies to load-more requests test the flag before adding rows.
 * Followings are paged by the last user's ID, search results by a page number.
 */
#include "src/community/posts/InsertMentionPersonViewController.h"

#include "src/community/people/RXUserCell.h"
#include "src/community/posts/MentionPickerParts.h"
#include "src/data/RXDBManager.h"
#include "src/data/RXUser.h"
#include "src/net/RXRequest.h"
#include "src/ui/CustomTableViewSectionView.h"
#include "src/ui/ModalPopup.h"
#include "src/ui/RXExtention.h"
#include "src/ui/RXSimpleListCell.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/core/Json.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"

using platform::IndexPath;

namespace {

// For literals held as UTF-8 and shown without a lookup; localizedPickerText below is for keys
// that are looked up.
QString personPickerText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString localizedPickerText(const char* key) {
    return platform::localizedString(QString::fromLatin1(key));
}

// A search page: the users of a bare array, entries that are not user objects skipped.
InsertMentionPersonViewController::Users usersOfArray(const QVariantList& raw) {
    InsertMentionPersonViewController::Users users;
    for (const QVariant& entry : raw) {
        const QVariantMap dict = entry.toMap();
        // Something that is not an object converts to an empty map, so a single test drops it
        // along with an empty object. An array of one user, the number 5 and {} gives one user.
        if (!dict.isEmpty()) {
            users.push_back(RXUser::initWithUserInfoDict(dict));
        }
    }
    return users;
}

// The followings arrive as an object with the array under kUsersKey, while a search page is the
// bare array. If the key is missing, value() and toList() give an empty list, so the caller sees
// no users.
InsertMentionPersonViewController::Users followingsOfReply(const QString& reply) {
    return usersOfArray(
        platform::Json::parse(reply.toUtf8())
            .value.toMap()
            .value(QString::fromLatin1(InsertMentionPersonViewController::kUsersKey))
            .toList());
}

InsertMentionPersonViewController::Users searchPageOfReply(const QString& reply) {
    return usersOfArray(platform::Json::parse(reply.toUtf8()).value.toList());
}

bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

} // namespace

InsertMentionPersonViewController::InsertMentionPersonViewController(bool showRecentMention,
                                                                     QObject* parent)
    : WithRXRequestTableViewController(platform::TableView::Style::Plain, parent)
    , showRecentMention_(showRecentMention) {
    setObjectName(QStringLiteral("InsertMentionPersonViewController"));
    // Without recent mentions the store is not read and the list stays empty. With them it is read
    // once, so a person picked later does not appear in this picker.
    if (showRecentMention) {
        recentMentionedFriends_ = RXDBManager::sharedInstance().cachedRecentMentions();
    }
}

InsertMentionPersonViewController::~InsertMentionPersonViewController() {
    // Stops the request still running for a picker that is going away; the blocks set in send also
    // test a weak pointer.
    cancelCurrentRequest();
}

// ---- Life cycle ----

void InsertMentionPersonViewController::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    setTitle(personPickerText(kTitle));
    platform::TableView* table = tableView();
    const qreal cap = kSearchBarCap;
    searchBar_ = MentionPickerParts::makeSearchBar(table->bounds().width(),
                                                   QString::fromLatin1(kSearchBarImage),
                                                   platform::EdgeInsets{cap, cap, cap, cap}, this);
    table->setTableHeaderView(searchBar_);
    setupLeftItem();
    // If a search is already on, the followings are not asked for: send would cancel the search to
    // make room for them.
    if (!isDisplayingSearchResults_) {
        loadFollowings();
    }
    // The table keeps this callback, so it holds the picker weakly and does nothing once it is
    // gone.
    QPointer<InsertMentionPersonViewController> weak(this);
    platform::InfiniteScroll::addTo(table, [weak] {
        if (weak) {
            weak->willLoadMore();
        }
    });
}

void InsertMentionPersonViewController::viewWillAppear(bool animated) {
    WithRXRequestTableViewController::viewWillAppear(animated);
    setupLeftItem();
}

// Set when the view loads and again as the picker is about to show: a picker whose view
// loaded before it was pushed or presented learns its place only then.
void InsertMentionPersonViewController::setupLeftItem() {
    // Back is tested before close because a picker pushed inside a presented navigation can
    // satisfy both conditions, and there it should return one step, not close the whole stack.
    if (navigationController() && !MentionPickerParts::isFirstInNavigation(*this)) {
        ModalPopup::setupLeftBackItem(*navigationItem(), this,
                                      [this](platform::Control*, platform::Event*) { back(); });
    } else if (presentingViewController()) {
        ModalPopup::setupLeftCloseItem(*navigationItem(), this,
                                       [this](platform::Control*, platform::Event*) { close(); });
    } else {
        // Neither pushed nor presented: an item left by an earlier call is removed.
        navigationItem()->setLeftBarButtonItem(nullptr);
    }
}

void InsertMentionPersonViewController::viewWillDisappear(bool animated) {
    WithRXRequestTableViewController::viewWillDisappear(animated);
    if (searchBar_) {
        // Gives up the keyboard before the picker leaves the screen, whichever way it goes.
        searchBar_->resignFirstResponder();
    }
}

// Does nothing without a navigation controller, so a tap on a row can end here in any setting.
void InsertMentionPersonViewController::back() {
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}

void InsertMentionPersonViewController::close() {
    dismissViewControllerAnimated(true);
}

// ---- Requests ----

void InsertMentionPersonViewController::send(const QString& path, const QVariantMap& params,
                                             Reply onReply, Failure onFailure) {
    // Cancelling first keeps an older reply from overwriting a newer one: when the text goes from
    // "a" to "ab", the search for "a" is dropped.
    cancelCurrentRequest();
    auto sent = RXRequest::initWithMethod(RXRequest::GET, path);
    sent->setParameters(params);
    QPointer<InsertMentionPersonViewController> weak(this);
    // The request stores the blocks below, and a strong pointer to it inside them would be a cycle
    // that keeps it alive. The weak one still tells which request a block belongs to.
    std::weak_ptr<RXRequest> asked = sent;
    const auto forget = [weak, asked] {
        // Clears the slot only if it still holds this request. If the handler has called send, the
        // slot already holds the next request, and clearing it would lose that one.
        if (weak && weak->request() == asked.lock()) {
            weak->setRequest(nullptr);
        }
    };
    sent->setCompletionBlock([weak, forget, onReply](const QString& reply) {
        if (weak) {
            // The handler runs before forget, so the request stays in its slot meanwhile. forget
            // tests the picker again, as the handler may have led to its end.
            onReply(*weak, reply);
            forget();
        }
    });
    sent->setFailBlock([weak, forget, onFailure](const QString& message, qint64) {
        if (weak) {
            onFailure(*weak, message);
            forget();
        }
    });
    // Stored before start, so the request is already the current one if its answer comes at once,
    // and cancelCurrentRequest can find it.
    setRequest(sent);
    sent->start();
}

void InsertMentionPersonViewController::showError(const QString& text) {
    // A failure without a message shows nothing rather than an empty notice.
    if (!text.isEmpty()) {
        RXExtention::showErrorWithStatusDuration(text, kErrorSeconds);
    }
}

void InsertMentionPersonViewController::stopLoadMoreAnimation() {
    if (auto* more = platform::InfiniteScroll::of(tableView())) {
        more->stopAnimating();
    }
}

void InsertMentionPersonViewController::loadFollowings() {
    send(
        QString::fromLatin1(kFollowingsPath), {},
        [](InsertMentionPersonViewController& self, const QString& reply) {
            // The first page replaces the list; further pages are appended through
            // onDidLoadMoreUsers.
            self.allFriends_ = followingsOfReply(reply);
            self.tableView()->reloadData();
            // The footers exist once the table has laid out, so that they take the result.
            self.tableView()->layoutIfNeeded();
            // An empty message is passed here, while the search passes its own text. The section's
            // standing text comes from titleForFooter.
            self.onDidUpdateNewest(FollowingsSection, self.allFriends_.empty(), QString());
        },
        [](InsertMentionPersonViewController& self, const QString& message) {
            self.showError(message);
        });
}

void InsertMentionPersonViewController::willLoadMore() {
    if (isDisplayingSearchResults_) {
        loadMoreSearchResult();
    } else if (!allFriends_.empty()) {
        // The last user listed marks where the next page starts, so no page counter is kept for
        // the followings.
        loadMoreUsers(allFriends_.back()->userID());
    } else {
        // With no followings there is no ID to continue from. The control has already started its
        // animation and is stopped here, since no reply will do it.
        stopLoadMoreAnimation();
    }
}

void InsertMentionPersonViewController::loadMoreUsers(qint64 userID) {
    send(
        QString::fromLatin1(kFollowingsPath),
        {{QString::fromLatin1(kBeforeUserIDParam), QString::number(userID)}},
        [](InsertMentionPersonViewController& self, const QString& reply) {
            self.stopLoadMoreAnimation();
            Users page = followingsOfReply(reply);
            // A page that arrives while a search is on screen is dropped, as its rows would land
            // among the results. Nothing is lost: allFriends_ still ends with the same user, so
            // the next pull asks for that page again.
            if (!page.empty() && !self.isDisplayingSearchResults_) {
                self.onDidLoadMoreUsers(std::move(page));
            }
        },
        [](InsertMentionPersonViewController& self, const QString&) {
            // A fixed message is shown here, and the one that came with the failure is left
            // unused.
            self.showError(localizedPickerText(kLoadMoreFailedKey));
            self.stopLoadMoreAnimation();
        });
}

void InsertMentionPersonViewController::searchRemotePerson(const QString& text) {
    // A new text starts again at page 1. The first request carries no page parameter;
    // loadMoreSearchResult adds it from page 2 on.
    curPageInSearch_ = 1;
    send(
        QString::fromLatin1(kSearchPath), {{QString::fromLatin1(kNickNameParam), text}},
        [text](InsertMentionPersonViewController& self, const QString& reply) {
            self.searchResults_ = searchPageOfReply(reply);
            self.tableView()->reloadData();
            self.tableView()->layoutIfNeeded();
            // The text is captured by value, so the message names the word that was searched even
            // if the field has changed since.
            self.onDidUpdateNewest(SearchSection, self.searchResults_.empty(),
                                   personPickerText(kNoSearchResultFormat).arg(text));
        },
        [](InsertMentionPersonViewController& self, const QString& message) {
            self.showError(message);
        });
}

void InsertMentionPersonViewController::loadMoreSearchResult() {
    // No results means no first page to continue from, so nothing is sent and the animation is
    // ended here.
    if (searchResults_.empty()) {
        stopLoadMoreAnimation();
        return;
    }
    const QString text = searchBar_ ? searchBar_->text() : QString();
    send(
        QString::fromLatin1(kSearchPath),
        {{QString::fromLatin1(kNickNameParam), text},
         {QString::fromLatin1(kPageParam), QString::number(curPageInSearch_ + 1)}},
        [](InsertMentionPersonViewController& self, const QString& reply) {
            self.stopLoadMoreAnimation();
            Users page = searchPageOfReply(reply);
            if (page.empty()) {
                return;
            }
            ++self.curPageInSearch_;
            // A page that comes back after the field was cleared is not added to the
            // followings on screen.
            if (self.isDisplayingSearchResults_) {
                self.onDidLoadMoreUsers(std::move(page));
            }
        },
        [text](InsertMentionPersonViewController& self, const QString&) {
            self.showError(personPickerText(kSearchMoreFailedFormat).arg(text));
            self.stopLoadMoreAnimation();
        });
}

// Returns a reference, so onDidLoadMoreUsers appends to the member itself. The recent mentions are
// not covered; callers that can meet them handle them first.
InsertMentionPersonViewController::Users& InsertMentionPersonViewController::shownUsers() {
    return isDisplayingSearchResults_ ? searchResults_ : allFriends_;
}

void InsertMentionPersonViewController::onDidLoadMoreUsers(Users users) {
    Users& list = shownUsers();
    const int section = isDisplayingSearchResults_ ? SearchSection : FollowingsSection;
    // The old size is taken before the list grows, because the new rows start there: 20 users
    // shown and 3 added give rows 20, 21 and 22.
    const int count = static_cast<int>(list.size());
    std::vector<IndexPath> rows;
    rows.reserve(users.size());
    for (int i = 0; i < static_cast<int>(users.size()); ++i) {
        rows.emplace_back(section, count + i);
    }
    // The list is extended before insertRows, so that numberOfRows already counts the new rows
    // when the table compares the two. The other order would leave table and data at odds.
    list.insert(list.end(), std::make_move_iterator(users.begin()),
                std::make_move_iterator(users.end()));
    if (rows.empty()) {
        return;
    }
    platform::TableView* table = tableView();
    table->beginUpdates();
    // Inserting just the new rows leaves those on screen in place, where reloadData would build
    // them again.
    table->insertRows(rows, platform::TableView::RowAnimation::None);
    table->endUpdates();
}

// ---- Search field ----

void InsertMentionPersonViewController::searchBarTextDidChange(platform::SearchBar*,
                                                               const QString& text) {
    if (isBlank(text)) {
        // Back to browse mode. allFriends_ was kept during the search, so the followings return
        // without a request.
        isDisplayingSearchResults_ = false;
        tableView()->reloadData();
        curPageInSearch_ = 1;
        return;
    }
    // The mode changes before the request is sent. Until the reply comes, the table shows what
    // searchResults_ still holds, which is nothing for a first search.
    isDisplayingSearchResults_ = true;
    tableView()->reloadData();
    searchRemotePerson(text);
}

// ---- The table ----

int InsertMentionPersonViewController::numberOfSections(platform::TableView*) {
    // Section 0 is the recent mentions in browse mode and the results in search mode, so tests on
    // a section go together with a test of the mode.
    return isDisplayingSearchResults_ ? 1 : 2;
}

int InsertMentionPersonViewController::numberOfRows(platform::TableView*, int section) {
    if (isDisplayingSearchResults_) {
        return static_cast<int>(searchResults_.size());
    }
    if (section == RecentSection) {
        // The section stays when recent mentions are off and merely has no rows, so the followings
        // keep their section number.
        return showRecentMention_ ? static_cast<int>(recentMentionedFriends_.size()) : 0;
    }
    return static_cast<int>(allFriends_.size());
}

platform::TableViewCell* InsertMentionPersonViewController::cellForRow(platform::TableView* table,
                                                                       const IndexPath& indexPath) {
    const int row = indexPath.row();
    if (!isDisplayingSearchResults_ && indexPath.section() == RecentSection) {
        const int count = static_cast<int>(recentMentionedFriends_.size());
        const QString name =
            row < count ? recentMentionedFriends_[static_cast<size_t>(row)]->nickName() : QString();
        // The flag is true for the last recent row: row 3 of 4.
        return MentionPickerParts::recentRow(name, row == count - 1);
    }
    // Results and followings share a cell class but have separate identifiers, so a cell is reused
    // within its own mode.
    const QString identifier = QString::fromLatin1(
        isDisplayingSearchResults_ ? kSearchResultCellIdentifier : kFriendCellIdentifier);
    auto* cell = qobject_cast<RXUserCell*>(table->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new RXUserCell(table->bounds().width(), identifier);
    }
    // Set on recycled cells as well as new ones, so both end up without the follow button and with
    // this picker as their delegate.
    cell->setShowFollowBtn(false);
    cell->setDelegate(this);
    const Users& users = shownUsers();
    if (row >= 0 && row < static_cast<int>(users.size())) {
        cell->resetUser(users[static_cast<size_t>(row)]);
    }
    return cell;
}

std::optional<qreal> InsertMentionPersonViewController::heightForRow(platform::TableView*,
                                                                     const IndexPath& indexPath) {
    if (!isDisplayingSearchResults_ && indexPath.section() == RecentSection) {
        return showRecentMention_ ? MentionPickerParts::recentRowHeight() : 0.0;
    }
    return RXUserCell::cellHeight();
}

QString InsertMentionPersonViewController::titleForHeader(platform::TableView*, int section) {
    if (isDisplayingSearchResults_) {
        if (searchResults_.empty()) {
            return QString();
        }
        const QString text = searchBar_ ? searchBar_->text() : QString();
        // The %@ in the localized text is replaced by hand with what the field holds now.
        return localizedPickerText(kSearchResultsKey).replace(QStringLiteral("%@"), text);
    }
    if (section == RecentSection) {
        return showRecentMention_ && !recentMentionedFriends_.empty()
                   ? localizedPickerText(kRecentMentionsKey)
                   : QString();
    }
    // With recent mentions on, this header stands even over an empty list and parts the two
    // sections. With them off, it appears once there are followings.
    return showRecentMention_ || !allFriends_.empty() ? localizedPickerText(kFollowingsKey)
                                                      : QString();
}

// A section without a title gets height 0 here and no view below, because both ask titleForHeader.
std::optional<qreal> InsertMentionPersonViewController::heightForHeader(platform::TableView* table,
                                                                        int section) {
    return titleForHeader(table, section).isEmpty() ? 0.0
                                                    : MentionPickerParts::kSectionHeaderHeight;
}

platform::View* InsertMentionPersonViewController::viewForHeader(platform::TableView* table,
                                                                 int section) {
    const QString title = titleForHeader(table, section);
    return title.isEmpty() ? nullptr
                           : MentionPickerParts::sectionHeader(table->bounds().width(), title);
}

// The zero-result text for the section. It is returned without looking at whether the list has
// users, so a text here does not mean that the list is empty.
QString InsertMentionPersonViewController::titleForFooter(platform::TableView*, int section) {
    if (isDisplayingSearchResults_) {
        const QString text = searchBar_ ? searchBar_->text() : QString();
        return text.isEmpty() ? QString() : personPickerText(kNoSearchResultFormat).arg(text);
    }
    return section == FollowingsSection ? personPickerText(kNoFollowingsText) : QString();
}

platform::View* InsertMentionPersonViewController::viewForFooter(platform::TableView* table,
                                                                 int section) {
    // The recent mentions have no zero-result text; the search's footer shares their section
    // number and keeps its own text.
    if (!isDisplayingSearchResults_ && section == RecentSection) {
        return nullptr;
    }
    return WithRXRequestTableViewController::viewForFooter(table, section);
}

std::optional<qreal> InsertMentionPersonViewController::heightForFooter(platform::TableView* table,
                                                                        int section) {
    // Has to use the same condition as viewForFooter; otherwise the section would reserve room for
    // a footer it does not have, or have one without room.
    if (!isDisplayingSearchResults_ && section == RecentSection) {
        return 0.0;
    }
    return WithRXRequestTableViewController::heightForFooter(table, section);
}

void InsertMentionPersonViewController::didSelectRow(platform::TableView*,
                                                     const IndexPath& indexPath) {
    const bool recent = !isDisplayingSearchResults_ && indexPath.section() == RecentSection;
    // The recent mentions are chosen here because shownUsers knows just the results and the
    // followings.
    const Users& users = recent ? recentMentionedFriends_ : shownUsers();
    const int row = indexPath.row();
    if (row < 0 || row >= static_cast<int>(users.size())) {
        return;
    }
    // Copies the shared pointer, not a reference into the list, so the user stays valid if the
    // delegate's work changes the lists.
    const std::shared_ptr<RXUser> user = users[static_cast<size_t>(row)];
    if (SelectMentionPersonDelegate* receiver = delegate()) {
        receiver->didSelectUser(user);
    }
    // A person tapped among the recent mentions came from that store and is not added again; one
    // from the followings or the results is.
    if (!recent) {
        RXDBManager::sharedInstance().addRecentMentionUser(user);
    }
    // At the root of its navigation the pop does nothing: the delegate closes the picker.
    back();
}

// Starting to scroll puts the keyboard away so the rows have the room; the search itself goes on.
void InsertMentionPersonViewController::scrollViewWillBeginDragging(platform::ScrollView*) {
    if (searchBar_) {
        searchBar_->resignFirstResponder();
    }
}
