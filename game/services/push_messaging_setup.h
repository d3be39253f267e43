// PushMessagingSetup: at start-up asks the messaging service to check its
// dependencies; when they are available it subscribes to token and message
// notifications (once per run: the subscription outlives the scene, as the
// service's notifications do), otherwise it logs the failure and stays idle.
//
// Per message: "Open_Notification_Opened" when it came through a tapped
// notification, else "Open_Notification_Received"; then, for a tapped one,
// "Open_Click" and the value opened as a link, for each value of its data.
// Links go through the link opener, which opens only http and https links and
// refuses (and logs) the rest. The registration token is never logged.
#pragma once

#include "engine/core/engine.h"
#include "packages/push/messaging.h"

namespace game {

class PushMessagingSetup : public ic::Behaviour {
  public:
    void Start() override;

    static void OnTokenReceived(const std::string& token);
    static void OnMessageReceived(const push::Message& message);

    static void Register();
};

// GameId: stores its scene-set `gameid` as the text "GameId" when created.
class GameId : public ic::Behaviour {
  public:
    std::string gameid;
    void Awake() override;
    static void Register();
};

// MiniGameIndex: LoadScene loads build index 0.
class MiniGameIndex : public ic::Behaviour {
  public:
    void LoadScene();
    static void Register();
};

} // namespace game
