#pragma once
// The base addresses of the servers the app talks to, all derived from one root: the
// environment's ZOZURU_SERVER, else the user default "ServerRoot". Each base can be set on
// its own with a user default of its name ("ServerGateway", "ServerCommunity", ...). Without
// a root the bases are empty, so requests fail in transport.

#include <QtCore/QString>

class ServerAddresses {
public:
    static constexpr char kRootVariable[] = "ZOZURU_SERVER";
    static constexpr char kRootDefaultsKey[] = "ServerRoot";

    // The root without a trailing "/"; "" when none is set.
    static QString root();

    // Gateway bases, each ending in "client.action?functionId=".
    static QString gateway();
    static QString orderService();
    static QString notesService();
    static QString rightsService();
    static QString cardService();
    static QString enterpriseService();

    // The community server's base, to which resource paths are appended.
    static QString community();
    // The login service, its reports, the development host and the web domain.
    static QString login();
    static QString reports();
    static QString developmentHost();
    static QString webDomain();
    // The page a QR-code login shows, up to the key: the QR-login host followed by "/p?k=".
    static QString qrCodeLoginPrefix();
    // The font storage host: the reader's recommended fonts and the PDF reader's font
    // packages ("/font/<name>.jps") are fetched from it.
    static QString fontStorage();
    // The address that lucky-draw activity pages begin with (a store banner whose link starts
    // with it opens the lucky-draw page): the user default "ServerLuckyDraw", else the web
    // domain followed by "/activity/luckyDraw"; "" without either.
    static QString luckyDrawPrefix();

    // The web hosts of the microblog and the book community whose profile pages a user's
    // accounts there link to ("/u/<uid>", "/people/<uid>/"): the user defaults
    // "ServerMicroblogProfiles" and "ServerBookCommunityProfiles", else the public hosts. No
    // trailing "/".
    static QString microblogProfiles();
    static QString bookCommunityProfiles();

    // The in-app purchase store's provider: "/storekit" on the root (HTTPS where the root is).
    static QString storeProvider();

    // An address set on its own under the user default `key`, else the root followed by
    // `path`; "" without either.
    static QString base(const char* key, const QString& path);
};
