#include "run/GameTypes.h"
#include "ui/NavigationController.h"
#include "ui/TweenButton.h"
#include "ui/UIScreenBase.h"
#include "ui/UIScreenManager.h"

#include "core/ChallengeData.h"
#include "engine/TypeRegistry.h"
#include "level/Difficulty.h"
#include "run/ArcadeModeBehaviour.h"
#include "run/CampaignModeBehaviour.h"
#include "run/ChallengeModeBehaviour.h"
#include "run/CollectablesController.h"
#include "run/GameController.h"
#include "run/GoalTexts.h"
#include "run/GoalTimelineController.h"
#include "run/OtherTexts.h"
#include "run/PopupTexts.h"
#include "run/TimeScaleController.h"
#include "world/Background.h"

namespace game {

void registerGameTypes(engine::TypeRegistry& types) {
    using core::CollectableType;
    types.enumeration<CollectableType>("CollectableType",
                                       {{"Orb", CollectableType::Orb},
                                        {"Multiplier", CollectableType::Multiplier},
                                        {"Shield", CollectableType::Shield},
                                        {"MegaJump", CollectableType::MegaJump},
                                        {"ArcadeExtraLife", CollectableType::ArcadeExtraLife},
                                        {"Mi", CollectableType::Mi},
                                        {"ChallengeFinish", CollectableType::ChallengeFinish},
                                        {"ArcadePowerUp", CollectableType::ArcadePowerUp},
                                        {"ArcadeScore", CollectableType::ArcadeScore},
                                        {"Artefact", CollectableType::Artefact},
                                        {"None", CollectableType::None},
                                        {"ArcadeScoreChainDash", CollectableType::ArcadeScoreChainDash}});
    Difficulty::registerType(types);
    ArcadeZone::registerType(types);
    PopupTexts::registerType(types);
    OtherTexts::registerType(types);
    GoalTexts::registerType(types);
    ColorSet::registerType(types);
    CampaignModeBehaviour::registerType(types);
    ArcadeModeBehaviour::registerType(types);
    ChallengeModeBehaviour::registerType(types);
    CollectablesController::registerType(types);
    GoalTimelineController::registerType(types);
    TimeScaleController::registerType(types);
    GameController::registerType(types);
    UIOrientationPair::registerType(types);
    ScreenTweenAnimationInfo::registerType(types);
    UIScreenBase::registerType(types);
    UIScreenTweened::registerType(types);
    UIScreenManagerBase::registerType(types);
    UIScreenManager::registerType(types);
    NavigationController::registerType(types);
    TweenButton::registerType(types);
}

}  // namespace game
