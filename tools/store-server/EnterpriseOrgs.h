#pragma once
// The organisations that have the team edition and their members. A request belongs to an
// organisation only through its signed-in session: team ids or flags a client sends never
// choose one. Every area that serves team content asks `teamOf` first.
//
// A fresh server seeds three organisations and an account for each, plus one of none
// (README.md lists them):
//
//   name          password      organisation (id)              team edition
//   starmember    star-1234     星河科技有限公司 (1001)          runs a year from the start
//   pinemember    pine-1234     青松出版集团 (1002)              runs two years from the start
//   harbormember  harbor-1234   旧港物流有限公司 (1003)          ended thirty days before the start
//   soloreader    solo-1234     none

#include "tools/store-server/ApiReply.h"
#include "tools/store-server/ApiRequest.h"

#include <QtCore/QDate>
#include <QtCore/QString>

#include <optional>

namespace storeserver {

class ApiRegistry;
class Store;
struct ServerContext;

// The organisation and department of one user.
struct TeamMembership {
    qint64 companyId = 0;
    qint64 deptId = 0;
    QDate endDate;              // the last day of the organisation's team edition
    bool editionActive = false; // today is not after `endDate`
};

// What `teamOf` finds: the membership, or the reply that refuses the request.
struct TeamLookup {
    TeamMembership membership;
    std::optional<ApiReply> refusal;
};

class EnterpriseOrgs {
public:
    static constexpr qint64 kStarCompanyId = 1001;
    static constexpr qint64 kPineCompanyId = 1002;
    static constexpr qint64 kHarborCompanyId = 1003; // its team edition has ended
    static constexpr qint64 kStarDeptId = 100101;
    static constexpr qint64 kPineDeptId = 100201;
    static constexpr qint64 kHarborDeptId = 100301;

    static constexpr char kStarMember[] = "starmember";
    static constexpr char kPineMember[] = "pinemember";
    static constexpr char kHarborMember[] = "harbormember";
    static constexpr char kSoloReader[] = "soloreader";

    // The reply code of a signed-in caller who is no member of an organisation whose team
    // edition is in force.
    static constexpr char kNotTeamMember[] = "20";

    // The organisations and members tables and their seed.
    static void registerTables(ApiRegistry& registry);

    // The organisation of the user, whether or not its team edition still runs; nothing for
    // a user of none (or when the store fails).
    static std::optional<TeamMembership> organisationOf(Store& store, const SignedInUser& user);
    // The organisation of the request's signed-in session, for team content: refused with "3"
    // for a visitor, `kNotTeamMember` for a user of none or of an ended team edition, "-1"
    // when the store fails.
    static TeamLookup teamOf(const ApiRequest& request, ServerContext& context);

    // Makes the user (by account name) a member of `companyId` in `deptId`; `companyId` 0
    // ends the membership. False for an unknown organisation or when the store fails.
    static bool setMembership(Store& store, const QString& userName, qint64 companyId,
                              qint64 deptId);
    // Sets the organisation's last day of the team edition.
    static bool setEndDate(Store& store, qint64 companyId, const QDate& endDate);
};

} // namespace storeserver
