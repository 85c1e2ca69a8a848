#pragma once
// ToastController: the scene's one entry point for toasts: text toasts (notices of the screens) and
// achievement toasts (an unlock the game services reported), each kind queued and shown one after
// another by its own toast. A second controller destroys its own object.
#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "ui/UIToast.h"

#include <string>

namespace engine {
class TypeRegistry;
}

namespace services {
class Achievement;
}

namespace game {

class UIToastGeneric;
class UIToastAchievements;

class ToastController : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    [[nodiscard]] static ToastController* Instance() { return instance_; }

    /* CONTENT */
    engine::ComponentRef<UIToastGeneric> toastGeneric;
    engine::ComponentRef<UIToastAchievements> toastAchievements;

    // A text toast, shown for duration seconds (2.5 unless given); the data names it for a forced hide.
    // Nothing is shown (and none returned) without a text toast.
    UIToast::ToastDataPtr OpenGenericToast(const std::string& message);
    UIToast::ToastDataPtr OpenGenericToast(const std::string& message, float duration);
    // Ends the stay of the text toast on screen when data is that toast's.
    void ForceHideGenericToast(const UIToast::ToastDataPtr& data);
    void OpenAchievementsToast(const services::Achievement& achievement);
    void OpenAchievementsToast(const services::Achievement& achievement, float duration);

    void awake() override;
    void onDestroy() override;

private:
    static inline ToastController* instance_ = nullptr;
};

}  // namespace game
