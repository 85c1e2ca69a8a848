#include "core/GCore.h"

#include "core/StoredMap.h"
#include "engine/Log.h"
#include "services/FBRequestManager.h"
#include "services/FBRequestStore.h"
#include "services/Settings.h"
#include "services/bridge/Ads.h"
#include "services/bridge/Misc.h"
#include "services/storage/CloudLogStorage2.h"
#include "services/storage/FBStorageProvider.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace core {

namespace {

std::unique_ptr<GCore>& instanceSlot() {
    static std::unique_ptr<GCore> instance;
    return instance;
}

// The setting naming the main (orb total) leaderboard.
constexpr const char* MAIN_LEADERBOARD_SETTING = "leaderboards.main";

}  // namespace

// ===== Creation
// =============================================================================================

GCore& GCore::get() {
    std::unique_ptr<GCore>& slot = instanceSlot();
    if (!slot) {
        slot = std::make_unique<GCore>(engine::RuntimeInfo::current());
    }
    return *slot;
}

void GCore::destroyInstance() {
    instanceSlot().reset();
}

GCore::GCore(const engine::RuntimeInfo& runtime) : BaseCore(runtime) {
    setShouldInitGameServices(1);
    std::vector<std::shared_ptr<services::BaseStorageProvider>> providers{
        std::make_shared<services::FBStorageProvider>()};
    progress = &dynamic_cast<services::CloudLogStorage2&>(initCloudStorage(
        STORAGE_NAME, services::Settings::build().text(PASS_SETTING), true, std::move(providers), false));
    progress->setOnDataUpdatedConflictCallback(
        [this](bool userChanged) { onProgressDataChanged(userChanged); },
        [this](services::CloudLogStorage2& ctl, engine::Map newData) {
            resolveTransactionsLogConflict(ctl, std::move(newData));
        });
    services::Ads& ads = getAds();
    ads.setRewardAdLoadedCB([this](bool loaded) { onRewardAdLoaded(loaded); });
    ads.setRewardAdShowCB([this](bool visible, bool completed) { onRewardAdShown(visible, completed); });
    // The achievement rules are bound here once they land; until then artefacts report to nobody.
    shipsDataContainer = std::make_unique<ShipsDataContainer>(*progress);
    artifactsManager = std::make_unique<ArtifactsManager>(
        *progress, [this] { return getSpecialCount() > ARTIFACTS_SPECIAL_COUNT; },
        [this] { return progress->get(KEY_ARTIFACTS_SEEN, false); }, [this] { return getOrbs(); }, nullptr);
    challengeManager = std::make_unique<ChallengeManager>(*progress);
}

GCore::~GCore() {
    // The storage's callbacks reach into this object; the storage itself lives in the facade.
    progress->setOnDataUpdatedConflictCallback(nullptr, nullptr);
    if (services::NComm::getInstance() != nullptr) {
        getAds().setRewardAdLoadedCB(nullptr);
        getAds().setRewardAdShowCB(nullptr);
    }
}

services::CloudLogStorage2& GCore::getTransactionsLog() const {
    return dynamic_cast<services::CloudLogStorage2&>(getStorage(STORAGE_NAME));
}

void GCore::initCore(DoneCB initCB) {
    BaseCore::initCore([this, initCB = std::move(initCB)] {
        getAds().rewardAdsAvailable([this, initCB](bool available) {
            rewardAdsAvailable = available;
            if (available) {
                getAds().loadReward();
            }
            getMisc().getPackageVersion(
                [this](const std::optional<std::string>& version) { buildVersion = version; });
            if (initCB) {
                initCB();
            }
            // The Facebook login handling is bound here once it lands.
            getMisc().askNotificationPermission();
        });
    });
}

void GCore::onProgressDataChanged(bool) {
    if (soundsCB) {
        soundsCB(getSoundState());
    }
    if (!hasGameStarted && updateDataCB) {
        updateDataCB();
    }
}

// ===== Progress accessors
// ===================================================================================

std::int32_t GCore::getOrbs() {
    const std::int32_t saved = progress->get(KEY_ORBS, std::int32_t{0});
    return std::max(saved, progress->getItemValue(ORBS_ITEM, 0));
}

