/*
 * Gathers the registration of these types in one call. Apart from the curve record, which is
 * described here, each class registers its own fields through its static registerType. The order
 * of the calls matters, so a new type goes before those that refer to it.
 */
#include "ui/UITypes.h"

#include "engine/TypeRegistry.h"
#include "run/InterpolationCurve.h"
#include "ui/DynamicScrollView.h"
#include "ui/ImageFlasher.h"
#include "ui/PopupBackgroundColorSetter.h"
#include "ui/RichTextFader.h"
#include "ui/ToastController.h"
#include "ui/UIGameplayScreen.h"
#include "ui/UIGoalProgressPanel.h"
#include "ui/UILivesPanel.h"
#include "ui/UILocalizedLabel.h"
#include "ui/UIMessageController.h"
#include "ui/UINumberAnimator.h"
#include "ui/UITimeCounterAnimator.h"
#include "ui/UIToastAchievements.h"
#include "ui/UIToastGeneric.h"
#include "ui/UIVerticalScrollViewController.h"

namespace game {

void registerUITypes(engine::TypeRegistry& types) {
    // Comes first because both toasts and the scroll view controller below have an
    // interpolationCurve field of this type.
    types.record<SimpleAnimationCurve>("SimpleAnimationCurve")
        .field("animationCurve", &SimpleAnimationCurve::animationCurve);
    // Widgets first: the panels and screens refer to them.
    UILocalizedLabel::registerType(types);
    UINumberAnimator::registerType(types);
    UITimeCounterAnimator::registerType(types);
    ImageFlasher::registerType(types);
    RichTextFader::registerType(types);
    PopupBackgroundColorSetter::registerType(types);
    DynamicScrollView::registerType(types);
    UIVerticalScrollViewController::registerType(types);
    // UIToast has pure virtual methods and cannot be created itself, so its concrete kinds are
    // registered.
    UIToastGeneric::registerType(types);
    UIToastAchievements::registerType(types);
    ToastController::registerType(types);
    UIGoalProgressPanel::registerType(types);
    UIMessageController::registerType(types);
    UILivesPanel::registerType(types);
    UIGameplayScreen::registerType(types);
}

}  // namespace game
