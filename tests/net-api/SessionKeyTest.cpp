/*
 * Checks how the session key for secure calls is negotiated and what happens to those calls when
 * no key can be had. QVSecurityManager is shared by the whole process, so its key and its
 * negotiation state outlive a test, and a test that obtains a key has to forget it again. Key
 * requests and function calls go to one gateway path, where the functionId tells them apart. A
 * call refused for want of a key ends in a dialog or in error code 8, depending on how it was
 * made.
 */
#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/net/QVSecurityManager.h"
#include "src/net/SecurityFilter.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/ui/QVOptionalToastView.h"

#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"

#include "src/util/DES.h"

#include "tests/net-api/NetApiTestSupport.h"
#include "tests/support/StoreServer.h"

#include <gtest/gtest.h>

#include <optional>

namespace sessionkeytest {

using Server = testsupport::LoopbackHttpServer;
using netapi::json;

namespace {

// A reply set for this path answers the key request as well as any function call, so a test that
// cares must look at the functionId of what was sent.
const QString kGatewayPath = QStringLiteral("/client.action");

// A key window for one test, where the failure dialog shows; the dialogs in it as lines of
// title, text and button, and a tap on the button closes one.
struct DialogWindow {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    DialogWindow() { window->makeKeyAndVisible(); }

    // The pointers belong to the window's views and are good only until a dialog closes.
    std::vector<QVOptionalToastView*> dialogs() const {
        std::vector<QVOptionalToastView*> found;
        for (platform::View* view : window->subviews()) {
            if (auto* toast = qobject_cast<QVOptionalToastView*>(view)) {
                found.push_back(toast);
            }
        }
        return found;
    }
    std::vector<QString> shown() const {
        std::vector<QString> lines;
        for (QVOptionalToastView* toast : dialogs()) {
            // A dialog may use either button; the cancel button counts if it exists and is
            // visible, otherwise the done button supplies the title.
            const QString button = toast->cancelButton() && !toast->cancelButton()->isHidden()
                                       ? toast->cancelButton()->currentTitle()
                                       : toast->doneButton()->currentTitle();
            lines.push_back(toast->titleLabel()->text() + u'|' + toast->subTitle() + u'|' + button);
        }
        return lines;
    }
};

} // namespace

// A fixed pair of input and output, because encrypting and decrypting with the same code would
// hide a change that breaks agreement with the server. The 7 bytes of text fill one padded block
// of 8, which gives 12 characters of Base64.
TEST(SessionKey, EnvelopeCipherVector) {
    const DESResult enciphered = DES::doCipher(QStringLiteral(R"({"a":1})"),
                                               QStringLiteral("12345678abcdef"), DES::kEncrypt);
    ASSERT_TRUE(enciphered.ok());
    EXPECT_EQ(*enciphered.text(), QStringLiteral("voMb9bxrG2Y="));
}

TEST(SessionKey, SecureFunctionIds) {
    const QVSecurityManager& manager = QVSecurityManager::sharedManager();
    EXPECT_TRUE(manager.isSecurityFunctionID(QStringLiteral("receiveGiftPacks")));
    EXPECT_FALSE(manager.isSecurityFunctionID(QStringLiteral("unionLoginNew")));
    // The name plays no part here: even a made-up one gives type 1.
    EXPECT_EQ(manager.functionModelTypeWithFunctionName(QStringLiteral("anything")), 1);
}

// A request made while a negotiation is under way joins nothing: it sends no second key request,
// and its closure is dropped without a call. Code that must hear the result in that state cannot
// rely on requestSessionKey.
TEST(SessionKey, TwoRequestsStartOneNegotiationAndOnlyTheFirstHears) {
    Server server;
    const auto root = netapi::serverRoot(server);
    Server::Reply held = json(R"({"code":"0"})"); // no "pubKey"
    // Holding the reply keeps the first negotiation open while the second request is made.
    held.hold = true;
    server.setReply(kGatewayPath, held);
    QVSecurityManager& manager = QVSecurityManager::sharedManager();
    std::vector<bool> first;
    std::vector<bool> second;
    manager.requestSessionKey([&](bool ok) { first.push_back(ok); });
    manager.requestSessionKey([&](bool ok) { second.push_back(ok); });
    EXPECT_TRUE(manager.isGettingSessionKey());
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    server.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !first.empty(); }));
    // Gives a wrong call of the second closure, or a second key request, time to show.
    netapi::settle();
    EXPECT_EQ(first, std::vector<bool>{false});
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(server.requests().size(), 1);
    // The 36 characters are 14 of path, 12 of "?functionId=" and the first 10 of the function's
    // name.
    EXPECT_EQ(server.requests().front().target.left(36), "/client.action?functionId=rsaPublicK");
    EXPECT_FALSE(manager.isGettingSessionKey());
    EXPECT_TRUE(manager.sessionKey().isEmpty());
}

