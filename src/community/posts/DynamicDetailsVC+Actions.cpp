// The post detail page's writing and deleting actions: comment, reply, forward (through the
// reply composer, sent from here), deleting one's own post or comment, and the comment menu
// with its copy entry.

#include "src/community/posts/DynamicDetailsVC.h"

#include "src/app/MainTab.h"
#include "src/app/PortraitNavigationController.h"
#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/app/ScreenFactory.h"
#include "src/app/ShellManagers.h"
#include "src/community/feed/HomeTimelineViewController.h"
#include "src/community/feed/TimelineNotifications.h"
#include "src/community/posts/PublishTweetContentCheckUtil.h"
#include "src/community/posts/SlideTweetCommentCell.h"
#include "src/data/RXCommentInfo.h"
#include "src/data/RXDBManager.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"
#include "src/data/TweetDraftInfo.h"
#include "src/data/UserPinProvider.h"
#include "src/net/RXRequest.h"
#include "src/net/ServerReply.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/AlertController.h"
#include "platform/views/LongPressGestureRecognizer.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Pasteboard.h"
#include "platform/views/PopoverPresentationController.h"

#include <algorithm>

namespace {

using Timeline = HomeTimelineViewController;

QString daLocalized(const char* key) {
    return platform::LocalizedStrings::mainTable().localizedString(QString::fromUtf8(key));
}

// The delay starts the dismissal of this message by itself, so callers need no dismiss of their
// own, even when a progress display was up before.
void daError(const QString& text) {
    platform::ProgressHud::showErrorWithStatus(text);
    platform::ProgressHud::dismissWithDelay(DynamicDetailsVC::kHudSeconds);
}

void daSuccess(const QString& text) {
    platform::ProgressHud::showSuccessWithStatus(text);
    platform::ProgressHud::dismissWithDelay(DynamicDetailsVC::kHudSeconds);
}

// The login gate: a visitor is told `text` and asked to log in.
bool daLoggedIn(const char* text) {
    if (UserPinProvider::loggedIn()) {
        return true;
    }
    // The message goes up before the notification is posted. Callers only have to stop on false;
    // the request to log in has already gone out.
    daError(QString::fromUtf8(text));
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserNeedLogin));
    return false;
}

// The post reloaded for every list half a second after a change, even when the page has gone.
void daUpdateLater(const std::shared_ptr<RXTweetInfo>& tweet) {
    if (!tweet) {
        return;
    }
    // The block holds its own shared pointer to the post and nothing of the page, so the post
    // stays alive until the reload has been asked for.
    platform::DispatchQueue::after(
        DynamicDetailsVC::kUpdateTweetDelayMs, platform::DispatchQueue::main(),
        [tweet] { ShellManagers::shared().updateSingleTweetInfo(tweet); });
}

// The reply composer in a navigation controller: a form sheet on a tablet, semi-modal on a
// phone.
void daPresentComposer(std::unique_ptr<platform::ViewController> composer) {
    if (!composer) {
        return;
    }
    // release() gives up the unique pointer's hold, so from here the composer is in the navigation
    // controller's hands. The null check has to come before it.
    auto* navigation = new PortraitNavigationController(composer.release());
    if (platform::DeviceProfile::current().isPad()) {
        navigation->setModalPresentationStyle(
            platform::ViewController::ModalPresentationStyle::FormSheet);
        MainTab::presentViewController(navigation, false, [] {});
    } else {
        MainTab::presentViewController(navigation, true);
    }
}

} // namespace

// ---- Opening the composer ----

void DynamicDetailsVC::tweetDetailButtomClickForwardBtn() {
    // Without a loaded post the composer still opens, with a null post and the page's own guid.
    // The repost type passed here is what later lets commentTweet accept an empty text.
    if (daLoggedIn(kForwardLoginText)) {
        daPresentComposer(ScreenFactory::shared().makeReplyCommentVC(
            tweet_, tweet_ ? tweet_->guid() : tweetGuid_, Timeline::kRepostForward, this));
    }
}

void DynamicDetailsVC::tweetDetailButtomClickCommentsBtn() {
    if (daLoggedIn(kCommentLoginText)) {
        daPresentComposer(ScreenFactory::shared().makeReplyCommentVC(
            tweet_, tweet_ ? tweet_->guid() : tweetGuid_, Timeline::kRepostComment, this));
    }
}

