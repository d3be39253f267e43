/*
 * Answers the main menu's buttons: moving on to the next scene, opening settings, handing rating
 * and more-apps requests to the ad service, and asking before quitting. The handlers keep no state
 * of their own; the exit dialog's state is just which of the four referenced objects are shown.
 * Exit and ButtonNo are a pair that must stay mirror images.
 */
#include "game/frontend/main_menu.h"

#include "game/frontend/button_sound.h"
#include "game/services/custom_analytics.h"
#include "game/services/quillfern_ads.h"

namespace game {

void MainMenu_GC02::Sound() { PlayButtonSound(*this, buttonSound); }

// The target is found by position, so it follows the build order of the scenes, unlike
// OpenSettings, which names its scene.
static void LoadNext() { ic::SceneManager::LoadScene(ic::SceneManager::GetActiveScene().buildIndex + 1); }

void MainMenu_GC02::Play() {
    CustomAnalytics::logLevelStarted("Play ", "MainMenu");
    Sound();
    LoadNext();
}

void MainMenu_GC02::Continue() {
    Sound();
    LoadNext();
}

void MainMenu_GC02::FeedBack() {
    CustomAnalytics::logLevelStarted("Rate ", "MainMenu");
    // With no ad service instance the request is skipped, but the event and the sound still
    // happen.
    if (auto* ads = QuillfernAds::Instance()) ads->RateUs();
    Sound();
}

void MainMenu_GC02::moreapps() {
    CustomAnalytics::logLevelStarted("More ", "MainMenu");
    if (auto* ads = QuillfernAds::Instance()) ads->MoreApps();
    Sound();
}

void MainMenu_GC02::Exit() {
    Sound();
    CustomAnalytics::logLevelStarted("Exit ", "MainMenu");
    SetShown(dialogexit, true);
    SetShown(play, false);
    SetShown(feedback, false);
    SetShown(exitbt, false);
}

void MainMenu_GC02::ButtonYes() {
    CustomAnalytics::logLevelStarted("Exit_Yes", "MainMenu");
    Sound();
    ic::Application::Quit();
}

void MainMenu_GC02::ButtonNo() {
    CustomAnalytics::logLevelStarted("Exit_No", "MainMenu");
    Sound();
    // Undoes Exit object by object; anything newly hidden there must be shown again here, or it
    // stays hidden after the player declines.
    SetShown(dialogexit, false);
    SetShown(play, true);
    SetShown(feedback, true);
    SetShown(exitbt, true);
}

void MainMenu_GC02::OpenSettings() {
    Sound();
    ic::SceneManager::LoadScene("Settings");
}

void MainMenu_GC02::Register() {
    ic::Registry::Get()
        .Component<MainMenu_GC02>("MainMenu_GC02")
        .Field("dialogexit", &MainMenu_GC02::dialogexit)
        .Field("play", &MainMenu_GC02::play)
        .Field("feedback", &MainMenu_GC02::feedback)
        .Field("exitbt", &MainMenu_GC02::exitbt)
        .Field("buttonSound", &MainMenu_GC02::buttonSound)
        .Handler("Play", &MainMenu_GC02::Play)
        .Handler("Continue", &MainMenu_GC02::Continue)
        .Handler("FeedBack", &MainMenu_GC02::FeedBack)
        .Handler("moreapps", &MainMenu_GC02::moreapps)
        .Handler("Exit", &MainMenu_GC02::Exit)
        .Handler("ButtonYes", &MainMenu_GC02::ButtonYes)
        .Handler("ButtonNo", &MainMenu_GC02::ButtonNo)
        .Handler("OpenSettings", &MainMenu_GC02::OpenSettings);
}

} // namespace game
