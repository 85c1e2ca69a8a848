/*
 * Fills a type registry with the engine's own content types, one after another in a fixed
 * sequence. The easing enumeration and the scene settings are described in place, while the others
 * are handed the same registry through a static function of their own class. The function keeps no
 * state of its own, so what the registry knows afterwards comes from this one pass.
 */
#include "engine/EngineTypes.h"

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Body.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/CanvasImage.h"
#include "engine/CanvasScaler.h"
#include "engine/Collider.h"
#include "engine/ContentAssets.h"
#include "engine/ContentLibrary.h"
#include "engine/Easing.h"
#include "engine/EventSystem.h"
#include "engine/Label.h"
#include "engine/LayoutGroup.h"
#include "engine/LineRenderer.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/RectTransform.h"
#include "engine/ScrollRect.h"
#include "engine/SwipeDetector.h"
#include "engine/TermLabel.h"
#include "engine/Selectable.h"
#include "engine/SpriteRenderer.h"
#include "engine/TrailRenderer.h"
#include "engine/TypeRegistry.h"

namespace engine {

// Nothing here discovers classes: a new engine type is registered from this list only once it gets
// a line of its own.
void registerEngineTypes(TypeRegistry& types) {
    // The names come from easeNames(), so they are not repeated here and cannot drift from that
    // table.
    types.enumeration<Ease>("Ease", easeNames());
    // A member of SceneSettings is described to the registry only through a field line here. The
    // string is given apart from the member pointer, so renaming the C++ member does not change
    // the registered name.
    types.structure<SceneSettings>("SceneSettings")
        .field("background", &SceneSettings::background)
        .field("gravity", &SceneSettings::gravity);
    Palette::registerType(types);
    CurveAsset::registerType(types);
    GradientAsset::registerType(types);
    Collider::registerType(types);
    Body::registerType(types);
    AudioSource::registerType(types);
    // Drawing. SpriteRenderer first: it names the blend modes the other renderers use.
    Camera::registerType(types);
    Material::registerType(types);
    SpriteRenderer::registerType(types);
    MeshRenderer::registerType(types);
    LineRenderer::registerType(types);
    TrailRenderer::registerType(types);
    ParticleSystem::registerType(types);
    Label::registerType(types);
    CanvasScaler::registerType(types);
    RectTransform::registerType(types);
    Canvas::registerType(types);
    CanvasGroup::registerType(types);
    RectMask::registerType(types);
    GraphicRaycaster::registerType(types);
    CanvasImage::registerType(types);
    LayoutGroup::registerType(types);
    ScrollRect::registerType(types);
    SwipeDetector::registerType(types);
    TermLabel::registerType(types);
    Selectable::registerType(types);
    Button::registerType(types);
    EventSystem::registerType(types);
    AnimatorController::registerType(types);
}

}  // namespace engine