// The comment itself goes to the composer, together with the guid of the post it belongs to. The
// type is that of a plain comment, so an empty reply is refused in commentTweet.
void DynamicDetailsVC::onReplyCommentBtnPressed(platform::View*,
                                                const std::shared_ptr<RXCommentInfo>& comment) {
    // A reply is gated with the forward's words.
    if (!comment || !daLoggedIn(kForwardLoginText)) {
        return;
    }
    daPresentComposer(ScreenFactory::shared().makeReplyCommentVCForComment(
        comment, tweet_ ? tweet_->guid() : tweetGuid_, Timeline::kRepostComment, this));
}

// ---- Sending ----

void DynamicDetailsVC::commentTweet(const QString& guid, const QString& commentContent,
                                    qint64 replyCommentID, qint32 repostType,
                                    const QString& originalContent, const Users& atUsers) {
    // The checks and the request use this prepared text, not the raw input, so input that the
    // preparation reduces to nothing counts as empty.
    const QString text =
        PublishTweetContentCheckUtil::concentratedStringBeforePublish(commentContent);
    // Only a forward may go without words.
    if (repostType != Timeline::kRepostForward && text.isEmpty()) {
        daError(QString::fromUtf8(Timeline::kTooShortFormat).arg(Timeline::kMinTextLength));
        return;
    }
    // The length is QString's, in UTF-16 units, so a character outside the basic plane, such as
    // many emoji, counts as two. The message names the limit and the excess: a text 5 units over
    // reports 5.
    if (text.size() > Timeline::kMaxTextLength) {
        daError(QString::fromUtf8(Timeline::kTooLongFormat)
                    .arg(Timeline::kMaxTextLength)
                    .arg(text.size() - Timeline::kMaxTextLength));
        return;
    }
    // The page has one slot for its current request. While the request in it runs, a new send is
    // dropped without a message, so a second tap cannot post the same comment twice.
    if (request() && request()->isRunning()) {
        return;
    }
    QVariantMap fields{{QString::fromLatin1(Timeline::kCommentGuidField), guid},
                       {QString::fromLatin1(Timeline::kCommentContentField), text},
                       {QString::fromLatin1(Timeline::kCommentRepostField), quint32(repostType)}};
    // Comment ids start at 1; anything lower means the post itself is answered, and the field is
    // left out. The failure block relies on this, as a missing field reads back as 0.
    if (replyCommentID >= 1) {
        fields.insert(QString::fromLatin1(Timeline::kCommentReplyToField), replyCommentID);
    }
    if (!originalContent.isEmpty()) {
        fields.insert(QString::fromLatin1(Timeline::kCommentOrigContentField), originalContent);
    }
    // The mentions are worked out from the raw content and the users picked in the composer, and
    // the field is sent only when some id results.
    const QString atUserIds = Timeline::atUserIdsFor(commentContent, atUsers);
    if (!atUserIds.isEmpty()) {
        fields.insert(QString::fromLatin1(Timeline::kAtUserIdsField), atUserIds);
    }
    // It runs to its end even when the page goes.
    auto sent =
        RXRequest::initWithMethod(RXRequest::POST, QString::fromLatin1(Timeline::kCommentPath));
    sent->setParameters(fields);
    QPointer<DynamicDetailsVC> weak(this);
    // The request's blocks hold it weakly, since a shared pointer to the request inside its own
    // blocks would keep it alive for good. The page is held weakly too, and the post strongly,
    // because the post is still to be updated when the page has gone.
    std::weak_ptr<RXRequest> asked = sent;
    const std::shared_ptr<RXTweetInfo> commented = tweet_;
    sent->setCompletionBlock([weak, asked, commented](const QString&) {
        if (weak) {
            weak->updateComments();
        }
        daSuccess(QString::fromUtf8(Timeline::kSentText));
        daUpdateLater(commented);
        // The slot is emptied only if it still holds this request. Should a newer one have taken
        // its place, for instance during the refresh above, that one is left alone.
        if (weak && weak->isCurrent(asked)) {
            weak->setRequest(nullptr);
        }
    });
    // The draft is written whether or not the page is still there.
    const Comments shown = allComments_;
    // The blocks carry everything the draft needs by value: the sent fields, the mentions, the
    // post and a copy of the comment list as it was when sending.
    sent->setFailBlock([weak, asked, fields, atUsers, commented, shown](const QString&, qint64) {
        if (weak && weak->isCurrent(asked)) {
            weak->setRequest(nullptr);
        }
        daError(QString::fromUtf8(Timeline::kSendFailedText));
        auto draft = std::make_shared<TweetDraftInfo>();
        draft->setDraftType(TweetDraftInfo::TypeReply);
        draft->setRepostType(
            fields.value(QString::fromLatin1(Timeline::kCommentRepostField)).toInt());
        draft->setContent(
            fields.value(QString::fromLatin1(Timeline::kCommentContentField)).toString());
        draft->setToReplyTweetGUID(
            fields.value(QString::fromLatin1(Timeline::kCommentGuidField)).toString());
        const qint64 replyTo =
            fields.value(QString::fromLatin1(Timeline::kCommentReplyToField)).toLongLong();
        if (replyTo > 0) {
            // A living page supplies its current list, which may have been refreshed since;
            // otherwise the copy taken at sending is searched. If the comment is in neither, the
            // draft is still saved, with the post's guid but no comment attached.
            const Comments& list = weak ? weak->allComments_ : shown;
            const qsizetype at = idxOfCommentList(replyTo, list);
            draft->setToReplyComment(at == platform::TextRange::kNotFound ? nullptr
                                                                          : list.at(size_t(at)));
        } else {
            draft->setToReplyTweet(commented);
        }
        // What a resend needs to send the same: the quote and the mentions too.
        draft->setOriginalContent(
            fields.value(QString::fromLatin1(Timeline::kCommentOrigContentField)).toString());
        draft->setAtUsers(atUsers);
        RXDBManager::sharedInstance().saveTweetDraftToDisk(draft);
        QVBaseToastView::toastViewOptionWithTitle(QString::fromUtf8(Timeline::kDraftSavedTitle),
                                                  nullptr,
                                                  QString::fromUtf8(Timeline::kDraftSavedButton))
            ->show();
    });
    // The request goes into the slot before it starts, so that isCurrent can recognise it when an
    // answer arrives.
    setRequest(sent);
    platform::ProgressHud::show(platform::ProgressHud::MaskType::Clear);
    sent->start();
}

