#pragma once
// What the install-attribution kit tells the object that registered an install.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

class QVCpaDelegate {
public:
    virtual ~QVCpaDelegate() = default;
    virtual void cpaDidSuccess() {}
    virtual void cpaDidError(const QString& error, qint64 errorType) {}
};
