/*
 * Runs the registration function of each API area against one shared registry. The call order
 * carries over into the registry: tables, seeds and start tasks are appended to lists, so an area
 * that builds on another's tables or rows belongs after it. Functions, routes and pages go into
 * maps instead, where a later area that registers the same key silently takes the place of an
 * earlier one.
 */
#include "tools/store-server/Areas.h"

namespace storeserver {

// Nothing is returned or checked here, so a duplicate key or a misplaced call shows up only later,
// when the lists are run or a request is answered. Moving a line can therefore change behaviour
// even though the code still compiles.
void registerAreas(ApiRegistry& registry) {
    registerSessionKeyApi(registry);
    registerSwitchApi(registry);
    registerMobileAdChannelApi(registry);
    registerServerTimeApi(registry);
    registerGiftPackApi(registry);
    registerVersionApi(registry);
    registerScoreLotteryPage(registry);
    registerCommunityFollowApi(registry);
    registerCommunityRecommendApi(registry);
    registerCommunityDocumentsApi(registry);
    registerCatalogueApi(registry);
    registerLoginServiceApi(registry);
    registerLoginServiceHooks(registry);
    registerTestHooksApi(registry);
    registerAccountApi(registry);
    registerAccountSeed(registry);
    registerAccountHooks(registry);
    registerAccountProfileApi(registry);
    registerAccountCardsApi(registry);
    // Adds the wallet tables before guest_orders, whose user_id refers to users(id), and appends a
    // seed that fills pay_rules. Its seed uses INSERT OR IGNORE, so rows that already exist are
    // kept.
    registerAccountWalletApi(registry);
    registerLoginPages(registry);
    registerBookDetailApi(registry);
    registerDictionaryApi(registry);
    registerReadingDataApi(registry);
    registerNotesSyncApi(registry);
    registerNotesCommunityApi(registry);
    registerNotesHooks(registry);
    registerNotesSeed(registry);
    registerBookmarkSyncApi(registry);
    registerBoughtSearchApi(registry);
    registerContentDownloadApi(registry);
    registerContentHooks(registry);
    registerFontStorageApi(registry);
    registerShelfSyncApi(registry);
    registerOrderTables(registry);
    registerOrderApi(registry);
    registerPayConfirmApi(registry);
    registerPayPurchaseApi(registry);
    registerCommunityRecentBooksApi(registry);
    registerShelfRefreshApi(registry);
    // Borrowed books and the cloud disk's lists.
    registerBorrowListsApi(registry);
    registerCloudDiskListApi(registry);
    // Library lists: bought books.
    registerBoughtBooksApi(registry);
    registerCloudDiskUploadApi(registry);
    // The store: its catalogue seed, frame, lists, pictures and activities.
    registerStoreSeed(registry);
    registerStoreFrameApi(registry);
    registerStoreListApi(registry);
    registerStorePictures(registry);
    // Appends a start task that inserts the "send_book" row into switches, so that table has to
    // exist by then. An existing row is left alone: a switch set to 0 stays 0 after a restart, and
    // "isExistComment" goes on answering that the activity is off.
    registerActivityApi(registry);
    registerStoreSitePagesApi(registry);
    registerMediaApi(registry);
    // The store's search, categories and feedback; the search index comes after every area
    // that fills the catalogue at the start.
    registerCategoryApi(registry);
    registerFeedbackApi(registry);
    registerBookStatusApi(registry);
    registerWishApi(registry);
    registerBookReadersApi(registry);
    registerBookAskApi(registry);
    registerSearchApi(registry);
    registerCartApi(registry);
    registerWalletHistoryApi(registry);
    registerPayRechargeApi(registry);
    registerPayExecuteApi(registry);
    registerStoreProviderApi(registry);
    // Borrowing from the store and the reader's lending switch.
    registerBorrowApi(registry);
    registerBookCommentsApi(registry);
    registerPointsApi(registry);
    // The points page's index, records and gift exchange (after the switches and the ledger).
    registerPointsIndexApi(registry);
    registerSendBookApi(registry);
    registerCardReadingApi(registry);
    registerBorrowLoanApi(registry);
    registerEnterpriseApi(registry);
    registerEnterpriseModulesApi(registry);
    registerEnterpriseBooksApi(registry);
    registerCommunityPeople(registry);
    registerCommunityUserApi(registry);
    registerCommunityFollowHooks(registry);
    registerCommunityBooksApi(registry);
    registerCommunityNotesApi(registry);
    registerReadingExperienceApi(registry);
    registerCommunityEntityApi(registry);
    registerCommunityEntitySeed(registry);
    registerCommunityPictures(registry);
    registerCommunityEntityCommentsApi(registry);
    registerCommunityNotificationsApi(registry);
    registerCommunitySearchApi(registry);
    registerMicroblogApi(registry);
    registerAttributionApi(registry);
    registerCommunityEntityCommentListApi(registry);
    registerCommunityEntityDeleteApi(registry);
    registerCommunityNoteEntityApi(registry);
    registerCommunityPostDetailSeed(registry);
    registerCommunityFavouritesApi(registry);
    registerCommunityEntityRecommendersApi(registry);
    registerReadingSessionsApi(registry);
    registerUsageLogApi(registry);
    registerCpaRegisterApi(registry);
    registerEnterpriseTeamApi(registry);
    registerImageUploadApi(registry);
    // A call added after this one puts its tables, seeds and start tasks behind those of all the
    // areas above, and its handlers win over theirs wherever the keys are equal.
    registerCommunityTweetPublishApi(registry);
}

} // namespace storeserver