void GCore::addOrbs(std::int32_t orbs, bool commit) {
    const std::int64_t sum = static_cast<std::int64_t>(getOrbs()) + orbs;
    const auto total = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    progress->set(KEY_ORBS, total);
    // The log keeps the change itself, so that orbs earned on two devices add up in a merge.
    progress->addTransaction(ORBS_ITEM, total);
    if (commit) {
        progress->commit();
    }
    submitOrbTotal(total);
}

void GCore::submitOrbTotal(std::int32_t total) {
    const services::Settings& settings = services::Settings::build();
    if (settings.has(MAIN_LEADERBOARD_SETTING)) {
        submitScore(settings.text(MAIN_LEADERBOARD_SETTING), total);
    }
}

std::int32_t GCore::getCurrentZone() {
    return progress->get(KEY_ZONE, std::int32_t{0});
}

void GCore::setCurrentZone(std::int32_t zone, std::int32_t orbsCollected) {
    if (getCurrentZone() >= zone) {
        return;
    }
    const std::int32_t unbanked = orbsCollected - orbsSavedOnPause;
    orbsSavedOnPause = orbsCollected;
    if (unbanked > 0) {
        addOrbs(unbanked, false);
    }
    progress->set(KEY_ZONE, zone);
    progress->commit();
}

std::string GCore::getCurrentShip() {
    const engine::Value saved = progress->get(KEY_CURRENT_SHIP, engine::Value(defaultShip));
    // Only a damaged save holds another kind; it reads as the default ship.
    const std::string ship = saved.isString() ? saved.asString() : defaultShip;
    if (!shipsManager) {
        return ship;
    }
    return shipsManager->checkShipAvailability(ship).value_or(defaultShip);
}

void GCore::setCurrentShip(const std::string& ship) {
    progress->setTimedValue(KEY_CURRENT_SHIP, ship);
    progress->commit();
}

bool GCore::hasCompletedTutorial() {
    return progress->get(KEY_TUTORIAL, false);
}

void GCore::setHasCompletedTutorial() {
    if (!hasCompletedTutorial()) {
        progress->set(KEY_TUTORIAL, true);
        progress->commit();
    }
}

bool GCore::hasWatchedIntro() {
    return progress->get(KEY_INTRO, false);
}

void GCore::setHasWatchedIntro() {
    if (!hasWatchedIntro()) {
        clearIntroAssetBundle = true;
        progress->set(KEY_INTRO, true);
        progress->commit();
    }
}

std::int32_t GCore::getArcadeScore() {
    return progress->get(KEY_ARCADE_SCORE, std::int32_t{0});
}

bool GCore::setArcadeScore(std::int32_t newScore, bool commit) {
    if (getArcadeScore() >= newScore) {
        return false;
    }
    progress->set(KEY_ARCADE_SCORE, newScore);
    if (commit) {
        progress->commit();
    }
    return true;
}

bool GCore::arcadeSeen() {
    return getOrbs() < ARCADE_SEEN_ORBS || progress->get(KEY_ARCADE_SEEN, false);
}

bool GCore::getSoundState() {
    return progress->get(KEY_SOUND, true);
}

std::int32_t GCore::getSpecialCount() {
    return progress->get(KEY_SPECIAL_COUNT, std::int32_t{0});
}

engine::Map GCore::getUnlockedChallenges() {
    return storedMap(*progress, KEY_UNLOCKED_CHALLENGES);
}

bool GCore::isChallengeUnlocked(const std::string& id) {
    return getUnlockedChallenges().contains(id);
}

void GCore::challengeUnlocked(const std::string& id, bool commit) {
    engine::Map unlocked = getUnlockedChallenges();
    if (unlocked.contains(id)) {
        return;
    }
    unlocked.set(id, false);
    progress->set(KEY_UNLOCKED_CHALLENGES, std::move(unlocked));
    if (commit) {
        progress->commit();
    }
}

void GCore::onChallengeUnlocked(const std::optional<std::string>& newChallengeId) {
    if (newChallengeId && !isChallengeUnlocked(*newChallengeId)) {
        challengeUnlocked(*newChallengeId, true);
    }
}

bool GCore::hasNewChallenge() {
    for (const auto& [id, seen] : getUnlockedChallenges()) {
        // A value of another kind (a damaged save) is not taken for a new challenge.
        if (seen.isBool() && !seen.asBool()) {
            return true;
        }
    }
    return false;
}

// ===== Lives
// ================================================================================================

bool GCore::hasLivesStartTime() {
    return progress->get(KEY_LIVES_TIME, std::int64_t{0}) != 0;
}

