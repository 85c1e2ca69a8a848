// The obstacle visuals as content: each visual takes the objects of its template's tree that its fields
// name, and a tree whose references are broken or left out fails the content check with the file and the
// place, as the archive packer reports it.

#include "ObstacleFixture.h"

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/LoadError.h"
#include "support/TestFolder.h"
#include "world/LaserBeam.h"
#include "world/LaserObstacleGFX.h"
#include "world/SpearObstacleGFX.h"

#include <functional>
#include <stdexcept>
#include <string>

namespace worldtest {
namespace {

// A game content file with one fault, shadowing the game's own in a library over the content.
class ObstacleVisualContentTest : public ObstacleFixture {
protected:
    // Builds the path of a content file inside a mounted folder. Reading the game's file, placing
    // the edited copy and naming the entry to check go through here, so the copy lies at the same
    // relative path as the file it shadows.
    static std::string entry(const std::string& name) {
        return std::string(engine::ContentLibrary::kResourceFolder) + name + ".json";
    }
    // Parses the file afresh on each call, so an edit made for one case cannot leak into the next.
    static engine::Value gameFile(const std::string& name) {
        const std::filesystem::path path =
            std::filesystem::path(QUORVEL_CONTENT_DIR) / "archives" / "prefabs" / entry(name);
        return engine::json::parse(engine::files::readWhole(path).value());
    }
    // Hands back a reference into the tree itself, so an edit through it changes the file about to
    // be written. It looks at direct children only; a deeper object is reached by descending from
    // the child it returns.
    static engine::Value& child(engine::Value& object, const std::string& name) {
        for (engine::Value& entry : object.asMap().at("children").asList()) {
            if (entry.asMap().at("name").asString() == name) {
                return entry;
            }
        }
        // A name absent from the content stops the test here instead of letting a case edit
        // nothing. The edits run outside the try block below, so this is not mistaken for a result
        // of the content check.
        throw std::invalid_argument("no child " + name);
    }
    // Component 0 of the root object, which is why the messages for edits made through it point at
    // /components/0.
    static engine::Map& rootComponent(engine::Value& object) {
        return object.asMap().at("components").asList().at(0).asMap();
    }
    // Puts one edited file over the game's content. It must return void, because a failed
    // ASSERT_TRUE returns from the function it stands in.
    void mountEdited(const std::string& name, const engine::Value& file) {
        const std::filesystem::path folder = testing_support::freshTestFolder("visual-content");
        const std::filesystem::path path = folder / entry(name);
        // Content names carry folders, such as collectables/carriers/orb, and these do not exist
        // yet in the fresh test folder.
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(
            engine::files::writeAtomic(path, engine::json::write(file), path.string() + "_tm", nullptr));
        // Drops the mounts of the case before, so only one fault is present at a time.
        edited.clear();
        edited.mountFolder(std::filesystem::path(QUORVEL_CONTENT_DIR) / "archives" / "prefabs");
        // Mounted after the game's folder, since the later mount has to win for the faulty copy to
        // be the one checked.
        edited.mountFolder(folder);
    }