void DynamicDetailsVC::onDidNetworkErr(const std::shared_ptr<RXRequest>& request,
                                       const NetError& error) {
    // Requests are told apart by their resource path. Deleting a comment uses a longer path, with
    // the id appended, so its errors take the base class's way below.
    if (request && request->resource() == QLatin1String(Timeline::kCommentPath)) {
        // The send's own failure handling follows: no error view over the post.
        setRequest(nullptr);
        platform::ProgressHud::dismiss();
        return;
    }
    RightSlideTableViewController::onDidNetworkErr(request, error);
}

// ---- Deleting the post ----

void DynamicDetailsVC::showDeleteConfirmAction() {
    // A comment left over from an earlier menu would turn the confirmation below into a comment's
    // deletion, because the delete button looks at commentToDel_ first.
    commentToDel_.reset();
    QPointer<DynamicDetailsVC> weak(this);
    QVBaseToastView::toastViewOptionWithTitle(
        daLocalized(kConfirmKey), daLocalized(kDeletePostQuestion),
        QVToastButtonItem{QString::fromUtf8(kCancelTitle),
                          [weak] {
                              if (weak) {
                                  weak->commentToDel_.reset();
                              }
                          }},
        QVToastButtonItem{QString::fromUtf8(kDeleteTitle),
                          [weak] {
                              if (!weak) {
                                  return;
                              }
                              if (weak->commentToDel_) {
                                  weak->deleteComment(weak->commentToDel_);
                              } else {
                                  weak->deleteTweet();
                              }
                          }})
        ->show();
}

// Deletes the post by guid and then leaves the page in the way it was opened: sliding the panel
// away when the page is alone in its navigation stack, or popping it otherwise.
void DynamicDetailsVC::deleteTweet() {
    // Whatever the page was still loading is given up, which frees the slot for the deletion.
    cancelCurrentRequest();
    const QString guid = tweetGuid_;
    auto gone = RXRequest::initWithMethod(RXRequest::DELETE,
                                          QString::fromLatin1(kEntityPathFormat).arg(guid));
    QPointer<DynamicDetailsVC> weak(this);
    std::weak_ptr<RXRequest> asked = gone;
    gone->setCompletionBlock([weak, asked, guid](const QString&) {
        if (weak && weak->isCurrent(asked)) {
            weak->setRequest(nullptr);
        }
        // The notification goes out even when the page has gone, then with a null sender, so
        // listeners should rely on the guid in it. The guid was copied before the request for this
        // reason.
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(kDidDeleteSingleTweetNotification),
            weak ? static_cast<QObject*>(weak.data()) : nullptr,
            {{QString::fromLatin1(kDidDeleteSingleTweetGuidKey), guid}});
        if (!weak) {
            platform::ProgressHud::dismiss();
            return;
        }
        platform::NavigationController* navigation = weak->navigationController();
        // A stack of one means there is nothing to pop back to. The hosting controller then slides
        // the panel out, and the progress display goes away only when that animation ends; without
        // a host the page closes itself.
        if (navigation && navigation->viewControllers().size() == 1) {
            if (platform::ViewController* host = RXRightSlideChild::slideParentVC(*weak)) {
                RXRightSlide::hideSlideVCAnimated(*host, true,
                                                  [] { platform::ProgressHud::dismiss(); });
                return;
            }
            platform::ProgressHud::dismiss();
            weak->closeSlideVC();
            return;
        }
        platform::ProgressHud::dismiss();
        if (navigation) {
            navigation->popViewControllerAnimated(true);
        }
    });
    gone->setFailBlock([weak, asked](const QString&, qint64) {
        if (weak && weak->isCurrent(asked)) {
            weak->setRequest(nullptr);
        }
        daError(daLocalized(kDeletePostFailedKey));
    });
    setRequest(gone);
    platform::ProgressHud::show(platform::ProgressHud::MaskType::Clear);
    gone->start();
}