ProgressClock::TimePoint GCore::getLivesStartTime() {
    return ProgressClock::unpack(progress->get(KEY_LIVES_TIME, std::int64_t{0}));
}

void GCore::setLivesStartTime(bool clear) {
    // 64 bits also for 0, so that every reader finds one width.
    progress->setTimedValue(KEY_LIVES_TIME, clear ? std::int64_t{0} : ProgressClock::packNow());
}

void GCore::scheduleLivesNotification(std::int32_t scheduleInSeconds) {
    if (platform == services::NComm::Platform::iOS && isPlatformTV()) {
        return;
    }
    getMisc().scheduleNotification(NOTIFICATION_TITLE, livesRefilledLabel, std::nullopt, scheduleInSeconds,
                                   0);
}

void GCore::restartLivesHour() {
    scheduleLivesNotification(LIVES_NOTIFICATION_SECONDS);
    setLivesStartTime(false);
    progress->commit();
}

std::int32_t GCore::getLives(bool& refilled) {
    refilled = false;
    const std::int32_t count = progress->getItemValue(LIVES_ITEM, FULL_LIVES);
    if (count >= FULL_LIVES) {
        return count;
    }
    if (!hasLivesStartTime()) {
        // A merge can leave a low count without a refill start; it would never refill. The hour starts now.
        restartLivesHour();
        return count;
    }
    const double elapsed = std::chrono::duration<double>(ProgressClock::now() - getLivesStartTime()).count();
    if (elapsed < 0) {
        // The clock was set back past the start: without this the wait would grow by the clock change.
        restartLivesHour();
        return count;
    }
    if (elapsed + LIVES_REFILL_EARLY_SECONDS >= LIVES_REFILL_SECONDS) {
        refilled = true;
        setLives(FULL_LIVES, true);
        return FULL_LIVES;
    }
    return count;
}

std::int32_t GCore::getLives() {
    bool refilled = false;
    return getLives(refilled);
}

void GCore::setLives(std::int32_t value, bool commit) {
    if (value >= FULL_LIVES) {
        getMisc().stopNotification();
        setLivesStartTime(true);
    } else {
        scheduleLivesNotification(LIVES_NOTIFICATION_SECONDS);
        setLivesStartTime(false);
    }
    progress->addTransaction(LIVES_ITEM, value);
    if (commit) {
        progress->commit();
    }
}

GCore::Duration GCore::getLivesRemainingTime() {
    if (!hasLivesStartTime()) {
        return Duration::zero();
    }
    return getLivesStartTime() + std::chrono::seconds(LIVES_REFILL_SECONDS) - ProgressClock::now();
}

void GCore::watchAdForLives(BoolCB cb) {
    shipRewardAdCB = [this, cb = std::move(cb)](bool completed) {
        shipRewardAdCB = nullptr;
        if (completed) {
            setLives(getLives() + AD_LIVES, true);
        }
        if (cb) {
            cb(completed);
        }
    };
    showOrLoadRewardAd();
}

void GCore::showOrLoadRewardAd() {
    services::Ads& ads = getAds();
    if (ads.hasRewardAd()) {
        ads.showReward();
    } else {
        ads.loadReward();
    }
}

void GCore::onFoundLife() {
    setLives(getLives() + 1, true);
}

// ===== Rewarded ads
// =========================================================================================

void GCore::showShipRewardAd(Ship::Completion completion) {
    if (!rewardAdsAvailable) {
        completion(false);
        return;
    }
    shipRewardAdCB = [this, completion = std::move(completion)](bool completed) {
        shipRewardAdCB = nullptr;
        completion(completed);
    };
    showOrLoadRewardAd();
}

void GCore::onRewardAdLoaded(bool loaded) {
    if (!shipRewardAdCB) {
        return;
    }
    if (loaded) {
        getAds().showReward();
    } else {
        BoolCB pending = shipRewardAdCB;
        pending(false);
    }
}

void GCore::onRewardAdShown(bool visible, bool completed) {
    const bool soundOn = getSoundState();
    setBackActionEnabled(!visible);
    if (soundOn && soundsCB) {
        soundsCB(!visible);
    }
    if (visible) {
        return;
    }
    // The end-of-run bonus video takes precedence over a lives or ship ad.
    BoolCB pending = rewardAdFinishCB ? rewardAdFinishCB : shipRewardAdCB;
    if (pending) {
        pending(completed);
    }
}