    engine::ContentLibrary edited;
};

// Each case edits a sound file in memory, mounts it over the content and compares the whole error
// text, so a change to the wording or to the reported place shows up here.
TEST_F(ObstacleVisualContentTest, ABrokenOrMissingReferenceFailsTheContentCheckWithTheFileAndThePlace) {
    struct Case {
        const char* fault;
        const char* file;
        std::function<void(engine::Value&)> edit;
        const char* message;
    };
    // The place reported depends on the fault. A reference that does not resolve, or resolves to
    // an object without a collider, is reported at the field or list index holding it; a field
    // left out has no place of its own, so the message stops at its component and names the field.
    const Case cases[] = {
        {"the laser's left charge-up sparks are gone", "obstacles/laser_gfx",
         [](engine::Value& laser) {
             // The object goes but the reference to it stays. The reference belongs to a component
             // of Beam, the root's first child, hence /children/0/components/0, while the path it
             // holds, Beam/ChargeLeft, starts at the template's root.
             std::erase_if(child(laser, "Beam").asMap().at("children").asList(),
                           [](const engine::Value& entry) {
                               return entry.asMap().at("name").asString() == "ChargeLeft";
                           });
         },
         "obstacles/laser_gfx.json: /children/0/components/0/leftChargeUpParticleSystem: no object "
         "'Beam/ChargeLeft' in template obstacles/laser_gfx"},
        {"the laser beam's collider object lost its collider", "obstacles/laser_gfx",
         [](engine::Value& laser) { child(laser, "BeamCollider").asMap().at("components").asList().clear(); },
         "obstacles/laser_gfx.json: /components/0/beamCollider: object 'BeamCollider' of template "
         "obstacles/laser_gfx has no Collider"},
        {"a laser part named wrongly", "obstacles/laser_gfx",
         [](engine::Value& laser) {
             // Only the second entry is spoiled. Indices count from zero, so the message ends in
             // parts/1.
             rootComponent(laser).at("parts").asList().at(1) = engine::Value("Rigth");
         },
         "obstacles/laser_gfx.json: /components/0/parts/1: no object 'Rigth' in template "
         "obstacles/laser_gfx"},
        {"the laser's beam collider left out, which no path would then prove", "obstacles/laser_gfx",
         [](engine::Value& laser) { rootComponent(laser).erase("beamCollider"); },
         "obstacles/laser_gfx.json: /components/0: missing field 'beamCollider' of LaserObstacleGFX"},
        {"a closing wall without its parts", "obstacles/closing_wall_gfx",
         [](engine::Value& wall) { rootComponent(wall).erase("parts"); },
         "obstacles/closing_wall_gfx.json: /components/0: missing field 'parts' of StandardObstacleGFX"},
        {"the spear's part lost its collider", "obstacles/spear_gfx",
         [](engine::Value& spear) { child(spear, "Spear").asMap().at("components").asList().clear(); },
         "obstacles/spear_gfx.json: /components/0/part: object 'Spear' of template obstacles/spear_gfx has "
         "no "
         "Collider"},
        {"a twin platform's right part named wrongly", "obstacles/platform_twin_gfx",
         [](engine::Value& twin) { rootComponent(twin).at("parts").asList().at(1) = engine::Value("Prat1"); },
         "obstacles/platform_twin_gfx.json: /components/0/parts/1: no object 'Prat1' in template "
         "obstacles/platform_twin_gfx"},
        {"the last blade's sub-visual is gone", "obstacles/platform_blades_gfx",
         [](engine::Value& blades) {
             // Removes the child without shortening subGfxs, so its third entry, index 2, is left
             // naming nothing.
             std::erase_if(blades.asMap().at("children").asList(), [](const engine::Value& entry) {
                 return entry.asMap().at("name").asString() == "Gfx2";
             });
         },
         "obstacles/platform_blades_gfx.json: /components/0/subGfxs/2: no object 'Gfx2' in template "
         "obstacles/platform_blades_gfx"},
        {"the bar's movement span lost its collider", "obstacles/platform_bar_gfx",
         [](engine::Value& bar) { child(bar, "Movement").asMap().at("components").asList().clear(); },
         "obstacles/platform_bar_gfx.json: /components/0/movement: object 'Movement' of template "
         "obstacles/platform_bar_gfx has no Collider"},
        {"narrow blades without their sub-visuals", "obstacles/platform_narrow_blades_gfx",
         [](engine::Value& blades) { rootComponent(blades).erase("subGfxs"); },
         "obstacles/platform_narrow_blades_gfx.json: /components/0: missing field 'subGfxs' of "
         "MultiPlatformObstacleGFX"},
        {"an orb carrier without its movement span", "collectables/carriers/orb",
         [](engine::Value& carrier) { rootComponent(carrier).erase("movement"); },
         "collectables/carriers/orb.json: /components/0: missing field 'movement' of "
         "CollectableMultiPlatformObstacleGFXTemplate"},
    };
    for (const Case& c : cases) {
        // Adds the fault's description to any failure below, since all cases share the same lines.
        SCOPED_TRACE(c.fault);
        engine::Value file = gameFile(c.file);
        c.edit(file);
        mountEdited(c.file, file);
        try {
            edited.check(entry(c.file));
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "the check passed";
        } catch (const engine::LoadError& e) {
            // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// The counterpart on unedited content: addresses of game objects are compared, so a reference must
// lead to the very object in this instance's tree, not to one that merely looks alike.
TEST_F(ObstacleVisualContentTest, TheVisualsTakeTheObjectsTheirFieldsName) {
    engine::GameObject& laser = gameVisual("obstacles/laser_gfx")();
    const auto& gfx = *laser.getComponent<game::LaserObstacleGFX>();
    // Checked with ASSERT because the next line indexes the list. The beam's collider is not
    // counted among the two parts.
    ASSERT_EQ(gfx.CollidersFromLeftToRight().size(), 2u);
    EXPECT_EQ(&gfx.CollidersFromLeftToRight()[1]->gameObject(),
              &laser.transform().find("Right")->gameObject());
    EXPECT_EQ(&gfx.LaserCollider()->gameObject(), &laser.transform().find("BeamCollider")->gameObject());
    // The beam's collider starts switched off in a newly built laser.
    EXPECT_FALSE(gfx.LaserCollider()->enabled());
    const auto* beam = laser.getComponentInChildren<game::LaserBeam>(true);
    // The component is found below the root, yet the path of its sparks is again looked up from
    // the root.
    EXPECT_EQ(&beam->RightChargeUpParticleSystem()->gameObject(),
              &laser.transform().find("Beam/ChargeRight")->gameObject());
    EXPECT_EQ(gfx.AmbientSound(), "ObstacleLaserHum");

    engine::GameObject& spear = gameVisual("obstacles/spear_gfx")();
    const auto& spearGfx = *spear.getComponent<game::SpearObstacleGFX>();
    ASSERT_EQ(spearGfx.CollidersFromLeftToRight().size(), 1u);
    EXPECT_EQ(&spearGfx.CollidersFromLeftToRight()[0]->gameObject(),
              &spear.transform().find("Spear")->gameObject());
    EXPECT_EQ(spearGfx.AmbientSound(), "ObstacleSpearHum");

    engine::GameObject& carrier = gameVisual("collectables/carriers/orb")();
    // Asked for by the base class, which is enough to reach the movement span and the colliders.
    const auto& carrierGfx = *carrier.getComponent<game::ObstacleGFXBase>();
    ASSERT_NE(carrierGfx.MovementCollider(), nullptr);
    EXPECT_EQ(&carrierGfx.MovementCollider()->gameObject(),
              &carrier.transform().find("Movement")->gameObject());
    EXPECT_FALSE(carrierGfx.MovementCollider()->enabled());
    // The movement span is held apart from the parts, so a carrier without parts reports an empty
    // list.
    EXPECT_TRUE(carrierGfx.CollidersFromLeftToRight().empty());
}

}  // namespace
}  // namespace worldtest
