#pragma once
// The install-attribution client: reports the install once per installation, in two calls
// (a ticket, then the enciphered device information), at each launch until one report has
// been accepted. Registrations start on the main thread; the calls and the building of the
// report run on a worker; the delegate hears the outcome on the main thread.

#include "src/stats/attribution/QVCPAError.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <atomic>

class QVCpaDelegate;

class QVCPAClientService {
public:
    // True once a report was accepted.
    static constexpr char kFinishedKey[] = "qvcpa_finishCPA";
    static constexpr qint64 kTicketStep = 0;
    static constexpr qint64 kReportStep = 1;

    // The one service, or null once the install has been reported.
    static QVCPAClientService* sharedService();

    // Form B: the report of this app (fixed client token, the kit's own client fields).
    void registerCpaWithUnionId(const QString& unionId, const QString& subunionId,
                                const QString& partner, const QString& deviceId,
                                const QString& activeCity, QVCpaDelegate* delegate);
    // Form A: the caller's uuid, open device id, MAC id and advertising information.
    void registerCpaWithUnionId(const QString& unionId, const QString& subunionId,
                                const QString& partner, const QString& uuid,
                                const QString& openudid, const QString& macid,
                                const QString& adinfo, QVCpaDelegate* delegate);

    // The service's own errors: type 0 signature (-102), 1 JSON (-103), 2 no ticket (-104).
    static QVCPAError errorWithErroType(qint64 type);

    // Which service receives the calls: 0 the production gateway, 1 the test gateway, 2 the
    // beta service.
    qint64 developType() const { return developType_.load(); }
    void setDevelopType(qint64 type) { developType_.store(type); }
    // The kit's own device id.
    QString QVUID() const;

    // The delegate of one registration: a delegate that is a QObject is not called after it
    // has gone.
    struct DelegateRef {
        QVCpaDelegate* delegate = nullptr;
        QPointer<QObject> guard;
        bool guarded = false;
        static DelegateRef of(QVCpaDelegate* delegate);
        QVCpaDelegate* get() const;
    };
    // Tells the delegate of a failed step on the main thread.
    static void deliveryError(const QVCPAError& error, qint64 step, const DelegateRef& delegate);

private:
    QVCPAClientService() = default;
    struct Registration;
    void run(const Registration& registration);

    std::atomic<qint64> developType_{0};
};
