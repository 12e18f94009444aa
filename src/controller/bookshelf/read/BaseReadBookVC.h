#pragma once
// The base both reading screens share: the book being read, its load and render state, the
// running reading session, and the server id of an imported document. Subclasses fill the
// hooks (load, render, progress); the base holds what their closing and cloud steps need.
// Main thread unless a member says otherwise.

#include "src/net/WithRXRequestViewController.h"

#include <QtCore/QString>

#include <atomic>
#include <memory>

class BookModel;
class Document;
struct ReadStatistics;

class BaseReadBookVC : public WithRXRequestViewController {
    Q_OBJECT

public:
    // The open error a book records when its reading screen failed to load it.
    static constexpr qint8 kOpenErrorFailedToLoad = 2;

    explicit BaseReadBookVC(std::shared_ptr<BookModel> ebook = nullptr, QObject* parent = nullptr);
    ~BaseReadBookVC() override;

    const std::shared_ptr<BookModel>& currentEbook() const { return currentEbook_; }
    // The book's imported document; none for a store book.
    std::shared_ptr<Document> doc() const;
    // The pin of the reader (the current user's).
    QString userPin() const;

    // ---- Load and render state: written by the loading thread, read anywhere ----
    bool bookLoaded() const { return bookLoaded_; }
    void setBookLoaded(bool loaded) { bookLoaded_ = loaded; }
    bool failedToLoadBook() const { return failedToLoadBook_; }
    void setFailedToLoadBook(bool failed) { failedToLoadBook_ = failed; }
    bool isSettingUpForFirstRender() const { return isSettingUpForFirstRender_; }
    void setIsSettingUpForFirstRender(bool settingUp) { isSettingUpForFirstRender_ = settingUp; }
    // Sets the flag; true only for the caller that set it first.
    bool beginFirstRender() { return !isSettingUpForFirstRender_.exchange(true); }
    bool hasFinishedSetup() const { return hasFinishedSetup_; }
    void setHasFinishedSetup(bool finished) { hasFinishedSetup_ = finished; }
    bool showWithHUD() const { return showWithHUD_; }
    void setShowWithHUD(bool show) { showWithHUD_ = show; }
    bool isBarsHidden() const { return isBarsHidden_; }
    void setIsBarsHidden(bool hidden) { isBarsHidden_ = hidden; }

    // ---- The shelf's interface ----
    virtual void startToLoad() {}
    // The base's part of the first render: nothing yet (a trial book's check comes with the
    // gift message page).
    virtual void startToRender() {}
    // Closes the screen: a failed load is recorded on the book; the screen is dismissed.
    virtual void backToShelf();

    // ---- The running reading session ----
    const std::shared_ptr<ReadStatistics>& statis() const { return statis_; }
    void setStatis(std::shared_ptr<ReadStatistics> statis) { statis_ = std::move(statis); }

    // ---- Cloud progress ----
    // Brings the cloud progress in; filled by the progress sync.
    virtual void pullReadProgress() {}
    // Asks the server for the id of an imported document that has none (logged-in reader,
    // content digest known) and stores it. A reply without a positive "document_id" counts
    // as failed: nothing is stored.
    void generateServerID(const std::shared_ptr<Document>& document);
    // The positive "document_id" of a reply text; 0 for anything else.
    static qint64 documentIDFromReply(const QString& reply);

protected:
    void setCurrentEbook(std::shared_ptr<BookModel> ebook) { currentEbook_ = std::move(ebook); }

private:
    void onServerIDReply(const std::shared_ptr<Document>& document, const QString& reply);

    std::shared_ptr<BookModel> currentEbook_;
    std::shared_ptr<ReadStatistics> statis_;
    std::atomic<bool> bookLoaded_{false};
    std::atomic<bool> failedToLoadBook_{false};
    std::atomic<bool> isSettingUpForFirstRender_{false};
    std::atomic<bool> hasFinishedSetup_{false};
    std::atomic<bool> showWithHUD_{false};
    std::atomic<bool> isBarsHidden_{false};
};
