/*
 * Keeps organisations, departments and members in three tables and decides from them whether a
 * signed-in user may have team content. A request goes to teamOf, which turns a visitor away, then
 * lets organisationOf join the member row to its organisation and compare the stored end date with
 * today. The end date is kept as text, and both the seed and the check take today from
 * AccountClock. The seed stores an organisation, then its departments, then its member, because
 * setMembership accepts only a department already stored under that organisation.
 */
#include "tools/store-server/EnterpriseOrgs.h"

#include "tools/store-server/AccountClock.h"
#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/LoginAccounts.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"

namespace storeserver {

namespace {

// Shared by the seed, setEndDate and organisationOf. A date stored in another format would not
// parse back, and the edition would then count as ended.
constexpr char kOrgDateFormat[] = "yyyy-MM-dd";

struct SeedOrganisation {
    qint64 id;
    const char* name;
    const char* shortName;
    const char* title;
    int endDays; // the team edition's last day, counted from the first start
    qint64 deptId;
    const char* deptName;
    qint64 otherDeptId;
    const char* otherDeptName;
    const char* member;
    const char* password;
};

constexpr SeedOrganisation kOrganisations[] = {
    {EnterpriseOrgs::kStarCompanyId, "星河科技有限公司", "星河科技", "欢迎来到星河科技阅览室", 365,
     EnterpriseOrgs::kStarDeptId, "研发部", 100102, "市场部", EnterpriseOrgs::kStarMember,
     "star-1234"},
    {EnterpriseOrgs::kPineCompanyId, "青松出版集团", "青松出版", "青松出版团队书房", 730,
     EnterpriseOrgs::kPineDeptId, "编辑部", 100202, "发行部", EnterpriseOrgs::kPineMember,
     "pine-1234"},
    {EnterpriseOrgs::kHarborCompanyId, "旧港物流有限公司", "旧港物流", "旧港物流读书会", -30,
     EnterpriseOrgs::kHarborDeptId, "运营部", 100302, "仓储部", EnterpriseOrgs::kHarborMember,
     "harbor-1234"},
};

constexpr char kSoloPassword[] = "solo-1234";

bool seedOrganisation(ServerContext& context, const SeedOrganisation& seed) {
    Store& store = context.store;
    // A negative endDays puts the end in the past: with -30, a first start on 31 March stores 1
    // March.
    const QDate end = AccountClock::today(store).addDays(seed.endDays);
    if (!store.run(QStringLiteral("INSERT INTO enterprise_orgs (id, name, short_name, title,"
                                  " end_date) VALUES (?, ?, ?, ?, ?)"),
                   {seed.id, QString::fromUtf8(seed.name), QString::fromUtf8(seed.shortName),
                    QString::fromUtf8(seed.title),
                    end.toString(QString::fromLatin1(kOrgDateFormat))})) {
        return false;
    }
    // Both departments must be in before the membership below. The member joins the first of the
    // two.
    for (const auto& [deptId, deptName] :
         {std::pair{seed.deptId, seed.deptName}, std::pair{seed.otherDeptId, seed.otherDeptName}}) {
        if (!store.run(QStringLiteral("INSERT INTO enterprise_depts (id, company_id, name)"
                                      " VALUES (?, ?, ?)"),
                       {deptId, seed.id, QString::fromUtf8(deptName)})) {
            return false;
        }
    }
    const QString member = QString::fromLatin1(seed.member);
    return LoginAccounts::add(store, member, QString::fromLatin1(seed.password)) &&
           EnterpriseOrgs::setMembership(store, member, seed.id, seed.deptId);
}

bool seedOrganisations(ServerContext& context) {
    for (const SeedOrganisation& seed : kOrganisations) {
        if (!seedOrganisation(context, seed)) {
            return false;
        }
    }
    const QString solo = QString::fromLatin1(EnterpriseOrgs::kSoloReader);
    // The solo reader gets a user row but no membership, so teamOf answers kNotTeamMember instead
    // of asking for a login.
    return LoginAccounts::add(context.store, solo, QString::fromLatin1(kSoloPassword)) &&
           Sessions::findOrAddUser(context.store, solo);
}

} // namespace

void EnterpriseOrgs::registerTables(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS enterprise_orgs ("
                                     " id INTEGER PRIMARY KEY,"
                                     " name TEXT NOT NULL,"
                                     " short_name TEXT NOT NULL,"
                                     " title TEXT NOT NULL,"
                                     " end_date TEXT NOT NULL)"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS enterprise_depts ("
                                     " id INTEGER PRIMARY KEY,"
                                     " company_id INTEGER NOT NULL REFERENCES enterprise_orgs(id),"
                                     " name TEXT NOT NULL)"));
    // With user_id as the primary key a user has at most one organisation, and setMembership
    // relies on that to replace the old one.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS enterprise_members ("
                                     " user_id INTEGER PRIMARY KEY REFERENCES users(id),"
                                     " company_id INTEGER NOT NULL REFERENCES enterprise_orgs(id),"
                                     " dept_id INTEGER NOT NULL REFERENCES enterprise_depts(id))"));
    // The seed uses plain INSERTs with fixed ids, so running it again over filled tables would
    // fail on the primary key.
    registry.addSeed(seedOrganisations);
}

