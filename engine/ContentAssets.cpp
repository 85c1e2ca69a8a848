/*
 * Registers the records "Palette", "Curve" and "Gradient", each with one field bound to its
 * member, so that content can fill them by name.
 */
#include "engine/ContentAssets.h"

#include "engine/TypeRegistry.h"

namespace engine {

void Palette::registerType(TypeRegistry& types) {
    types.record<Palette>("Palette").field("colours", &Palette::colours);
}

void CurveAsset::registerType(TypeRegistry& types) {
    types.record<CurveAsset>("Curve").field("curve", &CurveAsset::curve);
}

void GradientAsset::registerType(TypeRegistry& types) {
    types.record<GradientAsset>("Gradient").field("gradient", &GradientAsset::gradient);
}

}  // namespace engine
