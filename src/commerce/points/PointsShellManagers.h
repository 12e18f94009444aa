#pragma once
// The app shell's managers with the points and gift managers in their places: the points
// manager (AcountScoreManager) made at launch right after the account manager, with its sign
// button, unread flags, reading-time and claim calls and share state; and the launch
// gift-pack campaign (GiftManager) made after read-aloud, with the version answer, the popup
// and the send-a-book activity check. The post-login chain of the shelf synchroniser is the
// points manager's to start, once per login. Installed by installIntoApp. Main thread only.

#include "controller/bookshelf/read/audioplay/ReadAloudShellManagers.h"

class PointsShellManagers : public ReadAloudShellManagers {
public:
    // Makes these the app's managers.
    static void installIntoApp();

    void createAcountScoreManager() override;
    void createGiftManager() override;

    // ---- Gift manager ----
    int versionType() const override;
    bool needShowGiftBagView() const override;
    void showGiftBagView() override;
    bool isNeedShowSendBooks() const override;

    // ---- Points manager ----
    void showLoginGetScore() override;
    void setSignBtnHidden(bool hidden) override;
    bool canSign() const override;
    platform::View* signBtn() const override;
    void checkTodayCanSignIfNeeded() override;
    bool hasReadCardUnreadMessage() const override;
    bool hasScoreUnreadMessage() const override;
    bool hasUserBuyBorrowUnreadMessage() const override;
    bool hasSendBookUnreadMessage() const override;
    qint64 needReadTime() const override;
    void getReadTimeForScore() override;
    void readTimeGetScoreWith(qint64 bookId, qint64 needReadTime) override;
    void fetchAllUnreadMessages() override;
    void notesGetScoreWith(qint64 bookId) override;
    void commentGetScoreWith(qint64 bookId) override;
    void setShareTpye(int shareType) override;
    int shareTpye() const override;
    qint64 shareBookId() const override;
    qint64 sentOrderId() const override;
    void shareGetScore() override;
    void shareBorrowGetScoreWithEbookId(qint64 bookId) override;
};