std::optional<TeamMembership> EnterpriseOrgs::organisationOf(Store& store,
                                                             const SignedInUser& user) {
    const auto rows = store.query(QStringLiteral("SELECT m.company_id, m.dept_id, o.end_date"
                                                 " FROM enterprise_members m JOIN enterprise_orgs o"
                                                 " ON o.id = m.company_id WHERE m.user_id = ?"),
                                  {user.id});
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    const QVariantMap& row = rows->front();
    TeamMembership membership;
    membership.companyId = row.value(QStringLiteral("company_id")).toLongLong();
    membership.deptId = row.value(QStringLiteral("dept_id")).toLongLong();
    membership.endDate = QDate::fromString(row.value(QStringLiteral("end_date")).toString(),
                                           QString::fromLatin1(kOrgDateFormat));
    // The last day itself still counts: an edition ending on 31 May is active that day and not on
    // 1 June. A date that does not parse leaves the edition inactive.
    membership.editionActive =
        membership.endDate.isValid() && AccountClock::today(store) <= membership.endDate;
    return membership;
}

TeamLookup EnterpriseOrgs::teamOf(const ApiRequest& request, ServerContext& context) {
    // Callers have to look at refusal first, since a refused lookup keeps the default membership
    // with both ids 0.
    TeamLookup lookup;
    if (!request.user) {
        lookup.refusal = ApiReply::needLogin();
        return lookup;
    }
    const auto membership = organisationOf(context.store, *request.user);
    if (!membership || !membership->editionActive) {
        lookup.refusal = ApiReply::failure(QString::fromLatin1(kNotTeamMember),
                                           QStringLiteral("不是团队版成员"));
        return lookup;
    }
    lookup.membership = *membership;
    return lookup;
}

bool EnterpriseOrgs::setMembership(Store& store, const QString& userName, qint64 companyId,
                                   qint64 deptId) {
    const auto user = Sessions::findOrAddUser(store, userName);
    if (!user) {
        return false;
    }
    // Ending a membership that does not exist also succeeds, as a DELETE that matches no row is no
    // error.
    if (companyId == 0) {
        return store
            .run(QStringLiteral("DELETE FROM enterprise_members WHERE user_id = ?"), {user->id})
            .has_value();
    }
    // The pair is checked and not just the department: 100101 with company 1002 finds no row and
    // is refused, although both ids are seeded.
    if (store.integer(QStringLiteral("SELECT COUNT(*) FROM enterprise_depts"
                                     " WHERE id = ? AND company_id = ?"),
                      {deptId, companyId}) != 1) {
        return false;
    }
    // REPLACE moves a user who already belongs to another organisation or department.
    return store
        .run(QStringLiteral("INSERT OR REPLACE INTO enterprise_members (user_id, company_id,"
                            " dept_id) VALUES (?, ?, ?)"),
             {user->id, companyId, deptId})
        .has_value();
}

bool EnterpriseOrgs::setEndDate(Store& store, qint64 companyId, const QDate& endDate) {
    if (!endDate.isValid()) {
        return false;
    }
    // RETURNING yields a row only for an organisation that was updated, so an unknown id gives an
    // empty result and false, where a plain UPDATE would simply succeed.
    const auto changed =
        store.query(QStringLiteral("UPDATE enterprise_orgs SET end_date = ? WHERE id = ?"
                                   " RETURNING id"),
                    {endDate.toString(QString::fromLatin1(kOrgDateFormat)), companyId});
    return changed && !changed->empty();
}

} // namespace storeserver
