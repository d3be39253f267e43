// AdsConsentFirstController: the app's opening scene (build index 0).
//
// Start: "ConsentAd" read. Not 0 (consent given before), or the player has
// answered before ("settings.consentAnswered" 1, which a decline leaves): the
// unticked consent panel is hidden, the splash shown and the main-menu wait
// runs. Otherwise (first run): the splash is shown and the two consent images
// are loaded; the consent screen stays up until the player accepts or
// declines. On_consentdeclinebutton goes on without consent: "ConsentAd" = 0,
// no personalised ads; the settings screen can change the choice later.
// Images: "UserSplash.jpg", "ConsentS1.jpg", "ConsentS2.jpg" read from the
// packaged data folder under the stored text "GameId" (joined without another
// separator, so "consent/" gives "consent/ConsentS1.jpg"). "GameId" must be a
// plain folder name: letters, digits, '_' and '-', optionally ending in one
// '/'. Anything else ("../../etc", "/etc/", empty) is refused with a log line
// and no image is read.
// Main-menu wait: big top-left banner, then build index 1 after 6 s of game time.
#pragma once

#include "engine/core/engine.h"
#include "engine/ui/graphic.h"

#include <string>
#include <string_view>

namespace game {

class AdsConsentFirstController : public ic::Behaviour {
  public:
    ic::Ref<ic::GameObject> splash;       // the splash screen
    ic::Ref<ic::GameObject> untickpanel;  // consent panel, box not ticked
    ic::Ref<ic::GameObject> tickpanel;    // consent panel, box ticked (its OK button accepts)
    ic::Ref<ic::ui::Image> splashImage;   // shows "UserSplash.jpg"
    ic::Ref<ic::ui::Image> consentImage1; // shows "ConsentS1.jpg"
    ic::Ref<ic::ui::Image> consentImage2; // shows "ConsentS2.jpg"

    void Start() override;

    void On_tickbutton();
    void On_Untickbutton();
    void On_consentokbutton();
    void On_consentokMainbutton();
    void On_withdraw();
    void On_consentdeclinebutton();
    void LoadMainMenu();

    // True for a plain folder name as described above.
    static bool IsPlainFolderName(std::string_view gameId);
    // "GameId" + file as a path under the packaged data folder; empty (logged) when refused.
    static std::string ConsentImagePath(const std::string& gameId, const char* file);

    static void Register();

  private:
    void MainMenuWait();
    void LoadImage(const ic::Ref<ic::ui::Image>& target, const std::string& gameId, const char* file);
};

} // namespace game
