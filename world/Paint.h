#pragma once
// How each kind of component shows the one colour a colour setter paints.

#include "engine/Camera.h"
#include "engine/LineRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/SpriteRenderer.h"
#include "engine/TrailRenderer.h"

namespace game::paint {

// Lines and trails are read at their start and written at
// both ends; a particle effect's start colour is read as one colour and written as one constant colour.
inline engine::Colour read(const engine::SpriteRenderer& r) {
    return r.color();
}
inline void write(engine::SpriteRenderer& r, engine::Colour c) {
    r.setColor(c);
}
inline engine::Colour read(const engine::StripRenderer& r) {
    return r.startColor();
}
inline void write(engine::StripRenderer& r, engine::Colour c) {
    r.setStartColor(c);
    r.setEndColor(c);
}
inline engine::Colour read(const engine::ParticleSystem& p) {
    return p.startColor.color();
}
inline void write(engine::ParticleSystem& p, engine::Colour c) {
    p.startColor = engine::MinMaxColor(c);
}
inline engine::Colour read(const engine::Renderer& r) {
    return r.materialColor();
}
inline void write(engine::Renderer& r, engine::Colour c) {
    if (r.sharedMaterial() != nullptr) {
        r.sharedMaterial()->setColor(c);
    }
}
inline engine::Colour read(const engine::Camera& c) {
    return c.backgroundColor();
}
inline void write(engine::Camera& c, engine::Colour colour) {
    c.setBackgroundColor(colour);
}

}  // namespace game::paint
