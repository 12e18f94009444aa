// The enterprise service: the organisations and their members (EnterpriseOrgs), the caller's
// enterprise information ("tobTeamInfo"), the organisations' logos (drawn at the first start,
// served under a random name that only members learn), the page about the team edition, and
// the test hooks of membership and end dates.

#include "tools/store-server/AccountClock.h"
#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/EnterpriseOrgs.h"
#include "tools/store-server/HtmlPage.h"
#include "tools/store-server/ServerContext.h"
#include "tools/store-server/Store.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace storeserver {

namespace {

constexpr char kEnterpriseService[] = "enterprise";
constexpr char kLogoFolder[] = "/enterprise-logos";
// Serves both as the route and as the start of the addresses "tobTeamInfo" hands out; logo() cuts
// exactly its length off the path, so the closing slash has to stay.
constexpr char kLogoPrefix[] = "/enterprise/logo/";
constexpr char kAboutPath[] = "/enterprise/about";
constexpr char kEndDateFormat[] = "yyyy-MM-dd";
constexpr int kMaxName = 64;
// Upper bound for the company and department ids that the two test hooks accept.
constexpr qint64 kMaxId = 999999999;
constexpr qint64 kMaxDays = 3650;
// Must stay a multiple of four, since randomToken() fills whole 32-bit words. Sixteen bytes become
// 32 hex digits, the length that the pattern in logo() demands.
constexpr int kTokenBytes = 16;

// The name ends up in the file name and the address, and logo() lists the same names in its
// pattern, so a new shape has to be added there too.
struct LogoShape {
    const char* name;
    int width; // pixels
    int height;
};

constexpr LogoShape kSquareLogo{"square", 140, 140};
constexpr LogoShape kRectLogo{"rect", 240, 64};

QString latin(const char* text) {
    return QString::fromLatin1(text);
}

QString logoFolder(const ServerContext& context) {
    return context.folders.data + latin(kLogoFolder);
}

// Used both when the seed writes the files and when "tobTeamInfo" builds addresses, so the two
// agree.
QString logoFileName(const QString& token, const LogoShape& shape) {
    return token + u'-' + latin(shape.name) + QStringLiteral(".png");
}

// Paints in memory and returns the PNG bytes. The hue is in degrees from 0 to 359 and colours both
// the background and the disc.
QByteArray drawLogo(const QString& shortName, const LogoShape& shape, int hue) {
    QImage image(shape.width, shape.height, QImage::Format_ARGB32);
    // A new QImage starts with undefined pixels, so the background has to be filled before
    // anything is painted on it.
    image.fill(QColor::fromHsv(hue, 160, 210));
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is saved below.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The disc's hue is 30 degrees further on and wraps round: 340 gives 10.
        painter.setBrush(QColor::fromHsv((hue + 30) % 360, 180, 160));
        // For the 140 x 140 square the centre is (112, 35) and the radius 63, so the disc is cut
        // off at the top and right edges.
        painter.drawEllipse(QPointF(shape.width * 0.8, shape.height * 0.25), shape.height * 0.45,
                            shape.height * 0.45);
        // The disc was drawn without a pen; text needs one, or nothing would show.
        painter.setPen(QColor(Qt::white));
        QFont font;
        font.setBold(true);
        // The square logo shows the first two characters large; the wide one the whole name.
        const bool square = shape.width == shape.height;
        // Integer division: 140 / 3 gives 46 pixels for the square logo, 64 / 2 gives 32 for the
        // wide one.
        font.setPixelSize(square ? shape.height / 3 : shape.height / 2);
        painter.setFont(font);
        painter.drawText(QRectF(0, 0, shape.width, shape.height), Qt::AlignCenter,
                         square ? shortName.left(2) : shortName);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    // Written aside and renamed, so a stopped server never leaves half a picture.
    QFile file(path + QStringLiteral(".part"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        return false;
    }
    // Closing flushes the data and releases the file before it is renamed.
    file.close();
    // QFile::rename does not overwrite, so a picture already at this path has to go first.
    QFile::remove(path);
    return QFile::rename(file.fileName(), path);
}

QString randomToken() {
    QByteArray bytes(kTokenBytes, Qt::Uninitialized);
    // Takes four 32-bit words from the operating system's generator, which overwrite all 16
    // uninitialised bytes.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                          kTokenBytes / int(sizeof(quint32)));
    return QString::fromLatin1(bytes.toHex());
}

// Draws every organisation's two logos and keeps the random name they are served under.
bool seedLogos(ServerContext& context) {
    const auto rows = context.store.query(
        QStringLiteral("SELECT id, short_name FROM enterprise_orgs ORDER BY id"));
    if (!rows || !QDir().mkpath(logoFolder(context))) {
        return false;
    }
    // Each organisation gets its own colour by stepping 110 degrees in id order: 200, 310, then
    // 420 % 360 = 60, then 170.
    int hue = 200;
    for (const QVariantMap& row : *rows) {
        const QString token = randomToken();
        const QString shortName = row.value(QStringLiteral("short_name")).toString();
        for (const LogoShape& shape : {kSquareLogo, kRectLogo}) {
            const QString path = QDir(logoFolder(context)).filePath(logoFileName(token, shape));
            // Both pictures are written before the row is inserted, so a stored token has its two
            // files behind it.
            if (!writeFile(path, drawLogo(shortName, shape, hue))) {
                return false;
            }
        }
        if (!context.store.run(QStringLiteral("INSERT INTO enterprise_logos (company_id, token)"
                                              " VALUES (?, ?)"),
                               {row.value(QStringLiteral("id")), token})) {
            return false;
        }
        hue = (hue + 110) % 360;
    }
    return true;
}

// "tobTeamInfo" (enterprise service): the signed-in caller's enterprise information as
// "data". Only the session decides the organisation; a user of none, or of an organisation
// whose team edition has ended, gets "data" with "isCompanyVersion" false alone.
ApiReply tobTeamInfo(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    const auto membership = EnterpriseOrgs::organisationOf(context.store, *request.user);
    const QString isCompanyVersion = QStringLiteral("isCompanyVersion");
    // Belonging to no organisation and belonging to one whose edition has ended give the same
    // answer, so the client cannot tell them apart.
    if (!membership || !membership->editionActive) {
        return ApiReply::ok({{QStringLiteral("data"), QVariantMap{{isCompanyVersion, false}}}});
    }
    // The LEFT JOIN keeps an organisation that has no logo row; its token then reads as an empty
    // string.
    const auto rows = context.store.query(
        QStringLiteral("SELECT o.name, o.short_name, o.title, l.token FROM enterprise_orgs o"
                       " LEFT JOIN enterprise_logos l ON l.company_id = o.id WHERE o.id = ?"),
        {membership->companyId});
    if (!rows || rows->empty()) {
        return ApiReply::failure(latin(replycode::kServerError));
    }
    const QVariantMap& row = rows->front();
    const QString token = row.value(QStringLiteral("token")).toString();
    // Only the token is stored; the full address is put together per request from the origin of
    // that request.
    const QString logoBase = QString(request.origin() + latin(kLogoPrefix));
    // Without a token the address is empty rather than a link to a file that does not exist. The
    // QString casts give both branches of the conditional one type.
    const auto logoAddress = [&](const LogoShape& shape) {
        return token.isEmpty() ? QString() : QString(logoBase + logoFileName(token, shape));
    };
    QVariantMap data;
    data.insert(QStringLiteral("companyId"), QVariant(membership->companyId));
    data.insert(QStringLiteral("deptId"), QVariant(membership->deptId));
    data.insert(isCompanyVersion, QVariant(true));
    data.insert(QStringLiteral("endTime"), membership->endDate.toString(latin(kEndDateFormat)));
    data.insert(QStringLiteral("logoRect"), logoAddress(kRectLogo));
    data.insert(QStringLiteral("logoSquare"), logoAddress(kSquareLogo));
    data.insert(QStringLiteral("title"), row.value(QStringLiteral("title")));
    data.insert(QStringLiteral("detailUrl"), QString(request.origin() + latin(kAboutPath)));
    data.insert(QStringLiteral("companyName"), row.value(QStringLiteral("name")));
    data.insert(QStringLiteral("companyShort"), row.value(QStringLiteral("short_name")));
    return ApiReply::ok({{QStringLiteral("data"), data}});
}

// GET /enterprise/logo/<token>-square.png or -rect.png (a page): the drawn logo.
ApiReply logo(const ApiRequest& request, ServerContext& context) {
    static const QRegularExpression name(QStringLiteral("^[0-9a-f]{32}-(square|rect)\\.png$"));
    // The prefix has 17 characters; what follows should be a name such as 32 hex digits and
    // "-rect.png".
    const QString segment = request.path.mid(qsizetype(qstrlen(kLogoPrefix)));
    QFile file(QDir(logoFolder(context)).filePath(segment));
    // The pattern is tested before the file is opened, so a name that does not fit, for instance
    // one with a slash, never reaches the disk. Both failures answer the same 404.
    if (!name.match(segment).hasMatch() || !file.open(QIODevice::ReadOnly)) {
        return ApiReply::raw("not found", "text/plain; charset=utf-8", 404);
    }
    return ApiReply::raw(file.readAll(), "image/png");
}

// GET /enterprise/about (a page): what the team edition is.
ApiReply about(const ApiRequest&, ServerContext&) {
    return HtmlPage::page(QStringLiteral("团队版"),
                          QStringLiteral("<h1>团队版</h1><p>团队版是机构为成员开设的阅览室："
                                         "机构推荐的好书、团队的阅读统计和热门书单。</p>"));
}

// POST /__test/enterprise/member with "user_name", "company_id" (0: a member of none) and
// "dept_id" (default the organisation's first department).
ApiReply setMember(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto userName = fields.text(QStringLiteral("user_name"), kMaxName);
    const auto companyId = fields.integer(QStringLiteral("company_id"), 0, kMaxId);
    // The last argument makes the field optional: leaving it out is no error, and the value is
    // then filled in below.
    auto deptId = fields.integer(QStringLiteral("dept_id"), 1, kMaxId, false);
    // The values may be dereferenced only after this check, because a missing or out-of-range
    // required field leaves them empty.
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    if (!deptId) {
        deptId = context.store.integer(
            QStringLiteral("SELECT MIN(id) FROM enterprise_depts WHERE company_id = ?"),
            {*companyId});
    }
    // A change that EnterpriseOrgs refuses is answered like a malformed field.
    return EnterpriseOrgs::setMembership(context.store, *userName, *companyId, *deptId)
               ? ApiReply::ok()
               : ApiReply::parameterError();
}

// POST /__test/enterprise/end-date with "company_id" and "days": the team edition's last day
// is that many days from today (negative: it has ended).
ApiReply setEndDate(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto companyId = fields.integer(QStringLiteral("company_id"), 1, kMaxId);
    const auto days = fields.integer(QStringLiteral("days"), -kMaxDays, kMaxDays);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    // Counts from the day AccountClock gives for this store: 0 makes today the last day, -1
    // yesterday.
    const QDate end = AccountClock::today(context.store).addDays(*days);
    return EnterpriseOrgs::setEndDate(context.store, *companyId, end) ? ApiReply::ok()
                                                                      : ApiReply::parameterError();
}

} // namespace

void registerEnterpriseApi(ApiRegistry& registry) {
    // Registered first because the logo table refers to enterprise_orgs and seedLogos reads its
    // rows.
    EnterpriseOrgs::registerTables(registry);
    registry.addTable(
        QStringLiteral("CREATE TABLE IF NOT EXISTS enterprise_logos ("
                       " company_id INTEGER PRIMARY KEY REFERENCES enterprise_orgs(id),"
                       " token TEXT NOT NULL)"));
    // A seed, not a start task: with company_id as the primary key, a second run would fail at its
    // first insert.
    registry.addSeed(seedLogos);
    registry.addFunction(latin(kEnterpriseService), QStringLiteral("tobTeamInfo"), tobTeamInfo);
    registry.addPageBelow(latin(kLogoPrefix), logo);
    registry.addPage(QStringLiteral("GET"), latin(kAboutPath), about);
    // The path is given without "/__test", under which the hook is reached.
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/enterprise/member"), setMember);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/enterprise/end-date"),
                         setEndDate);
}

} // namespace storeserver
