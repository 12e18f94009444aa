#pragma once
// The content request of one store module ("getModuleChildInfo" with the module's id and
// type): fills the module by its type (banners, tags or a book set) and reports to it. The
// module owns this object and may drop it from the report. Main thread.

#include "src/store/BSBaseDAO.h"

class BSBasicModule;

class BSChildModuleInfoDAO : public BSBaseDAO {
public:
    static constexpr char kFunctionId[] = "getModuleChildInfo";
    static constexpr char kIdKey[] = "id";
    static constexpr char kModuleTypeKey[] = "moduleType";
    static constexpr char kBannersKey[] = "moduleLinkChildList";
    static constexpr char kTagsKey[] = "moduleChildList";

    // Reports to `module`, which must outlive the object.
    explicit BSChildModuleInfoDAO(BSBasicModule& module);

    void fetchData() override;

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

    // Fills `module` from a content reply by its type (the success path, also for tests).
    static void fillModule(BSBasicModule& module, const QVariantMap& responseData);

private:
    BSBasicModule& module_;
};
