// Fuzzes the readers of the player's progress document (the storage "qo"): whatever a stored document
// holds under any key, its typed reads, the ships' flags and counts and the challenges' states give a value
// or their default, never an exception or a crash. The input is the stored text of a document without a
// pass phrase.

#include "core/ChallengeManager.h"
#include "core/ShipsDataContainer.h"
#include "engine/Log.h"
#include "engine/Value.h"
#include "services/storage/Storage2.h"
#include "services/storage/StorageDocument.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The progress storage as a load leaves it, without the services around it.
class LoadedStorage : public services::Storage2 {
public:
    explicit LoadedStorage(engine::Map document) : Storage2("qo", std::nullopt, false) {
        setPostponeCheckInited(true);  // its readers read; nothing here starts or saves it
        setData(std::nullopt, std::move(document));
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setSink([](engine::LogLevel, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<engine::Map> document = services::StorageDocument::decode(text, std::nullopt, nullptr);
    if (!document) {
        return 0;
    }
    std::vector<std::string> ships = {"ze01", "ze02", "ka01"};
    if (const engine::Value* stored = document->find(core::ShipsDataContainer::KEY);
        stored && stored->isMap()) {
        for (const auto& [id, unused] : stored->asMap()) {
            ships.push_back(id);
        }
    }
    LoadedStorage st(std::move(*document));
    for (const char* key : {"or", "z", "arc", "dth", "pti", "sky", "sz_1", "ltm", "t", "in", "ris", "ais",
                            "snd", "scc", "2x", "ads", "notf"}) {
        static_cast<void>(st.get(key, std::int32_t{0}));
        static_cast<void>(st.get(key, std::int64_t{0}));
        static_cast<void>(st.get(key, false));
        static_cast<void>(st.get(key, engine::Value()));
    }
    core::ShipsDataContainer shipsData(st);
    for (const std::string& ship : ships) {
        static_cast<void>(shipsData.isShipAvailable(ship));
        static_cast<void>(shipsData.isShipSeen(ship, "ze01"));
        static_cast<void>(shipsData.getAdsSeen(ship));
    }
    core::ChallengeManager challenges(st);
    static_cast<void>(challenges.getUnlockedChallengesMeta());
    static_cast<void>(challenges.getFinishedChallengesCount(true));
    return 0;
}
