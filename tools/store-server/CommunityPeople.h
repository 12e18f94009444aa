#pragma once
// The seeded people of the community: thirty readers with fixed user ids, every role code, one
// without a nick name, bios, web sites, e-mail addresses and accounts of other networks ("qq",
// "sina", "douban"). They have no login account; tests sign in as them through
// "/__test/sign-in" with their account name. Other areas seed their follows, book marks,
// notes and reading data by these ids (README.md lists them).

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <array>
#include <optional>

namespace storeserver {

class ApiRegistry;
class Store;
struct ServerContext;

struct CommunityPerson {
    qint64 id;
    const char* pin;      // account name ("qv_user_name")
    const char* nickName; // "" for the nameless one
    int role;             // 0 none, 1 red V, 2 orange V, 3 V member, 1020 campus
    const char* roleName; // the role's description ("vname"), "" for none
    int sex;              // 0 male, 1 female, -1 not chosen
    const char* summary;
    const char* blog;  // web site, with or without a scheme
    const char* email; // public contact address
    const char* qq;    // names of the accounts on other networks, "" for none
    const char* sina;
    const char* douban;
};

class CommunityPeople {
public:
    // Ids of people the tests and the other areas name.
    static constexpr qint64 kFirstId = 2001;
    static constexpr qint64 kLinks = 2001;      // site, e-mail, qq, sina and douban, role 1
    static constexpr qint64 kOrangeV = 2002;    // role 2
    static constexpr qint64 kVMember = 2003;    // role 3
    static constexpr qint64 kCampus = 2004;     // role 1020
    static constexpr qint64 kNameless = 2005;   // empty nick name, nothing else
    static constexpr qint64 kLongBio = 2006;    // a 50-character summary and a role description
    static constexpr qint64 kSchemeBlog = 2007; // site "https://…"
    static constexpr qint64 kOddScheme = 2008;  // site "httpx:…", which passes unprefixed
    static constexpr int kCount = 30;

    static const std::array<CommunityPerson, kCount>& people();
    static const CommunityPerson* byId(qint64 id);
    // Ids of all seeded people, in order.
    static QList<qint64> ids();

    // The tables (role, links, accounts of other networks) and the seed of the people.
    static void registerArea(ApiRegistry& registry);
    static bool seed(ServerContext& context);

    // Adds `count` plain users "crowd<n>" (nick name "读者<n>") after those there are; their
    // ids, or nothing on a store failure. For tests and benches that need many people.
    static std::optional<QList<qint64>> addCrowd(Store& store, int count);

    // The community fields of one user besides the profile's: "role", "vname", "blog_address",
    // "contact_email", "public_social_accounts" [{"source", "uid", "name"}] (only those set).
    static QVariantMap communityFields(Store& store, qint64 userId);
};

} // namespace storeserver
