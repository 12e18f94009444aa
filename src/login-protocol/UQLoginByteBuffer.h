#pragma once
// The growable byte buffer every login-protocol message is written into and read from. All
// integers go in and come out big-endian. The buffer keeps no read position: each pop names
// its own, and every pop and replace checks that its range lies wholly inside the bytes,
// answering nothing (or false) instead of reading or writing outside.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <optional>

class UQLoginByteBuffer {
public:
    UQLoginByteBuffer() = default;
    // A buffer over a copy of `data`; later changes to either side are not shared.
    explicit UQLoginByteBuffer(const QByteArray& data);

    // The buffer's own bytes (not a copy).
    const QByteArray& getBuffer() const { return data_; }
    const QByteArray& data() const { return data_; }
    quint64 getLength() const { return static_cast<quint64>(data_.size()); }
    // Whether `length` bytes from `loc` lie wholly inside the buffer.
    bool containsRange(quint64 loc, quint64 length) const;

    void pushByte(quint8 value);
    void pushInt16(qint16 value);
    void pushInt32(qint32 value);
    void pushInt64(qint64 value);
    // The UTF-8 bytes of `text`, no length and no terminator.
    void pushString(const QString& text);
    void pushData(const QByteArray& bytes);

    std::optional<quint8> popByteAtLoc(quint64 loc) const;
    std::optional<qint16> popInt16AtLoc(quint64 loc) const;
    std::optional<qint32> popInt32AtLoc(quint64 loc) const;
    std::optional<qint64> popInt64(quint64 loc) const;
    // The range read as UTF-8: an empty text for a length of 0, nothing when the range leaves
    // the buffer or its bytes are not valid UTF-8.
    std::optional<QString> popStringAtLoc(quint64 loc, quint64 length) const;
    std::optional<QByteArray> popDataAtLoc(quint64 loc, quint64 length) const;
    // From `loc` to the end of the buffer (empty at the very end).
    std::optional<QString> popStringAtLoc(quint64 loc) const;
    std::optional<QByteArray> popDataAtLoc(quint64 loc) const;

    // Overwrite in place; the length never changes. False, and nothing written, when the
    // range leaves the buffer.
    bool replaceWithInt16(qint16 value, quint64 loc);
    bool replaceWithInt32(qint32 value, quint64 loc);

    // UTF-8 validity of raw bytes, as the pops judge it.
    static bool isValidUtf8(const QByteArray& bytes);

private:
    // The `width` bytes at `loc` as an unsigned big-endian number; nothing outside the buffer.
    std::optional<quint64> popUnsigned(quint64 loc, int width) const;
    void pushUnsigned(quint64 value, int width);
    bool replaceUnsigned(quint64 value, int width, quint64 loc);

    QByteArray data_;
};
