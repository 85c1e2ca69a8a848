/*
 * Hands one registry to the registerType of eleven menu components in a fixed sequence. Tiles,
 * rows and list helpers are entered ahead of the screen they belong to. Nothing here discovers
 * types by itself, so a component added to this group needs its own call.
 */
#include "ui/MenuScreenTypes.h"

#include "ui/AchievementsRowHelper.h"
#include "ui/AchievementsUIHelper.h"
#include "ui/ArtefactTile.h"
#include "ui/HangarTile.h"
#include "ui/LeaderboardsHelper.h"
#include "ui/UIArtifactScreen.h"
#include "ui/UIHangarScreen.h"
#include "ui/UIPlayer.h"
#include "ui/UIScreenAchievements.h"
#include "ui/UIScreenLeaderboard.h"
#include "ui/UISettingsScreen.h"

namespace game {

void registerMenuScreenTypes(engine::TypeRegistry& types) {
    UIPlayer::registerType(types);
    HangarTile::registerType(types);
    UIHangarScreen::registerType(types);
    ArtefactTile::registerType(types);
    UIArtifactScreen::registerType(types);
    UISettingsScreen::registerType(types);
    LeaderboardsHelper::registerType(types);
    UIScreenLeaderboard::registerType(types);
    AchievementsRowHelper::registerType(types);
    AchievementsUIHelper::registerType(types);
    UIScreenAchievements::registerType(types);
}

}  // namespace game
