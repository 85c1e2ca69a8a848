/*
 * Passes each toast request on to the referenced toast of its kind, with that toast's
 * STAY_DURATION when the caller gives no time. A request whose toast is not set is dropped. awake
 * claims the shared instance pointer and onDestroy releases it.
 */
#include "ui/ToastController.h"

#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "services/bridge/GameLibTypes.h"
#include "ui/UIToastAchievements.h"
#include "ui/UIToastGeneric.h"

namespace game {

void ToastController::awake() {
    if (instance_ != nullptr && instance_ != this) {
        // Returns before instance_ is touched, so the first controller stays the one in use.
        engine::GameObject::destroy(gameObject());
        return;
    }
    instance_ = this;
}

void ToastController::onDestroy() {
    // A duplicate being destroyed must not clear the pointer of the controller still in use.
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

UIToast::ToastDataPtr ToastController::OpenGenericToast(const std::string& message) {
    return OpenGenericToast(message, UIToastGeneric::STAY_DURATION);
}

// The caller keeps the returned data if it may want to end the toast early through
// ForceHideGenericToast.
UIToast::ToastDataPtr ToastController::OpenGenericToast(const std::string& message, float duration) {
    UIToastGeneric* toast = toastGeneric.get();
    return toast != nullptr ? toast->Enqueue(message, duration) : nullptr;
}

void ToastController::ForceHideGenericToast(const UIToast::ToastDataPtr& data) {
    if (UIToastGeneric* toast = toastGeneric.get()) {
        toast->ForceHideToast(data);
    }
}

// Returns no data, unlike the text toasts, so a caller has no handle on an achievement toast.
void ToastController::OpenAchievementsToast(const services::Achievement& achievement) {
    OpenAchievementsToast(achievement, UIToastAchievements::STAY_DURATION);
}

void ToastController::OpenAchievementsToast(const services::Achievement& achievement, float duration) {
    if (UIToastAchievements* toast = toastAchievements.get()) {
        toast->Enqueue(achievement, duration);
    }
}

void ToastController::registerType(engine::TypeRegistry& types) {
    types.component<ToastController>("ToastController")
        .field("toastGeneric", &ToastController::toastGeneric)
        .field("toastAchievements", &ToastController::toastAchievements);
}

}  // namespace game