// ===== Ships
// ================================================================================================

ShipsManager& GCore::getShipsManager() {
    if (!shipsManager) {
        throw std::logic_error("Ship catalogue used before the ship metadata was handed over");
    }
    return *shipsManager;
}

void GCore::setShipsAndArtifactsMetaData(const engine::Map& shipsData, const std::string& defaultShipId,
                                         const engine::Map& artifactsData) {
    if (shipsAlreadySet) {
        return;
    }
    shipsAlreadySet = true;
    defaultShip = defaultShipId;
    artifactsManager->setArtifactsMeta(artifactsData);
    shipsManager = std::make_unique<ShipsManager>(
        *shipsDataContainer, shipsData, [this] { return getOrbs(); }, isFBBackendAvailable(),
        isFBRequestsAvailable(), rewardAdsAvailable, defaultShip,
        [this](Ship::Completion completion) { showShipRewardAd(std::move(completion)); },
        [this](const std::string& kind, std::function<void(const std::optional<std::string>&)> endCB) {
            askFriendsForShip(kind, std::move(endCB));
        },
        getPlatform(), [this] { shipRewardAdCB = nullptr; });
    if (!heldFriendUnlocks.empty()) {
        std::vector<std::string> held;
        held.swap(heldFriendUnlocks);
        unlockShipsByFriends(held);
    }
}

void GCore::askFriendsForShip(const std::string& kind,
                              std::function<void(const std::optional<std::string>&)> endCB) {
    // Asking friends goes through the Facebook login and the friend-request manager, bound with the
    // Facebook features; until then a request ends at once, handing nothing over.
    engine::Log::info("Friend request '{}' not sent: Facebook requests are not bound", kind);
    if (endCB) {
        endCB(std::nullopt);
    }
}

void GCore::onFBRequestTypesCompleted(const std::vector<std::string>& types) {
    if (!shipsManager) {
        heldFriendUnlocks.insert(heldFriendUnlocks.end(), types.begin(), types.end());
        return;
    }
    unlockShipsByFriends(types);
}

void GCore::unlockShipsByFriends(const std::vector<std::string>& types) {
    std::vector<const Ship*> unlocked;
    for (const std::string& kind : types) {
        const Ship* ship = shipsManager->getShipByFBReqData(kind);
        if (!ship || ship->isAvailable()) {
            continue;
        }
        shipsDataContainer->setShipAvailable(*ship, currentPage == Pages::Hangar);
        unlocked.push_back(ship);
    }
    if (unlocked.empty()) {
        return;
    }
    progress->commit();
    for (const Ship* ship : unlocked) {
        if (fbShipUnlockedCB) {
            fbShipUnlockedCB(*ship);
        }
    }
}

// ===== Merge
// ================================================================================================

