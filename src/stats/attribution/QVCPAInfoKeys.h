#pragma once
// The 72 keys of the install report's device information, in their order: what the client
// writes and what the attribution server requires.

#include <QtCore/QStringList>

class QVCPAInfoKeys {
public:
    static const QStringList& keys();
};
