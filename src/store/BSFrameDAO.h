#pragma once
// The store frame request ("getMainThemeInfo"): the shown store segments with their modules.
// The reply is kept by the network layer, so the frame is shown again offline. Reports
// success with no userInfo, failure with the reply that came with it. Main thread.

#include "src/store/BSBaseDAO.h"

#include <QtCore/QList>

class BSTopModule;

class BSFrameDAO : public BSBaseDAO {
public:
    static constexpr char kFunctionId[] = "getMainThemeInfo";
    static constexpr char kSysIdKey[] = "sysId";
    static constexpr char kSysId[] = "2";
    static constexpr char kListKey[] = "mainThemeList";

    // The segments of the last reply; empty before one and for a reply without any.
    const QList<std::shared_ptr<BSTopModule>>& topItems() const { return topItems_; }

    void fetchData() override;

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    QList<std::shared_ptr<BSTopModule>> topItems_;
};
