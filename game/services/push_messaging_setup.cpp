/*
 * Connects push messages to analytics and link opening, and holds two small scene helpers. Start
 * subscribes static handlers, so the service needs no pointer to a component that goes away with
 * its scene. GameId stores the folder text that AdsConsentFirstController reads, and MiniGameIndex
 * returns to the opening scene.
 */
#include "game/services/push_messaging_setup.h"

#include "engine/core/log.h"
#include "engine/platform/link_opener.h"
#include "game/core/stored_keys.h"
#include "game/services/custom_analytics.h"

namespace game {

void PushMessagingSetup::Start() {
    auto& svc = push::Messaging::Get();
    if (svc.CheckDependencies() != push::DependencyStatus::Available) {
        ic::Log::Warning("PushMessagingSetup: messaging dependencies unavailable; push messages are off");
        return;
    }
    // A later scene with this component, or a return to the same one, stops here; subscribing
    // again could deliver each message twice.
    if (svc.subscribed()) return;
    svc.SubscribeToken(&PushMessagingSetup::OnTokenReceived);
    svc.SubscribeMessages(&PushMessagingSetup::OnMessageReceived);
    ic::Log::Info("PushMessagingSetup: subscribed to push messages");
}

void PushMessagingSetup::OnTokenReceived(const std::string&) {
    // The token identifies this install to the sender: it is not written anywhere.
    ic::Log::Info("PushMessagingSetup: registration token received");
}

void PushMessagingSetup::OnMessageReceived(const push::Message& m) {
    CustomAnalytics::logNotificationOpened(m.tapped ? "Notification_Opened" : "Notification_Received");
    if (!m.tapped) return;
    // The keys are ignored and each value is treated as a link. A tapped message with two values
    // sends one "Open_Notification_Opened" and two "Open_Click" events; with no data it sends only
    // the first.
    for (auto& [key, value] : m.data) {
        // Sent before the link is tried, so a refused link is counted as a click too.
        CustomAnalytics::logNotificationOpened("Click");
        ic::OpenURL(value); // refusals (file:, javascript:, ...) are logged by the opener
    }
}

void PushMessagingSetup::Register() { ic::Registry::Get().Component<PushMessagingSetup>("PushMessagingSetup"); }

// The text is stored unchecked; IsPlainFolderName tests it when the consent images are loaded.
void GameId::Awake() { keys::WriteText(keys::kGameId, gameid); }
void GameId::Register() { ic::Registry::Get().Component<GameId>("GameId").Field("gameid", &GameId::gameid); }

// Loads the opening scene, where a player who has already answered sees the splash and the 6 s
// wait again.
void MiniGameIndex::LoadScene() { ic::SceneManager::LoadScene(0); }
void MiniGameIndex::Register() {
    ic::Registry::Get().Component<MiniGameIndex>("MiniGameIndex").Handler("LoadScene", &MiniGameIndex::LoadScene);
}

} // namespace game
