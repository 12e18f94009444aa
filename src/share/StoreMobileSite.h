#pragma once
// Addresses of the store's mobile web site that shares link to: its home page, a store
// e-book's page and a paper product's page. The hosts are settings (user defaults
// "MobileSiteHome", "MobileSiteEbookHost", "MobileSiteProductHost"); unset, each is the
// server root followed by "/m". The page paths are fixed.

#include <QtCore/QString>

class StoreMobileSite {
public:
    static constexpr char kHomeKey[] = "MobileSiteHome";
    static constexpr char kEbookHostKey[] = "MobileSiteEbookHost";
    static constexpr char kProductHostKey[] = "MobileSiteProductHost";
    static constexpr char kEbookPathFormat[] = "/ebook/%1.html";
    static constexpr char kProductPathFormat[] = "/product/%1.html";
    // The desktop web store's hosts of a book's page, for hand-off to another device.
    static constexpr char kWebEbookHostKey[] = "WebStoreEbookHost";
    static constexpr char kWebProductHostKey[] = "WebMallProductHost";
    static constexpr char kWebPathFormat[] = "/%1.html";

    static QString home();
    static QString ebookPage(qint64 bookID);
    static QString productPage(qint64 bookID);
    // The web store's page of an e-book, else the mall's product page: "/<id>.html" on the
    // configured host, by default the server root's "/ebook" or "/product".
    static QString handOffPage(qint64 bookID, bool isEBook);

    // The page of a shared reading note on the mobile site's home host, by its server id.
    static constexpr char kNotePathFormat[] = "/ebook_ebookNoteDetail.action?noteId=%1";
    static QString notePage(qint64 noteServerID);
};
