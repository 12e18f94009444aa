#pragma once
// What a tile showing a picked photo hears from its asset: a new upload state, upload progress,
// and that the asset's picture has arrived. Every operation is optional.

#include <QtCore/QtGlobal>

class WVAssetUIDeleagte {
public:
    virtual ~WVAssetUIDeleagte() = default;
    virtual void updateUploadStatus(qint32 status) { Q_UNUSED(status); }
    virtual void updateUploadProgress(float progress) { Q_UNUSED(progress); }
    virtual void loadImageIfNeeded() {}
};
