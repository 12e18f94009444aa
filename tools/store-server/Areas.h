#pragma once
// The API areas of the server, one file each. An area registers its gateway functions,
// community routes, test hooks, tables and seed rows (README.md says how to add one).

namespace storeserver {

class ApiRegistry;

void registerSessionKeyApi(ApiRegistry& registry);
void registerSwitchApi(ApiRegistry& registry);
void registerMobileAdChannelApi(ApiRegistry& registry);
void registerServerTimeApi(ApiRegistry& registry);
void registerGiftPackApi(ApiRegistry& registry);
void registerVersionApi(ApiRegistry& registry);
void registerScoreLotteryPage(ApiRegistry& registry);
void registerCommunityFollowApi(ApiRegistry& registry);
void registerCommunityRecommendApi(ApiRegistry& registry);
void registerCommunityDocumentsApi(ApiRegistry& registry);
void registerCatalogueApi(ApiRegistry& registry);
void registerLoginServiceApi(ApiRegistry& registry);
void registerLoginServiceHooks(ApiRegistry& registry);
void registerTestHooksApi(ApiRegistry& registry);
void registerAccountApi(ApiRegistry& registry);
void registerAccountSeed(ApiRegistry& registry);
void registerAccountHooks(ApiRegistry& registry);
void registerAccountProfileApi(ApiRegistry& registry);
void registerAccountCardsApi(ApiRegistry& registry);
void registerAccountWalletApi(ApiRegistry& registry);
void registerLoginPages(ApiRegistry& registry);
void registerBookDetailApi(ApiRegistry& registry);
void registerDictionaryApi(ApiRegistry& registry);
void registerReadingDataApi(ApiRegistry& registry);
void registerNotesSyncApi(ApiRegistry& registry);
void registerNotesCommunityApi(ApiRegistry& registry);
void registerNotesHooks(ApiRegistry& registry);
void registerNotesSeed(ApiRegistry& registry);
void registerBookmarkSyncApi(ApiRegistry& registry);
void registerBoughtSearchApi(ApiRegistry& registry);
void registerContentDownloadApi(ApiRegistry& registry);
void registerContentHooks(ApiRegistry& registry);
void registerFontStorageApi(ApiRegistry& registry);
void registerShelfSyncApi(ApiRegistry& registry);
// Orders and their books (after the shelf's order table, which it extends).
void registerOrderTables(ApiRegistry& registry);
// The order lists and details, and the customer-service chat page.
void registerOrderApi(ApiRegistry& registry);
// Confirming orders and paying them from the wallet.
void registerPayConfirmApi(ApiRegistry& registry);
void registerPayPurchaseApi(ApiRegistry& registry);
// Sending a book as a gift: the sendable orders, the gift page, the claim link and the rules.
void registerSendBookApi(ApiRegistry& registry);
// Borrowing from another reader for points, and the page a borrow shares (after the points
// ledger, the lending switches and the loans list it writes to).
void registerBorrowLoanApi(ApiRegistry& registry);
void registerCommunityRecentBooksApi(ApiRegistry& registry);
void registerShelfRefreshApi(ApiRegistry& registry);
// Borrowed books and the cloud disk's lists.
void registerBorrowListsApi(ApiRegistry& registry);
void registerBorrowApi(ApiRegistry& registry);
void registerCloudDiskListApi(ApiRegistry& registry);
// Library lists: bought books.
void registerBoughtBooksApi(ApiRegistry& registry);
void registerCloudDiskUploadApi(ApiRegistry& registry);
// The store: its catalogue seed, frame, lists, pictures and activities.
void registerStoreSeed(ApiRegistry& registry);
void registerStoreFrameApi(ApiRegistry& registry);
void registerStoreListApi(ApiRegistry& registry);
void registerStorePictures(ApiRegistry& registry);
void registerActivityApi(ApiRegistry& registry);
// The store's mobile site (book and product pages) and its campaign pages.
void registerStoreSitePagesApi(ApiRegistry& registry);
// Audio files of audiobooks, with the misbehaviours a client must survive.
void registerMediaApi(ApiRegistry& registry);
// The store's search, categories and feedback; the search index comes after every area that
// fills the catalogue at the start.
void registerCategoryApi(ApiRegistry& registry);
void registerFeedbackApi(ApiRegistry& registry);
void registerBookStatusApi(ApiRegistry& registry);
// Wish marks of books, read back by the book status (after its table).
void registerWishApi(ApiRegistry& registry);
// The recent readers of a book, with their avatars.
void registerBookReadersApi(ApiRegistry& registry);
// The book Q&A pages: the list address, categories, list pages and articles.
void registerBookAskApi(ApiRegistry& registry);
void registerSearchApi(ApiRegistry& registry);
// The cart and its prices (after the accounts and the catalogue it seeds from).
void registerCartApi(ApiRegistry& registry);
// The wallet's top-ups and its history of movements, and one expense's record.
void registerWalletHistoryApi(ApiRegistry& registry);
// Crediting in-app purchase top-ups to the wallet.
void registerPayRechargeApi(ApiRegistry& registry);
// Books and cards bought as store products: their receipts checked and the purchase granted.
void registerPayExecuteApi(ApiRegistry& registry);
// The in-app purchase provider of the app's store layer (after the top-up rules and the
// catalogue it sells from).
void registerStoreProviderApi(ApiRegistry& registry);
// Reviews written by readers, and one book's long list of seeded reviews (after the book
// details and the store's books).
void registerBookCommentsApi(ApiRegistry& registry);
// The points ledger, the daily sign-in, the points claims and the unread system messages
// (after the accounts it seeds for).
void registerPointsApi(ApiRegistry& registry);
// The points page: its index, the records and exchanging points for gifts, on the ledger.
void registerPointsIndexApi(ApiRegistry& registry);
// Reading store books on a read card: the card catalogue, the reading lists and adding books
// (after the catalogue it seeds from and the cards it reads).
void registerCardReadingApi(ApiRegistry& registry);
// The organisations with the team edition, their members and the enterprise information
// (after the accounts; team areas below look membership up through it).
void registerEnterpriseApi(ApiRegistry& registry);
// The reading room's module list and module contents of the caller's organisation (after the
// organisations and the catalogue).
void registerEnterpriseModulesApi(ApiRegistry& registry);
// The organisations' popular books (after the catalogue and the organisations).
void registerEnterpriseBooksApi(ApiRegistry& registry);
// The seeded people of the community and their links (CommunityPeople.h; after every area
// whose seed makes users, so that their ids stay where they were).
void registerCommunityPeople(ApiRegistry& registry);
void registerCommunityUserApi(ApiRegistry& registry);
// The test hooks and seeded follows of the community (after the seeded people).
void registerCommunityFollowHooks(ApiRegistry& registry);
// A community user's marked and noted books, and one user's notes of a book on the reading
// journey with the author's deletions and visibility changes (after the marks, the notes and
// the documents they read).
void registerCommunityBooksApi(ApiRegistry& registry);
void registerCommunityNotesApi(ApiRegistry& registry);
// A reader's year of reading: the reading-experience totals, categories, books read by period
// and one reader's data for one book (after the catalogue, the notes, the shares and reviews).
void registerReadingExperienceApi(ApiRegistry& registry);
// The community's entries and their comments, the square's reviews and the picture host of
// their photos; the seeded entries (after the people, their follows and the reviews).
void registerCommunityEntityApi(ApiRegistry& registry);
void registerCommunityEntitySeed(ApiRegistry& registry);
void registerCommunityPictures(ApiRegistry& registry);
// Comments and forwards of the community's entries (after the entries).
void registerCommunityEntityCommentsApi(ApiRegistry& registry);

// The community's unread counts of the signed-in user (after the entries' route).
void registerCommunityNotificationsApi(ApiRegistry& registry);

// The search of community entries and one user's public entries (after the entries).
void registerCommunitySearchApi(ApiRegistry& registry);

// The microblog the app shares to: its authorisation page, token exchange and status calls,
// and the store site's pages that shares link to.
void registerMicroblogApi(ApiRegistry& registry);

// The comments of an entry newest first and the author's deletion of a comment; the author's
// deletion of an entry; a public note shown as an entry; and the seeded entries of a post's
// detail page (after the entries and the notes).
void registerCommunityEntityCommentListApi(ApiRegistry& registry);
void registerCommunityEntityDeleteApi(ApiRegistry& registry);
void registerCommunityNoteEntityApi(ApiRegistry& registry);
void registerCommunityPostDetailSeed(ApiRegistry& registry);

// The signed-in user's favourite entries, and who liked an entry (after the entries and the
// likes, whose seeded rows they build on).
void registerCommunityFavouritesApi(ApiRegistry& registry);
void registerCommunityEntityRecommendersApi(ApiRegistry& registry);

// Reading sessions readers upload, kept once each; reading figures sum them.
void registerReadingSessionsApi(ApiRegistry& registry);
// The send-book button's taps and the reader-settings statistic.
void registerUsageLogApi(ApiRegistry& registry);
// The install registration: a token, then the enciphered device description.
void registerCpaRegisterApi(ApiRegistry& registry);

// The install-attribution service and its hooks.
void registerAttributionApi(ApiRegistry& registry);

// The organisations' team figures of the team reading-experience page and the sample book of
// its cover row (after the organisations, their logos and the store's books).
void registerEnterpriseTeamApi(ApiRegistry& registry);

// The pictures of posts and publishing new posts with them.
void registerImageUploadApi(ApiRegistry& registry);
void registerCommunityTweetPublishApi(ApiRegistry& registry);

// Every area above, in this order.
void registerAreas(ApiRegistry& registry);

} // namespace storeserver
