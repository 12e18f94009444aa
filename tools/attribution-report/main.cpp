// attribution-report [--send]: builds the install report as the app would on this machine and
// prints it: the device information and the head as JSON before encipherment, then for the
// ticket call and the report call the signed text, the signature fields and the form in wire
// order, and the address. With --send both calls go to the attribution service of the server
// the app uses (ZOZURU_SERVER or the "ServerRoot" setting) and the replies are printed; the
// report then carries the ticket the service gave.

#include "src/stats/attribution/ClientCpaHead.h"
#include "src/stats/attribution/ClientCpaInfo.h"
#include "src/stats/attribution/ClientRequestModel.h"
#include "src/stats/attribution/QVCPACryptManager.h"
#include "src/stats/attribution/QVCPAInfoKeys.h"
#include "src/stats/attribution/QVCPANetworkUtil.h"
#include "src/stats/attribution/QVCPAScheme.h"
#include "src/stats/attribution/QVCPAUtil.h"
#include "src/stats/attribution/QVCPAUtilManager.h"
#include "src/stats/attribution/QVSignService.h"

#include "platform/core/Json.h"

#include <QtCore/QRandomGenerator>
#include <QtWidgets/QApplication>

#include <cstdio>

namespace {

constexpr char kPlaceholderTicket[] = "(the ticket of the ticket call)";

void print(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

// The device information with its keys in their order (the JSON the app sends has them in
// the writer's order; the content is the same).
QString orderedJson(const QVariantMap& body) {
    QStringList lines;
    for (const QString& key : QVCPAInfoKeys::keys()) {
        const QVariant value = body.value(key);
        const QString written = QString::fromUtf8(platform::Json::serialize(value).value);
        lines.append(QStringLiteral("  \"%1\": %2").arg(key, written));
    }
    return QStringLiteral("{\n") + lines.join(QStringLiteral(",\n")) + QStringLiteral("\n}");
}

// Prints one call's envelope; answers its form, or nothing when it cannot be signed.
std::optional<QVariantMap> printEnvelope(const char* function, const QString& body) {
    ClientRequestModel envelope =
        ClientRequestModel::formB(QString::fromLatin1(function), QStringLiteral("apple"), body,
                                  QStringLiteral("DEVICE"), QString());
    const auto form = envelope.toDictionary();
    print(QStringLiteral("== %1 ==").arg(QString::fromLatin1(function)));
    print(QStringLiteral("address: ") +
          QVCPANetworkUtil::urlStringWithDevelopType(0, QString::fromLatin1(function)));
    if (!form) {
        print(QStringLiteral("the envelope cannot be signed"));
        return std::nullopt;
    }
    const QVariantMap signedValues{{QStringLiteral("functionId"), envelope.functionId},
                                   {QStringLiteral("body"), envelope.body},
                                   {QStringLiteral("openudid"), envelope.openudid},
                                   {QStringLiteral("client"), envelope.client},
                                   {QStringLiteral("clientVersion"), envelope.clientVersion}};
    print(QStringLiteral("signed text: ") +
          QVSignService::signedText(signedValues,
                                    {QStringLiteral("functionId"), QStringLiteral("body"),
                                     QStringLiteral("openudid"), QStringLiteral("client"),
                                     QStringLiteral("clientVersion")},
                                    envelope.st));
    print(QStringLiteral("st=%1 sv=%2 sign=%3").arg(envelope.st, envelope.sv, envelope.sign));
    print(QStringLiteral("form in wire order:"));
    for (const QByteArray& field : QVCPANetworkUtil::formBody(*form).split('&')) {
        print(QStringLiteral("  ") + QString::fromUtf8(field));
    }
    return form;
}

std::optional<QVariantMap> send(const char* function, const QVariantMap& form) {
    const auto [reply, error] = QVCPANetworkUtil::postAndWait(
        QVCPANetworkUtil::urlStringWithDevelopType(0, QString::fromLatin1(function)), form);
    if (error) {
        print(QStringLiteral("reply: error %1: %2").arg(error->code).arg(error->description));
        return std::nullopt;
    }
    print(QStringLiteral("reply: ") + QString::fromUtf8(platform::Json::serialize(*reply).value));
    return reply;
}

} // namespace

int main(int argc, char** argv) {
    // A console tool: no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const bool sending = app.arguments().contains(QStringLiteral("--send"));
    if (!QVCPAScheme::shared().isValid()) {
        std::fprintf(stderr, "attribution-report: the package's QVCPAScheme.json is missing\n");
        return 1;
    }
    QVCPAUtilManager::sharedManager().takeSnapshot();

    const auto ticketForm = printEnvelope(QVCPANetworkUtil::kTicketFunction, QStringLiteral("{}"));
    QString ticket = QString::fromLatin1(kPlaceholderTicket);
    if (sending && ticketForm) {
        const auto reply = send(QVCPANetworkUtil::kTicketFunction, *ticketForm);
        if (!reply) {
            return 1;
        }
        ticket = reply->value(QStringLiteral("ticket")).toString();
    }

    const qint64 partion = QRandomGenerator::system()->generate() % 10U;
    const qint64 cryptId = QRandomGenerator::system()->generate() % 5U;
    const ClientCpaInfo info(QVCPAScheme::shared().affiliateId(), QStringLiteral("iPhone"),
                             QStringLiteral("apple"), ticket, QStringLiteral("DEVICE"), QString());
    const QString json = info.toJSON().value_or(QString());
    const QString headJson =
        ClientCpaHead(partion, cryptId, json.toUtf8().size()).toJSON().value_or(QString());
    print(QStringLiteral("== device information (before encipherment) =="));
    print(orderedJson(info.dictionary()));
    print(QStringLiteral("== head (before encipherment, partition 0 and cipher id 0) =="));
    print(headJson);
    const auto body = QVCPAUtil::jsonFromDictionary(QVariantMap{
        {QStringLiteral("head"), QVCPACryptManager::cryptWithPartion(0, 0, headJson, true)},
        {QStringLiteral("info"),
         QVCPACryptManager::cryptWithPartion(partion, cryptId, json, true)}});
    const auto reportForm =
        printEnvelope(QVCPANetworkUtil::kReportFunction, body.value_or(QString()));
    if (sending && reportForm && !send(QVCPANetworkUtil::kReportFunction, *reportForm)) {
        return 1;
    }
    return 0;
}
