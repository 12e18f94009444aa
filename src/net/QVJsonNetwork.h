#pragma once
// The gateway transport's envelope: the URL (base and function id, with the body and the
// device parameters in the query for GET), the form of a POST, and the body text of the
// parameters.

#include "src/net/QVNetwork.h"

class QVJsonNetwork : public QVNetwork {
public:
    // The ten common device parameters.
    QVariantMap specialParams() const override;
    QString requestURL() const override;
    QVariantMap requestBody() const override;
    // A map or a list as JSON text, a text as it is, anything else "".
    QString composeRequestBodyStringWithParam(const QVariant& params) const override;

protected:
    QUrl cacheKey() const override;

private:
    // "body=…[&hash=…]&key=value…", every value escaped; `withLaunchId` keeps "jsd".
    QString queryText(bool withLaunchId) const;
    QString urlWithQuery(bool withLaunchId) const;
};