namespace {

bool isOneOf(std::string_view key, std::initializer_list<std::string_view> keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The kind a timed key must hold; none for "notf", which holds anything.
bool timedValueHasItsKind(std::string_view key, const engine::Value& value) {
    if (key == GCore::KEY_SOUND) {
        return value.isBool();
    }
    if (key == GCore::KEY_CURRENT_SHIP) {
        return value.isString();
    }
    if (key == GCore::KEY_LIVES_TIME) {
        return value.isInteger();
    }
    return true;
}

}  // namespace

void GCore::resolveTransactionsLogConflict(services::CloudLogStorage2& ctl, engine::Map newData) {
    for (const auto& [key, value] : newData) {
        try {
            if (isOneOf(key, {KEY_SOUND, KEY_NOTIFICATION, KEY_CURRENT_SHIP, KEY_LIVES_TIME})) {
                if (!timedValueHasItsKind(key, value)) {
                    engine::Log::warning("Progress merge skips '{}': a {} is not its kind", key,
                                         value.kindName());
                    continue;
                }
                ctl.mergeTimedValue(key, newData);
            } else if (isOneOf(key, {KEY_2X, KEY_TUTORIAL, KEY_INTRO, KEY_ARTIFACTS_SEEN, KEY_ARCADE_SEEN})) {
                ctl.mergeBool(key, value, true);
            } else if (key == KEY_ADS) {
                ctl.mergeBool(key, value, false);
            } else if (isOneOf(key, {KEY_ARCADE_SCORE, KEY_ORBS, KEY_ZONE, KEY_RUNS_ENDED, KEY_SECONDS_PLAYED,
                                     KEY_SEGMENTS_PASSED}) ||
                       key.starts_with(KEY_SHARE_ZONE_PREFIX)) {
                ctl.mergeBiggerInt(key, value);
            } else if (isOneOf(key, {ShipsDataContainer::KEY, KEY_FRIEND_REQUESTS, ArtifactsManager::KEY,
                                     ChallengeManager::KEY})) {
                if (!value.isMap()) {
                    engine::Log::warning("Progress merge skips '{}': expected a map, found a {}", key,
                                         value.kindName());
                    continue;
                }
                const engine::Map& map = value.asMap();
                if (key == ShipsDataContainer::KEY) {
                    shipsDataContainer->mergeData(map);
                } else if (key == KEY_FRIEND_REQUESTS) {
                    mergeFriendRequests(map);
                } else if (key == ArtifactsManager::KEY) {
                    artifactsManager->mergeData(map);
                } else {
                    challengeManager->merge(map);
                }
            } else if (key == KEY_UNLOCKED_CHALLENGES) {
                mergeUnlockedChallenges(value);
            } else if (key == KEY_SPECIAL_COUNT) {
                // Taking only an absent count would close the artefact section on the device behind.
                mergeBiggerLong(ctl, key, value);
            } else {
                ctl.mergeOther(key, value);
            }
        } catch (const std::exception& e) {
            // A damaged local value (the other side's is checked above): this key is left as it is.
            engine::Log::warning("Progress merge skips '{}': {}", key, e.what());
        }
    }
    reconcileOrbTotal(ctl);
}

void GCore::mergeBiggerLong(services::CloudLogStorage2& ctl, const std::string& key,
                            const engine::Value& value) {
    if (!value.isInteger()) {
        engine::Log::warning("Progress merge skips '{}': expected an integer, found a {}", key,
                             value.kindName());
        return;
    }
    const engine::Value local = ctl.get(key, engine::Value());
    if (local.isNull() || services::Storage2::toLong(local) < value.toLong()) {
        ctl.set(key, value.toLong());
    }
}

void GCore::mergeUnlockedChallenges(const engine::Value& value) {
    if (!value.isMap()) {
        engine::Log::warning("Progress merge skips '{}': expected a map, found a {}", KEY_UNLOCKED_CHALLENGES,
                             value.kindName());
        return;
    }
    engine::Map local = getUnlockedChallenges();
    for (const auto& [id, flag] : value.asMap()) {
        if (!flag.isBool()) {
            engine::Log::warning("Progress merge skips unlocked challenge '{}': expected a bool, found a {}",
                                 id, flag.kindName());
            continue;
        }
        const engine::Value* mine = local.find(id);
        if (!mine) {
            local.set(id, flag);
        } else if (flag.asBool()) {
            local.set(id, true);
        }
    }
    progress->set(KEY_UNLOCKED_CHALLENGES, std::move(local));
}

void GCore::mergeFriendRequests(const engine::Map& other) {
    services::FBRequestHandler& handler = getFBRequestManager();
    if (auto* manager = dynamic_cast<services::FBRequestManager*>(&handler);
        manager && manager->hasFriendRequestCB()) {
        manager->mergeData(other);
        return;
    }
    // Before the friend-request manager is bound (a merge during start-up) the stores are joined here, so
    // that no friend's request is lost; types already reached are sorted out when the manager checks.
    const engine::Value local = progress->get(KEY_FRIEND_REQUESTS, engine::Value());
    services::FBRequestStore store =
        local.isMap() ? services::FBRequestStore(local) : services::FBRequestStore();
    store.merge(other, [](const std::string&) { return false; });
    progress->set(KEY_FRIEND_REQUESTS, store.data());
}

void GCore::reconcileOrbTotal(services::CloudLogStorage2& ctl) {
    std::int32_t saved = 0;
    try {
        saved = ctl.get(KEY_ORBS, std::int32_t{0});
    } catch (const std::exception& e) {
        engine::Log::warning("Progress merge: the orb total '{}' is unusable ({}); the log's total is kept",
                             KEY_ORBS, e.what());
    }
    const std::int32_t logged = ctl.getItemValue(ORBS_ITEM, 0);
    const std::int32_t total = std::max(saved, logged);
    if (saved != total) {
        ctl.set(KEY_ORBS, total);
    }
    if (logged != total) {
        ctl.addTransaction(ORBS_ITEM, total);
    }
}

}  // namespace core