TEST(SessionKey, AChangeOfServerAbandonsTheNegotiationWithTheOldOne) {
    Server old;
    const auto oldRoot = netapi::serverRoot(old);
    Server::Reply held = json(R"({"code":"0"})");
    held.hold = true;
    old.setReply(kGatewayPath, held);
    QVSecurityManager& manager = QVSecurityManager::sharedManager();
    std::optional<bool> abandoned;
    manager.requestSessionKey([&](bool ok) { abandoned = ok; });
    // The old server must already hold the request, so that its answer is still to come when the
    // new key is in place.
    ASSERT_TRUE(testsupport::waitUntil([&] { return old.heldCount() == 1; }));

    // The app moves to another server, which negotiates a key of its own at once.
    manager.forgetSessionKey();
    EXPECT_FALSE(manager.isGettingSessionKey());
    testsupport::StoreServer now;
    ASSERT_TRUE(now.isRunning()) << now.startError().toStdString();
    std::optional<bool> obtained;
    manager.waitForSessionKey([&](bool ok) { obtained = ok; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return obtained.has_value(); }, 20000));
    EXPECT_TRUE(*obtained);
    // Kept for comparison, since the late answer must leave the new key as it is.
    const QString key = manager.sessionKey();
    EXPECT_FALSE(key.isEmpty());

    // The old server's late answer ends the abandoned negotiation without a key.
    old.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return abandoned.has_value(); }));
    EXPECT_FALSE(*abandoned);
    // The abandoned negotiation reports its own failure but must touch neither the key nor the
    // state that now belong to the new one.
    EXPECT_EQ(manager.sessionKey(), key);
    EXPECT_FALSE(manager.isGettingSessionKey());
    // The key would otherwise stay in the shared manager, and tests that expect to start without
    // one would fail.
    manager.forgetSessionKey();
}

// An empty public key, one that cannot be read, a refusal by code and a lost connection all end
// alike: the closure hears false, no key is kept and the manager is idle again. The last point
// matters for the next round, as a negotiation still marked as running would swallow its request.
TEST(SessionKey, FailedStepsEndWithNoAndNoKey) {
    const QList<Server::Reply> cases[] = {
        {json(R"({"code":"0","pubKey":""})")},
        {json(R"({"code":"0","pubKey":"bm90IGEga2V5"})")}, // no key inside
        {json(R"({"code":"1","pubKey":"x"})")},
        {netapi::dropped()},
    };
    for (const auto& replies : cases) {
        Server server;
        const auto root = netapi::serverRoot(server);
        server.setReplies(kGatewayPath, replies);
        std::optional<bool> result;
        QVSecurityManager::sharedManager().requestSessionKey([&](bool ok) { result = ok; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }));
        EXPECT_FALSE(*result);
        EXPECT_FALSE(QVSecurityManager::sharedManager().isGettingSessionKey());
        EXPECT_TRUE(QVSecurityManager::sharedManager().sessionKey().isEmpty());
    }
}