// ---- The comment menu ----

void DynamicDetailsVC::tableviewCellLongPressed(platform::LongPressGestureRecognizer* recognizer) {
    // A long press reports several states while the finger stays down; reacting only to the first
    // opens one menu per press.
    if (!recognizer || recognizer->state() != platform::GestureRecognizer::State::Began) {
        return;
    }
    // The touch is converted to the table's own coordinates, so scrolling is accounted for. A
    // press between rows or in another section opens nothing.
    const platform::IndexPath path =
        tableView()->indexPathForRowAtPoint(recognizer->locationInView(tableView()));
    if (path.isValid() && path.section() == CommentSection) {
        showCommentPopoverMenu(path);
    }
}

void DynamicDetailsVC::showCommentPopoverMenu(const platform::IndexPath& indexPath) {
    // The row is used directly as an index into allComments_, so it must lie inside the list: row
    // 4 needs at least five comments.
    if (indexPath.row() < 0 || size_t(indexPath.row()) >= allComments_.size()) {
        return;
    }
    const std::shared_ptr<RXCommentInfo> comment = allComments_.at(size_t(indexPath.row()));
    const bool own = comment->user() && comment->user()->userID() == UserPinProvider::userID();
    auto* sheet = new platform::AlertController(QString(), QString(),
                                                platform::AlertController::Style::ActionSheet);
    QPointer<DynamicDetailsVC> weak(this);
    // Each menu entry gets a handler that carries its own title, and
    // actionSheetDidDismissWithButtonTitle tells the entries apart by it. The cancel entry passes
    // an empty string, which matches no action and only clears the state.
    const auto choose = [weak](const QString& title) {
        return [weak, title](platform::AlertAction*) {
            if (weak) {
                weak->actionSheetDidDismissWithButtonTitle(title);
            }
        };
    };
    // Only the comment's own author gets the delete entry; a comment without a user is treated as
    // someone else's.
    if (own) {
        const QString remove = daLocalized(kDeleteKey);
        sheet->addAction(new platform::AlertAction(
            remove, platform::AlertAction::Style::Destructive, choose(remove)));
    }
    const QString copy = QString::fromUtf8(kCopyTitle);
    sheet->addAction(
        new platform::AlertAction(copy, platform::AlertAction::Style::Default, choose(copy)));
    sheet->addAction(new platform::AlertAction(
        QString::fromUtf8(kCancelTitle), platform::AlertAction::Style::Cancel, choose(QString())));
    commentActionSheet_ = sheet;
    // The comment is remembered as an object, not as a row, so a refresh while the menu is open
    // cannot make the choice fall on another comment.
    commentToShowMenu_ = comment;
    if (platform::DeviceProfile::current().isPad()) {
        // On a tablet the menu is a popover pointing at the pressed row. If the table has no cell
        // for that row, the sheet keeps its default presentation.
        if (platform::TableViewCell* cell = tableView()->cellForRow(indexPath)) {
            sheet->setModalPresentationStyle(
                platform::ViewController::ModalPresentationStyle::Popover);
            sheet->popoverPresentationController()->setSourceView(cell);
            sheet->popoverPresentationController()->setSourceRect(cell->bounds());
        }
    }
    presentViewController(sheet, true);
}

