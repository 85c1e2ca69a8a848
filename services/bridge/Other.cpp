/*
 * Plays the native side of the bridge with sample data. send picks the component, answerGameLib
 * and answerMisc pick the answer by command, and reply passes it to onNativeMessage before send
 * returns. Callbacks may therefore send again while a request is still being answered, so the
 * counters behind the staged failures are changed before the reply goes out. Data maps built here
 * are locals, handed over by pointer for the length of the reply call only.
 */
#include "services/bridge/Other.h"

#include "services/bridge/Ads.h"
#include "services/bridge/GameLib.h"
#include "services/bridge/Misc.h"
#include "services/bridge/Network.h"

#include <algorithm>

namespace services {

namespace {

// Made once with tools/make_sample_avatar.py.
constexpr const char* SAMPLE_AVATAR =
    "iVBORw0KGgoAAAANSUhEUgAAABQAAAAUCAIAAAAC64paAAAAU0lEQVR42mPQcFtANmKgsuZfJ2ywIsKacenEqp+BeJ2Y+"
    "hlI0ommnwFTpwgY4BcZhJqJ9/ag0jxNTg6I8IsQ0IyJcGqmKJFQmjwpzRiUZkn6lSQAn9ZNV2T7qwkAAAAASUVORK5CYII=";

// Length of the sample board and upper limit for the paging in GET_SCORES. sampleBoard must build
// exactly this many entries, as the page iterators are computed from this constant and not from
// the list's size.
constexpr std::int32_t BOARD_SIZE = 32;
// The discovery request of the LAN protocol; no component of this system sends it.
constexpr std::int32_t NETWORK_DISCOVER = 4;

engine::Map sampleUser() {
    return engine::Map{{"i", "local-player"}, {"n", "Local Player"}, {"p", Other::getTestAvatar()}};
}

// Builds the board in rank order. The entry at index 1 doubles as the local user's own score in
// GET_SCORE, so its place matters.
engine::List sampleBoard() {
    engine::List board;
    board.reserve(BOARD_SIZE);
    board.emplace_back(Other::compileScore(2495, 1, 3.0, "Sample Leader", "sample-leader"));
    board.emplace_back(Other::compileScore(1337, 2, 12.0, "Sample Runner", "sample-runner"));
    // The two entries above take ranks 1 and 2, so 30 remain. k = 0 gives score 1337 at rank 3 and
    // k = 29 gives 1308 at rank 32; scores never rise as the rank number grows.
    for (std::int32_t k = 0; k < BOARD_SIZE - 2; ++k) {
        board.emplace_back(Other::compileScore(1337 - k, k + 3, 12.0, "Sample Player " + std::to_string(k),
                                               "sample-player-" + std::to_string(k)));
    }
    return board;
}

// GET_SCORES aside, this is the other list answer. The id "id2" must stay in step with the image
// reply in LOAD_ACHIEVEMENTS, and only the hidden entry carries "s".
engine::List sampleAchievements() {
    return engine::List{
        engine::Map{
            {"i", "id1"}, {"p", 0}, {"n", "First steps"}, {"d", "A sample achievement."}, {"x", "50"}},
        engine::Map{
            {"i", "id2"}, {"p", 100}, {"n", "Completed"}, {"d", "A sample achievement, done."}, {"x", "100"}},
        engine::Map{{"i", "id3"},
                    {"p", 0},
                    {"s", 1},
                    {"n", "Hidden"},
                    {"d", "A secret sample achievement."},
                    {"x", "--"}},
    };
}

}  // namespace

const std::string& Other::getTestAvatar() {
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const std::string avatar(SAMPLE_AVATAR);
    return avatar;
}

engine::Map Other::compileScore(std::int64_t score, std::int32_t rank, double per, const std::string& name,
                                const std::string& id) {
    return engine::Map{{"s", score}, {"r", rank}, {"p", per}, {"u", name}, {"i", id}};
}

void Other::send(std::int32_t component, std::int32_t command, std::int32_t reqId, std::int32_t arg1,
                 std::int32_t arg2, const engine::Map* data) {
    switch (component) {
        case COMP_GAME_LIB:
            answerGameLib(command, reqId, arg1, arg2, data);
            break;
        case COMP_MISC:
            answerMisc(command, reqId);
            break;
        case COMP_ADS:
            if (command == Ads::ADS_REWARD_AVAILABLE) {
                // ERROR in arg1 reads as false: no reward is available.
                reply(COMP_ADS, Ads::R_ADS_REWARD_AVAILABLE, reqId, BaseComp::ERROR, 0);
            }
            break;
        case COMP_NETWORK:
            if (command == NETWORK_DISCOVER) {
                // The state must come first and be OK: Network clears its discovery callback on a
                // failed state, and the service that follows would then be ignored. No
                // SERVICE_LIST_END is sent after it.
                reply(COMP_NETWORK, Network::R_NETWORK_DISCOVERY_STATE, reqId, BaseComp::OK, 0);
                const engine::Map service{{"n", "Quorvel sample service"}, {"a", "192.168.1.255"}};
                reply(COMP_NETWORK, Network::R_NETWORK_SERVICE_FOUND, reqId, BaseComp::OK, 1337, &service);
            }
            break;
        default:
            // The store page, the share sheet and the custom component get no answer.
            break;
    }
}

// Login, stored data and achievement images are answered with reqId 0, so not tied to a request;
// the other answers return the request's reqId.
void Other::answerGameLib(std::int32_t command, std::int32_t reqId, std::int32_t arg1, std::int32_t arg2,
                          const engine::Map* data) {
    switch (command) {
        case GameLib::INIT_LOGIN:
            reply(COMP_GAME_LIB, GameLib::R_LOGIN, 0, GameLib::LOGIN_NO, 0);
            break;
        case GameLib::AUTH_USER: {
            // Counted before the reply, so a sign-in repeated from within the failure callback
            // already succeeds. Both outcomes carry "z", which the INIT_LOGIN answer lacks.
            ++testLogin;
            if (testLogin == 1) {
                const engine::Map failed{{"z", "1"}};
                reply(COMP_GAME_LIB, GameLib::R_LOGIN, 0, BaseComp::ERROR, 0, &failed);
            } else {
                engine::Map user = sampleUser();
                user.set("z", "1");
                reply(COMP_GAME_LIB, GameLib::R_LOGIN, 0, BaseComp::OK, 0, &user);
            }
            break;
        }
        case GameLib::GET_SCORE:
            // With arg1 at 1 the answer is a success without an entry; otherwise it is the entry
            // of rank 2, score 1337.
            if (arg1 == 1) {
                reply(COMP_GAME_LIB, GameLib::R_GET_SCORE, reqId, BaseComp::OK, 0);
            } else {
                // The board is a temporary that ends with this statement, so the entry is taken as
                // a map of its own.
                const engine::Map own = sampleBoard()[1].asMap();
                reply(COMP_GAME_LIB, GameLib::R_GET_SCORE, reqId, BaseComp::OK, 0, &own);
            }
            break;
        case GameLib::LOAD_ACHIEVEMENTS: {
            const bool withImages = arg1 == 1;
            // Only loads with images are counted, so a plain load neither fails nor uses up the
            // staged failure.
            if (withImages) {
                ++testGetAchievements;
                if (testGetAchievements == 1) {
                    reply(COMP_GAME_LIB, GameLib::R_LOAD_ACHIEVEMENTS, reqId, BaseComp::ERROR, 0);
                    break;
                }
            }
            const engine::Map list{{"l", sampleAchievements()}};
            reply(COMP_GAME_LIB, GameLib::R_LOAD_ACHIEVEMENTS, reqId, BaseComp::OK, 0, &list);
            // The list goes out before the image, so the achievement is known when its picture
            // arrives. The request's arg2 comes back as arg1 of the image reply, and only "id2"
            // gets a picture.
            if (withImages) {
                const engine::Map image{{"i", "id2"}, {"d", getTestAvatar()}};
                reply(COMP_GAME_LIB, GameLib::R_GET_ACHIEVEMENTS_IMAGES, 0, arg2, 0, &image);
            }
            break;
        }
        case GameLib::IS_AVAILABLE:
            reply(COMP_GAME_LIB, GameLib::R_IS_AVAILABLE, reqId, BaseComp::OK, 0);
            break;
        case GameLib::GET_SCORES: {
            const engine::List board = sampleBoard();
            // A request without "f" throws to the caller before any answer.
            if (data == nullptr) {
                throw engine::KeyNotFound("GET_SCORES request without data");
            }
            const bool friends = !data->at("f").asString().empty();
            // arg1 is the number of entries to skip and arg2 the page size, where 0 or less means
            // all the rest. Skip 25 with size 10 leaves 7 available, so the count is 7. A negative
            // skip becomes 0, and one above 32 becomes 32 and gives an empty page. The clamping
            // keeps both iterators below within the board.
            const std::int32_t skip = std::clamp(arg1, 0, BOARD_SIZE);
            const std::int32_t available = BOARD_SIZE - skip;
            const std::int32_t count = arg2 <= 0 ? available : std::min(arg2, available);
            // A first page (skip 0) or a request with an empty "f" does not use up this failure.
            // The flag is set before the reply, so a retry from the callback gets its page.
            if (skip >= 1 && friends && testGetScores == 0) {
                testGetScores = 1;
                reply(COMP_GAME_LIB, GameLib::R_GET_SCORES, reqId, BaseComp::ERROR, 0);
                break;
            }
            engine::List page(board.begin() + skip, board.begin() + skip + count);
            const engine::Map result{{"l", std::move(page)}};
            // arg2 tells whether entries remain after this page: skip 0 with count 10 gives 1,
            // skip 25 with count 7 reaches 32 and gives 0.
            reply(COMP_GAME_LIB, GameLib::R_GET_SCORES, reqId, BaseComp::OK,
                  skip + count < BOARD_SIZE ? 1 : 0, &result);
            break;
        }
        case GameLib::GET_STORAGE_DATA:
            // Echoes the request ("n", "i", no "s"): a successful load that found nothing stored.
            reply(COMP_GAME_LIB, GameLib::R_GET_STORAGE_DATA, 0, BaseComp::OK, 0, data);
            break;
        // Reports success but keeps nothing, so a later load still finds no stored data.
        case GameLib::SET_STORAGE_DATA:
            reply(COMP_GAME_LIB, GameLib::R_SET_STORAGE_DATA, reqId, BaseComp::OK, 0);
            break;
        case GameLib::IS_STORAGE_AVAILABLE:
            reply(COMP_GAME_LIB, GameLib::R_IS_STORAGE_AVAILABLE, reqId, BaseComp::ERROR, 0);
            break;
        default:
            break;
    }
}

// Answers with fixed values that stand for a plain desktop; a command not listed gets no reply.
void Other::answerMisc(std::int32_t command, std::int32_t reqId) {
    switch (command) {
        case Misc::MISC_GET_PLATFORM_VARIANT:
            reply(COMP_MISC, Misc::R_MISC_GET_PLATFORM_VARIANT, reqId, Misc::PLATFORM_VARIANT_NONE,
                  Misc::PLATFORM_VARIANT_NONE);
            break;
        case Misc::MISC_PLATFORM_HARDWARE:
            reply(COMP_MISC, Misc::R_MISC_PLATFORM_HARDWARE, reqId, BaseComp::ERROR, BaseComp::ERROR);
            break;
        // The answer is the text under "v"; both integers stay 0.
        case Misc::MISC_GET_PACKAGE_VERSION: {
            const engine::Map version{{"v", "0.0.0-local"}};
            reply(COMP_MISC, Misc::R_MISC_GET_PACKAGE_VERSION, reqId, 0, 0, &version);
            break;
        }
        case Misc::MISC_RATE_AVAILABLE:
            reply(COMP_MISC, Misc::R_MISC_RATE_AVAILABLE, reqId, BaseComp::ERROR, 0);
            break;
        case Misc::MISC_CONNECTED_DISPLAY_INFO:
            reply(COMP_MISC, Misc::R_MISC_CONNECTED_DISPLAY_INFO, reqId, BaseComp::ERROR, 0);
            break;
        default:
            break;
    }
}

}  // namespace services
