/*
 * Runs an install report from registration to outcome. Both public overloads fill a Registration
 * and hand it to run, which validates it, takes the device snapshot and queues one worker task.
 * That task obtains a ticket, builds and enciphers the device information around it, and posts the
 * report; each failure check ends the task through deliveryError. The stored finished flag ties
 * the parts together: sharedService and run consult it, and it is set only after the report call
 * returned without an error and the delegate was still there.
 */
#include "src/stats/attribution/QVCPAClientService.h"

#include "src/stats/attribution/ClientCpaHead.h"
#include "src/stats/attribution/ClientCpaInfo.h"
#include "src/stats/attribution/ClientRequestModel.h"
#include "src/stats/attribution/QVCPACryptManager.h"
#include "src/stats/attribution/QVCPANetworkUtil.h"
#include "src/stats/attribution/QVCPAUtil.h"
#include "src/stats/attribution/QVCPAUtilManager.h"

#include "src/app/QVCpaDelegate.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/UserDefaults.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRandomGenerator>
#include <QtCore/QThread>

#include <mutex>

namespace {

// The first three texts contain Chinese characters and are decoded with fromUtf8; fromLatin1 would
// turn each three-byte character into three wrong ones.
constexpr char kSignatureError[] = "RSA签名出错";
constexpr char kJsonError[] = "CPA信息JSON序列化失败";
constexpr char kEmptyTicket[] = "Ticket为空";
constexpr char kEmptyBody[] = "{}";

// Read from the defaults on each call, so a report accepted since the last check is noticed.
bool finished() {
    return platform::UserDefaults::standard().boolForKey(
        QString::fromLatin1(QVCPAClientService::kFinishedKey));
}

void onMainThread(std::function<void()> fn) {
    platform::DispatchQueue::main()->async(std::move(fn));
}

// Without an application object the main thread is unknown and the answer is false, which makes
// run skip the snapshot.
bool onTheMainThread() {
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

// What one registration carries from the main thread to the worker.
struct QVCPAClientService::Registration {
    // Selects the form in both envelope and information, so one registration cannot mix the two.
    // Form A leaves deviceId and activeCity empty; form B leaves uuid, openudid, macid and adinfo
    // empty.
    bool formA = false;
    QString unionId;
    QString subunionId;
    QString partner;
    QString deviceId;
    QString activeCity;
    QString uuid;
    QString openudid;
    QString macid;
    QString adinfo;
    DelegateRef delegate;
    qint64 developType = 0;

    ClientRequestModel envelope(const char* functionId, const QString& body) const {
        const QString function = QString::fromLatin1(functionId);
        return formA ? ClientRequestModel::formA(function, partner, body, uuid, openudid)
                     : ClientRequestModel::formB(function, partner, body, deviceId, activeCity);
    }
    ClientCpaInfo information(const QString& ticket) const {
        return formA ? ClientCpaInfo(unionId, subunionId, partner, ticket, macid, openudid, uuid,
                                     adinfo)
                     : ClientCpaInfo(unionId, subunionId, partner, ticket, deviceId, activeCity);
    }
};

// The cast finds out at run time whether the delegate is also a QObject. If so, the QPointer goes
// null when that object is destroyed. A null delegate fails the cast, stays unguarded and comes
// back from get as null.
QVCPAClientService::DelegateRef QVCPAClientService::DelegateRef::of(QVCpaDelegate* delegate) {
    DelegateRef ref;
    ref.delegate = delegate;
    if (auto* object = dynamic_cast<QObject*>(delegate)) {
        ref.guard = object;
        ref.guarded = true;
    }
    return ref;
}

// The flag is needed because a null guard has two meanings: the QObject is gone, or there never
// was one. In the second case the raw pointer is returned as it is, so such a delegate must
// outlive the registration.
QVCpaDelegate* QVCPAClientService::DelegateRef::get() const {
    return guarded && guard.isNull() ? nullptr : delegate;
}

QVCPAClientService* QVCPAClientService::sharedService() {
    if (finished()) {
        return nullptr;
    }
    static QVCPAClientService service; // lives with the process
    return &service;
}

QString QVCPAClientService::QVUID() const {
    return QVCPAUtilManager::sharedManager().openUDID();
}

QVCPAError QVCPAClientService::errorWithErroType(qint64 type) {
    QVCPAError error;
    switch (type) {
    case 1:
        error.code = QVCPAError::kInformationJson;
        error.description = QVCPAError::localized(QString::fromUtf8(kJsonError));
        break;
    case 2:
        error.code = QVCPAError::kNoTicket;
        error.description = QVCPAError::localized(QString::fromUtf8(kEmptyTicket));
        break;
    // Type 0 lands here, and so does any number other than 1 and 2.
    default:
        error.code = QVCPAError::kSignature;
        error.description = QVCPAError::localized(QString::fromUtf8(kSignatureError));
        break;
    }
    return error;
}

void QVCPAClientService::deliveryError(const QVCPAError& error, qint64 step,
                                       const DelegateRef& delegate) {
    // The task owns copies of the error and the delegate reference, so the worker can return at
    // once. The delegate is looked up inside the task, not before it, because it may be destroyed
    // while the task waits in the queue.
    onMainThread([error, step, delegate] {
        if (QVCpaDelegate* target = delegate.get()) {
            target->cpaDidError(error.description, step);
        }
    });
}

void QVCPAClientService::registerCpaWithUnionId(const QString& unionId, const QString& subunionId,
                                                const QString& partner, const QString& deviceId,
                                                const QString& activeCity,
                                                QVCpaDelegate* delegate) {
    Registration registration;
    registration.unionId = unionId;
    registration.subunionId = subunionId;
    registration.partner = partner;
    registration.deviceId = deviceId;
    registration.activeCity = activeCity;
    registration.delegate = DelegateRef::of(delegate);
    run(registration);
}

void QVCPAClientService::registerCpaWithUnionId(const QString& unionId, const QString& subunionId,
                                                const QString& partner, const QString& uuid,
                                                const QString& openudid, const QString& macid,
                                                const QString& adinfo, QVCpaDelegate* delegate) {
    Registration registration;
    registration.formA = true;
    registration.unionId = unionId;
    registration.subunionId = subunionId;
    registration.partner = partner;
    registration.uuid = uuid;
    registration.openudid = openudid;
    registration.macid = macid;
    registration.adinfo = adinfo;
    registration.delegate = DelegateRef::of(delegate);
    run(registration);
}

void QVCPAClientService::run(const Registration& given) {
    // A registration lacking one of these three ends here without a word to the delegate.
    if (!QVCPAUtil::validateString(given.unionId) || !QVCPAUtil::validateString(given.subunionId) ||
        !QVCPAUtil::validateString(given.partner)) {
        return;
    }
    // Checked again although sharedService did so, since a caller may still hold a service pointer
    // obtained before the report was accepted.
    if (finished()) {
        return;
    }
    // The screen, profile and media devices are read here, on the main thread; the worker
    // reads the copy.
    if (onTheMainThread()) {
        QVCPAUtilManager::sharedManager().takeSnapshot();
    }
    // The worker gets its own copy, with the service type fixed now: a setDevelopType during the
    // run cannot send the ticket call and the report call to different services.
    Registration registration = given;
    registration.developType = developType();

    platform::DispatchQueue::global()->async([registration] {
        const DelegateRef& delegate = registration.delegate;
        // Both forms refuse to send an envelope that cannot be signed.
        ClientRequestModel ticketEnvelope = registration.envelope(QVCPANetworkUtil::kTicketFunction,
                                                                  QString::fromLatin1(kEmptyBody));
        const auto ticketForm = ticketEnvelope.toDictionary();
        if (!ticketForm) {
            deliveryError(errorWithErroType(0), kTicketStep, delegate);
            return;
        }
        const auto [ticketReply, ticketError] = QVCPANetworkUtil::postAndWait(
            QVCPANetworkUtil::urlStringWithDevelopType(
                registration.developType, QString::fromLatin1(QVCPANetworkUtil::kTicketFunction)),
            *ticketForm);
        // The error is ruled out first; only then is the reply dereferenced.
        if (ticketError) {
            deliveryError(*ticketError, kTicketStep, delegate);
            return;
        }
        const QVariant ticket = ticketReply->value(QStringLiteral("ticket"));
        if (!QVCPAUtil::validateString(ticket)) {
            deliveryError(errorWithErroType(2), kTicketStep, delegate);
            return;
        }

        // The remainders give a partition from 0 to 9 and a cipher id from 0 to 4; a draw of 27
        // would give 7 and 2 respectively. Both are drawn anew for each report and passed on in
        // the head.
        const qint64 partion = QRandomGenerator::system()->generate() % 10U;
        const qint64 cryptId = QRandomGenerator::system()->generate() % 5U;
        const auto informationJson = registration.information(ticket.toString()).toJSON();
        if (!informationJson) {
            deliveryError(errorWithErroType(1), kReportStep, delegate);
            return;
        }
        const QString information =
            QVCPACryptManager::cryptWithPartion(partion, cryptId, *informationJson, true);
        // The length counts UTF-8 bytes of the plain JSON, not QString characters: "é" is one
        // character but adds 2.
        const auto headJson =
            ClientCpaHead(partion, cryptId, informationJson->toUtf8().size()).toJSON();
        if (!headJson) {
            deliveryError(errorWithErroType(1), kReportStep, delegate);
            return;
        }
        // The head uses the constant pair 0, 0 because the drawn pair is inside it and could not
        // be known before the head is read.
        const QString head = QVCPACryptManager::cryptWithPartion(0, 0, *headJson, true);
        const auto body = QVCPAUtil::jsonFromDictionary(
            QVariantMap{{QStringLiteral("head"), head}, {QStringLiteral("info"), information}});

        // A second envelope is needed because the signature covers the function id and the body,
        // and both differ from those of the ticket call.
        ClientRequestModel reportEnvelope =
            registration.envelope(QVCPANetworkUtil::kReportFunction, body.value_or(QString()));
        const auto reportForm = reportEnvelope.toDictionary();
        if (!reportForm) {
            deliveryError(errorWithErroType(0), kReportStep, delegate);
            return;
        }
        const auto [reportReply, reportError] = QVCPANetworkUtil::postAndWait(
            QVCPANetworkUtil::urlStringWithDevelopType(
                registration.developType, QString::fromLatin1(QVCPANetworkUtil::kReportFunction)),
            *reportForm);
        if (reportError) {
            deliveryError(*reportError, kReportStep, delegate);
            return;
        }
        onMainThread([delegate] {
            QVCpaDelegate* target = delegate.get();
            if (!target) {
                return; // nobody to hear it: the install is reported again next time
            }
            // The flag is set before the callback, so a delegate that calls sharedService from
            // cpaDidSuccess already gets null.
            platform::UserDefaults::standard().setBool(true, QString::fromLatin1(kFinishedKey));
            target->cpaDidSuccess();
        });
    });
}
