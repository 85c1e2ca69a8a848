/*
 * Enters the components of the between-runs screens into the registry, with each type describing
 * its own content fields. The game-over screen is split in two: its component entry is made before
 * the panels' types and its fields are added after them.
 */
#include "ui/HubScreenTypes.h"

#include "engine/TypeRegistry.h"
#include "ui/ArcadeGameOverPanel.h"
#include "ui/CampaignGameOverPanel.h"
#include "ui/UIFacebookGenericPopup.h"
#include "ui/UIGameModeButtonsPanel.h"
#include "ui/UIGameOverScreen.h"
#include "ui/UIGenericPopup.h"
#include "ui/UILandingScreen.h"
#include "ui/UIPauseScreen.h"
#include "ui/UIPowerUpsPopup.h"

namespace game {

void registerHubScreenTypes(engine::TypeRegistry& types) {
    UILandingScreen::registerType(types);
    UIPauseScreen::registerType(types);
    // The handle is kept because registerFields needs it again once the four panel types below are
    // in.
    auto gameOver = types.component<UIGameOverScreen>("UIGameOverScreen");
    UIGameModeButtonsPanel::registerType(types);
    CampaignGameOverPanel::registerType(types);
    ArcadeGameOverPanel::registerType(types);
    ChallengesGameOverPanel::registerType(types);
    UIGameOverScreen::registerFields(gameOver);
    UIGenericPopup::registerType(types);
    UIFacebookGenericPopup::registerType(types);
    UIPowerUpsPopup::registerType(types);
}

}  // namespace game