// The filter with code 8 makes the channel try for a key before it gives up. When that fails, the
// dialog takes the place of the delegate's failure call, so the owner hears nothing.
TEST(SessionKey, GiftPacksWithoutKeyNeverLeaveAndAFailedRenewalShowsTheDialog) {
    Server server;
    const auto root = netapi::serverRoot(server);
    server.setReply(kGatewayPath, json(R"({"code":"0"})")); // the key cannot be had
    // The key window has to exist before the request starts, since the dialog is looked for among
    // its subviews.
    DialogWindow dialog;
    netapi::RecordingOwner owner;
    auto channel = QVHttpRequest::create();
    channel->setDelegate(&owner);
    channel->startRequestWithFunctionId(QStringLiteral("receiveGiftPacks"), QVariantMap{},
                                        {SecurityFilter::filterWithCode(8)});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dialog.dialogs().empty(); }));
    netapi::settle();
    EXPECT_EQ(dialog.shown(), std::vector<QString>{QStringLiteral("错误|无法建立安全连接|知道了")});
    // Its one button only closes it.
    testsupport::testClock().advance(500); // the show animation
    testsupport::processEvents();
    // Guarded, because closing may delete the dialog or only take it out of the window.
    QPointer<QVOptionalToastView> shown = dialog.dialogs().front();
    // A null target view converts the button's bounds to window coordinates, which is where the
    // tap is injected.
    platform::EventInjector(dialog.window.get())
        .tap(shown->cancelButton()
                 ->convertRectToView(shown->cancelButton()->bounds(), nullptr)
                 .center());
    testsupport::testClock().advance(500);
    testsupport::processEvents();
    EXPECT_TRUE(!shown || shown->superview() == nullptr);
    EXPECT_EQ(owner.outcomes(), 0);
    // Only the key request went out; the gift call never left in clear.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests().front().target.contains("functionId=rsaPublicKey"));
    channel->setDelegate(nullptr);
}

// Without the filter nothing tries to get a key: the call fails straight to the delegate with code
// 8, and the server sees no request, not even one for a key.
TEST(SessionKey, GiftPacksWithoutFilterFailWithCodeEight) {
    Server server;
    const auto root = netapi::serverRoot(server);
    netapi::RecordingOwner owner;
    auto channel = QVHttpRequest::create();
    channel->setDelegate(&owner);
    channel->startRequestWithFunctionId(QStringLiteral("receiveGiftPacks"), QVariantMap{});
    ASSERT_TRUE(owner.waitForOutcome());
    ASSERT_EQ(owner.failures.size(), 1u);
    EXPECT_EQ(owner.failures.front().error.code, 8);
    EXPECT_EQ(server.requests().size(), 0);
    channel->setDelegate(nullptr);
}

// SecurePOST asks for a key by itself, even for unionLoginNew, which the manager does not list as
// a secure function.
TEST(SessionKey, SecurePostWithoutKeyFailsWithCodeEightWhenNoneCanBeHad) {
    Server server;
    const auto root = netapi::serverRoot(server);
    server.setReply(kGatewayPath, json(R"({"code":"0"})"));
    std::optional<NetError> error;
    // The server's address ends in a slash and the gateway path begins with one, so the last
    // character is cut off before they are joined.
    const auto task = ZODOdevAPIClient::defaultClient().SecurePOST(
        QStringLiteral("unionLoginNew"),
        server.url().toString().chopped(1) + kGatewayPath + QStringLiteral("?functionId="),
        QVariantMap{{QStringLiteral("a"), 1}}, [](const QVariant&) {},
        [&](const NetError& e, const QVariant&) { error = e; });
    // No task has been started when the call returns, so the id is 0; the failure comes later,
    // through the closure.
    EXPECT_EQ(task, 0u);
    ASSERT_TRUE(testsupport::waitUntil([&] { return error.has_value(); }));
    EXPECT_TRUE(error->isQVEAPIError());
    EXPECT_EQ(error->code, 8);
    ASSERT_EQ(server.requests().size(), 1); // the key request only
    EXPECT_TRUE(server.requests().front().target.contains("functionId=rsaPublicKey"));
}

} // namespace sessionkeytest
