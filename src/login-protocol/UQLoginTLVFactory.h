#pragma once
// Makes the message header and the typed field of a type number.

#include <QtCore/QtGlobal>

#include <memory>

class UQLoginTLVBase;
class UQLoginTLVHeader;

class UQLoginTLVFactory {
public:
    static std::unique_ptr<UQLoginTLVHeader> tlvHeader();
    // The field of that type, or nothing for a type without a class.
    static std::unique_ptr<UQLoginTLVBase> tlvWithType(qint16 type);
};
