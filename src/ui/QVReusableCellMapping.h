#pragma once
// The reuse identifier a model can carry, so that a list picks the cell class from the model
// (the enterprise store's module models set it when they parse a reply). Models take it by
// deriving from this class. The text is stored as a copy; access takes the object's own lock.

#include <QtCore/QString>

#include <mutex>
#include <optional>

class QVReusableCellMapping {
public:
    QVReusableCellMapping() = default;
    QVReusableCellMapping(const QVReusableCellMapping& other);
    QVReusableCellMapping& operator=(const QVReusableCellMapping& other);
    virtual ~QVReusableCellMapping() = default;

    // Nothing until one is set.
    std::optional<QString> qeb_cellReuseIdetifier() const;
    void setQeb_cellReuseIdetifier(std::optional<QString> identifier);

private:
    mutable std::recursive_mutex lock_;
    std::optional<QString> identifier_;
};