void DynamicDetailsVC::actionSheetDidDismissWithButtonTitle(const QString& title) {
    const std::shared_ptr<RXCommentInfo> comment = commentToShowMenu_;
    commentActionSheet_ = nullptr;
    // The title is compared with the same localized string the entry was made with. The comment
    // then moves to commentToDel_, where the confirmation picks it up, so clearing
    // commentToShowMenu_ below does not lose it.
    if (comment && !title.isEmpty() && title == daLocalized(kDeleteKey)) {
        commentToDel_ = comment;
        showDeleteCommentConfirmAction();
    } else if (comment && title == QString::fromUtf8(kCopyTitle)) {
        // The text as the row shows it, not the HTML the comment is kept as.
        platform::Pasteboard::generalPasteboard().setString(
            SlideTweetCommentCell::displayText(comment->content()));
        daSuccess(QString::fromUtf8(kCopiedText));
    }
    commentToShowMenu_.reset();
}

// ---- Deleting a comment ----

void DynamicDetailsVC::showDeleteCommentConfirmAction() {
    QPointer<DynamicDetailsVC> weak(this);
    QVBaseToastView::toastViewOptionWithTitle(
        daLocalized(kDeleteCommentQuestion),
        QVToastButtonItem{QString::fromUtf8(kCancelTitle),
                          [weak] {
                              if (weak) {
                                  weak->commentToDel_.reset();
                              }
                          }},
        QVToastButtonItem{QString::fromUtf8(kDeleteTitle),
                          [weak] {
                              // The comment is looked up when the button is tapped, not when the
                              // question is shown, so an empty commentToDel_ makes the tap do
                              // nothing.
                              if (!weak || !weak->commentToDel_) {
                                  return;
                              }
                              // This copy keeps the comment alive after the member is cleared; the
                              // id and the request below still need it.
                              const std::shared_ptr<RXCommentInfo> comment = weak->commentToDel_;
                              weak->commentToDel_.reset();
                              if (comment->commentID() < 1) {
                                  return;
                              }
                              // The row goes before the answer, and stays gone after a
                              // failure until the next refresh.
                              const qsizetype at =
                                  idxOfCommentList(comment->commentID(), weak->allComments_);
                              if (at != platform::TextRange::kNotFound) {
                                  // The list must lose its entry before the table is told, because
                                  // the table checks its row count against the data after the
                                  // update. With the comment at index 2, entry 2 goes first and
                                  // then row 2 of the comment section.
                                  weak->allComments_.erase(weak->allComments_.begin() + at);
                                  weak->tableView()->performBatchUpdates(
                                      [&] {
                                          weak->tableView()->deleteRows(
                                              {platform::IndexPath(CommentSection, int(at))},
                                              platform::TableView::RowAnimation::Fade);
                                      },
                                      {});
                              }
                              weak->deleteComment(comment);
                          }})
        ->show();
}

// Sends the deletion for a comment that has a server id. It does not touch the list itself: the
// confirmation has already removed the row, and the refresh after either outcome brings the list
// back in line with the server.
void DynamicDetailsVC::deleteComment(const std::shared_ptr<RXCommentInfo>& comment) {
    if (!comment || comment->commentID() <= 0) {
        return;
    }
    cancelCurrentRequest();
    // The id is appended to the comment path, so comment 57 is deleted at that path followed by
    // "/57".
    auto gone = RXRequest::initWithMethod(
        RXRequest::DELETE, QString::fromLatin1(Timeline::kCommentPath) + QLatin1Char('/') +
                               QString::number(comment->commentID()));
    QPointer<DynamicDetailsVC> weak(this);
    std::weak_ptr<RXRequest> asked = gone;
    const std::shared_ptr<RXTweetInfo> commented = tweet_;
    gone->setCompletionBlock([weak, asked, commented](const QString&) {
        platform::ProgressHud::dismiss();
        if (weak) {
            weak->updateComments();
        }
        daUpdateLater(commented);
        // The refresh above may have put its own request in the slot, so the slot is cleared only
        // if it still holds the deletion.
        if (weak && weak->isCurrent(asked)) {
            weak->setRequest(nullptr);
        }
    });
    gone->setFailBlock([weak, asked](const QString&, qint64) {
        // Here the slot is cleared before the refresh is started, so the finished deletion no
        // longer occupies it.
        if (weak && weak->isCurrent(asked)) {
            weak->setRequest(nullptr);
        }
        daError(QString::fromUtf8(kDeleteCommentFailedText));
        // The row comes back with the next refresh, which starts now.
        if (weak) {
            weak->updateComments();
        }
    });
    setRequest(gone);
    platform::ProgressHud::show(platform::ProgressHud::MaskType::Clear);
    gone->start();
}
