#pragma once
// Fetches the signed-in user's enterprise information: "tobTeamInfo" on the enterprise
// service, whose "data" becomes a QVTeamInfoModel. The server takes the organisation from the
// session; the request names none.

#include <functional>
#include <memory>

class QVTeamInfoModel;

class QVTeamInfoDao {
public:
    static constexpr char kTobTeamInfoFunction[] = "tobTeamInfo";
    static constexpr char kDataKey[] = "data";

    // `model`: the parsed "data", or null when the call failed (no connection, a failure
    // code, a reply that is not JSON or has no "data" object).
    using Completion = std::function<void(std::shared_ptr<QVTeamInfoModel> model)>;

    // Runs `done` on the main thread, once.
    static void fetchTeamInfo(Completion done);
};
