/*
 * Joins progress storage, rewarded ads, Facebook, achievements, ships, artefacts and challenges in
 * one process-wide object. A run begins in one of three start methods, which share beginRun, and
 * finishes in the end method of its mode; a campaign end with a callback then picks one offer as a
 * GameEndedResult. Orbs and lives also go through the storage's transaction log, and many setters
 * leave the commit to their caller. Ad and login outcomes arrive later through stored callbacks
 * that clear their own slot. The last part merges another version of the progress key by key.
 */
#include "core/GCore.h"

#include "core/StoredMap.h"
#include "core/ZoneRewardTables.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "services/FBRequestManager.h"
#include "services/FBRequestStore.h"
#include "services/Settings.h"
#include "services/assets/AssetBundleManager.h"
#include "services/bridge/Ads.h"
#include "services/bridge/Misc.h"
#include "services/bridge/NComm.h"
#include "services/bridge/Social.h"
#include "services/bridge/ThreadBehaviour.h"
#include "services/storage/CloudLogStorage2.h"
#include "services/storage/FBStorageProvider.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace core {

namespace {

std::unique_ptr<GCore>& instanceSlot() {
    // The bridge's slot is made first so that it is destroyed after this one at exit: a core that ends
    // then still lets go of the bridge's callbacks.
    static const bool bridgeFirst = (services::NComm::getInstance(), true);
    (void)bridgeFirst;
    // Function-local statics are built on first use and destroyed in the reverse order of their
    // construction, which is why the order of these two statics matters.
    static std::unique_ptr<GCore> instance;
    return instance;
}

// The misc storage's flag of the given Facebook login reward.
constexpr const char* KEY_FB_LOGIN_ORBS = "fbo";
constexpr const char* MARKET_PROTOCOL = "quorvel";
constexpr const char* SHARE_TITLE = "Check out Quorvel";
constexpr std::string_view SHARE_PATH = "/fb_services/fb_share.php";
constexpr const char* FB_REQ_3_500 = "fb_3_500";
constexpr const char* FB_REQ_6_100 = "fb_6_100";

// The end-of-run offer.
constexpr std::int32_t BONUS_VIDEO_ORBS = 50;
constexpr std::int32_t BONUS_VIDEO_FEW_ORBS = 20;
// Compared with >, so the count has to reach 4.
constexpr std::int32_t BONUS_VIDEO_FEW_ORBS_AFTER_RUNS = 3;
constexpr std::int32_t RATE_AFTER_RUNS = 10;
// Compared with >, as FB_LOGIN_AFTER_RUNS is, so both are first met at the tenth counted run end,
// the same run as RATE_AFTER_RUNS, which is compared with >=.
constexpr std::int32_t SHARE_AFTER_RUNS = 9;
constexpr std::int32_t SHARES_PER_ZONE = 3;
constexpr std::int32_t FB_LOGIN_AFTER_RUNS = 9;
constexpr double RATE_COMPLETION_SECONDS = 1.5;
// From this saved zone on, campaign runs count toward the special section.
constexpr std::int32_t SPECIAL_ZONE = 5;
// Above this zone the share count has no limit.
constexpr std::int32_t LAST_LIMITED_SHARE_ZONE = 4;

}  // namespace

// ===== Creation
// =============================================================================================

GCore& GCore::get() {
    std::unique_ptr<GCore>& slot = instanceSlot();
    if (!slot) {
        // The slot is filled only after the constructor has returned. Code that runs inside the
        // constructor must not call get(): it would find the slot empty and start building another
        // core.
        slot = std::make_unique<GCore>(engine::RuntimeInfo::current());
    }
    return *slot;
}

void GCore::destroyInstance() {
    // reset() empties the pointer before it deletes the object, so exists() is already false while
    // the destructor runs, and a get() afterwards builds a new core.
    instanceSlot().reset();
}

bool GCore::exists() {
    return instanceSlot() != nullptr;
}

// The order of construction matters: progress has to be set before the ship, artefact and
// challenge objects that take a reference to it, and the achievements manager has to exist before
// its raw pointer is given to the artefact manager as the listener.
GCore::GCore(const engine::RuntimeInfo& runtime) : BaseCore(runtime) {
    setShouldInitGameServices(1);
    std::vector<std::shared_ptr<services::BaseStorageProvider>> providers{
        std::make_shared<services::FBStorageProvider>()};
    // The cast to a reference throws std::bad_cast if the storage made here is of another class,
    // so progress is never null once the constructor is past this statement.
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
    achievementsManager = std::make_unique<AchievementsManager>(*this);
    shipsDataContainer = std::make_unique<ShipsDataContainer>(*progress);
    // The artefact manager gets functions instead of values, so each query sees the current count,
    // flag and orb total. The section opens only when the special count is greater than
    // ARTIFACTS_SPECIAL_COUNT; runs alone stop at exactly that number, and enteredSpecial makes
    // the step beyond it.
    artifactsManager = std::make_unique<ArtifactsManager>(
        *progress, [this] { return getSpecialCount() > ARTIFACTS_SPECIAL_COUNT; },
        [this] { return progress->get(KEY_ARTIFACTS_SEEN, false); }, [this] { return getOrbs(); },
        achievementsManager.get());
    challengeManager = std::make_unique<ChallengeManager>(*progress);
    // The facade became active in its own constructor, before this object's resume could run; it runs now.
    if (isActive()) {
        resumed();
    }
}

GCore::~GCore() {
    // The storage's callbacks reach into this object; the storage itself lives in the facade.
    progress->setOnDataUpdatedConflictCallback(nullptr, nullptr);
    // The two ad callbacks capture this as well and must not outlive the object. They are reached
    // through the bridge, so they are cleared only while it has an instance.
    if (services::NComm::getInstance() != nullptr) {
        getAds().setRewardAdLoadedCB(nullptr);
        getAds().setRewardAdShowCB(nullptr);
    }
}

services::CloudLogStorage2& GCore::getTransactionsLog() const {
    return dynamic_cast<services::CloudLogStorage2&>(getStorage(STORAGE_NAME));
}

void GCore::initCore(DoneCB initCB) {
    // The steps are nested because each waits for the answer before it: the base start-up, then
    // the question whether rewarded ads exist. initCB can therefore rely on rewardAdsAvailable,
    // but not on buildVersion, which has a callback of its own.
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
            initFBLoginCallback();
            getMisc().askNotificationPermission();
        });
    });
}

void GCore::onProgressDataChanged(bool) {
    // The incoming data may carry another sound setting, so the sound callback is told even during
    // a run. The general refresh is held back while a run is on, so that it does not disturb the
    // game.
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
    // The total is held twice, as a plain value and as the item total of the log, and the larger
    // one counts: 120 saved and 150 logged reads as 150. Whoever lowers the total has to write
    // both, or the higher one stays in force.
    return std::max(saved, progress->getItemValue(ORBS_ITEM, 0));
}

void GCore::addOrbs(std::int32_t orbs, bool commit) {
    // Added in 64 bits and then clamped, since signed 32-bit overflow is undefined: 2147483600 +
    // 100 ends at 2147483647. A negative amount takes orbs away.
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
    submitScore(getMainLeaderboardId(false), total);
}

std::int32_t GCore::getCurrentZone() {
    return progress->get(KEY_ZONE, std::int32_t{0});
}

void GCore::setCurrentZone(std::int32_t zone, std::int32_t orbsCollected) {
    // The zone only moves forward; an equal or lower one returns before any orbs are touched, and
    // these are then banked by a pause or by the run's end.
    if (getCurrentZone() >= zone) {
        return;
    }
    // orbsCollected is the running total of the run, so the part already banked is taken off: with
    // 30 saved on pause and 45 now, 15 are added. The marker moves along, or the run's end would
    // pay those 15 again. Orbs and zone share the one commit below.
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
    // Without the catalogue availability can't be checked, so the saved id is returned unchanged.
    // Once the catalogue exists, a ship it does not confirm is replaced by the default one.
    if (!shipsManager) {
        return ship;
    }
    return shipsManager->checkShipAvailability(ship).value_or(defaultShip);
}

void GCore::setCurrentShip(const std::string& ship) {
    // Stored as a timed value because the merge passes this key to mergeTimedValue; the sound
    // setting and the lives start time are stored the same way.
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
        // Set only by the call that first records the intro. The next campaign start sees it,
        // unloads the intro bundle and clears it again.
        clearIntroAssetBundle = true;
        progress->set(KEY_INTRO, true);
        progress->commit();
    }
}

std::int32_t GCore::getArcadeScore() {
    return progress->get(KEY_ARCADE_SCORE, std::int32_t{0});
}

bool GCore::setArcadeScore(std::int32_t newScore, bool commit) {
    // An equal score is no new best. With commit false a true result tells the caller that a
    // commit is still due, which is how onGameEndedArcade uses it.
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
    // Below the orb threshold the mode also counts as seen. This keeps the end-of-run offer from
    // announcing it too early, and it means that opening the arcade page with too few orbs saves
    // nothing.
    return getOrbs() < ARCADE_SEEN_ORBS || progress->get(KEY_ARCADE_SEEN, false);
}

bool GCore::getSoundState() {
    return progress->get(KEY_SOUND, true);
}

std::int64_t GCore::getSpecialCount() {
    return progress->get(KEY_SPECIAL_COUNT, std::int64_t{0});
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
    // The value is the "seen" flag: false until the Challenges page is opened. The check above
    // leaves known ids alone, so a second unlock does not make a seen challenge new again.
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
    // Starts the wait anew with its notification and leaves the number of lives as it is. It
    // commits by itself, because getLives calls it from what looks like a plain query.
    scheduleLivesNotification(LIVES_NOTIFICATION_SECONDS);
    setLivesStartTime(false);
    progress->commit();
}

// A query that may write: it can restart the wait or carry out the refill, and commits in both
// cases. A count that was never saved reads as full. refilled is true only for the one call that
// does the refill, so a call of the overload without the flag can use up that news.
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
    // The refill is due LIVES_REFILL_EARLY_SECONDS before the full time, so getLivesRemainingTime
    // may still have shown a small rest just before it happens.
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
    // Any count below full schedules the notification and starts the wait from now, also when the
    // count has just gone up. A count at or above full clears both; a count above full is kept and
    // not cut down.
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
    // Becomes negative when the time has run out and nothing has asked for the lives since.
    // Calling getLives first carries out a due refill, which clears the start time and makes this
    // zero.
    return getLivesStartTime() + std::chrono::seconds(LIVES_REFILL_SECONDS) - ProgressClock::now();
}

void GCore::watchAdForLives(BoolCB cb) {
    // Without rewarded ads (the desktop) no ad would ever come: the outcome is known now.
    if (!rewardAdsAvailable) {
        if (cb) {
            cb(false);
        }
        return;
    }
    // Lives ads and ship ads share this one slot, so a new request replaces a pending one, whose
    // callback is then not called. The slot has to be filled before showOrLoadRewardAd runs, since
    // the ad callbacks look there for the receiver.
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
        // Nothing is shown yet on this path. When the ad arrives, onRewardAdLoaded finds the
        // pending shipRewardAdCB and shows it, or reports false if loading failed.
        ads.loadReward();
    }
}

void GCore::onFoundLife() {
    setLives(getLives() + 1, true);
}

// ===== Runs
// =================================================================================================

void GCore::beginRun() {
    // Each start method calls this before it changes anything, so a second start without an end
    // throws and leaves the state of the current run intact.
    if (hasGameStarted) {
        throw std::logic_error("Game has already started! WTF?");
    }
    // A ship or lives ad still pending from the screens is forgotten, and so is a bonus video whose
    // closing never arrived: its completion would otherwise take the next ad's outcome.
    shipRewardAdCB = nullptr;
    rewardAdFinishCB = nullptr;
}

void GCore::suppressFBPrompts(bool suppress) {
    suppressFBAskLoginAndRequestData(suppress);
}

void GCore::onGameStarted() {
    beginRun();
    if (clearIntroAssetBundle) {
        clearIntroAssetBundle = false;
        getAssetBundleManager().unload("intro", true);
    }
    hasGameStarted = true;
    isInArcadeMode = false;
    inChallengeMode = false;
    // The marker belongs to one run. If it kept the last run's value, the first orbs of this run
    // would be taken for banked ones and lost.
    orbsSavedOnPause = 0;
    suppressFBPrompts(true);
    // Kept apart because setCurrentZone can raise the zone during the run, while the bonus video
    // at the end is decided and paid by the zone the run started in.
    startZone = getCurrentZone();
    // The end-of-run video is offered only from start zone 1 on and only if an ad is ready by
    // then, so loading begins now.
    if (startZone > 0 && rewardAdsAvailable && !getAds().hasRewardAd()) {
        getAds().loadReward();
    }
}

void GCore::onGameStartedArcade() {
    beginRun();
    hasGameStarted = true;
    isInArcadeMode = true;
    inChallengeMode = false;
    suppressFBPrompts(true);
    // The life is paid and committed at the start, so leaving the run or closing the game does not
    // save it.
    setLives(getLives() - 1, true);
}

void GCore::onGameStartedChallenge(const std::string& challengeId) {
    beginRun();
    hasGameStarted = true;
    isInArcadeMode = false;
    inChallengeMode = true;
    startChallengeId = challengeId;
    suppressFBPrompts(true);
    // Paid at the start as in the arcade mode, but onGameEndedChallenge gives this life back when
    // the challenge is completed.
    setLives(getLives() - 1, true);
}

void GCore::onGamePaused(std::int32_t orbsCollected) {
    // Only a campaign run banks orbs; neither the arcade nor the challenge end method adds the
    // orbs collected.
    if (!hasGameStarted || isInArcadeMode || inChallengeMode) {
        return;
    }
    // Banks only what is new since the last pause: pausing at 30 adds 30, pausing again at 42 adds
    // 12, and ending at 50 adds the last 8. The commit keeps these orbs even if the paused game is
    // never resumed.
    const std::int32_t difference = orbsCollected - orbsSavedOnPause;
    orbsSavedOnPause = orbsCollected;
    if (difference > 0) {
        addOrbs(difference, true);
    }
}

void GCore::gameEndedInternal(std::int32_t orbsCollected, float playTime, std::int32_t multiplier,
                              std::int32_t segmentsPassed) {
    if (!hasGameStarted) {
        throw std::logic_error("Game has not been started! WTF?");
    }
    hasGameStarted = false;
    bool mustCommit = false;
    // Only the rest since the last pause or zone change is added. Nothing is committed yet, so
    // that orbs, achievement data and the special count go out with one commit.
    if (orbsCollected > 0 && orbsCollected > orbsSavedOnPause) {
        addOrbs(orbsCollected - orbsSavedOnPause, false);
        orbsSavedOnPause = orbsCollected;
        mustCommit = true;
    }
    // The default rounding mode rounds ties to even.
    const auto seconds = static_cast<std::int32_t>(std::nearbyint(playTime));
    // A true result means that the achievements changed the progress storage and need the commit
    // below.
    if (achievementsManager->onGameEnded(*progress, orbsCollected, seconds, multiplier, segmentsPassed)) {
        mustCommit = true;
    }
    // From the special zone on each campaign end counts, except while the count stands at exactly
    // ARTIFACTS_SPECIAL_COUNT. There it waits for enteredSpecial, whose extra step opens the
    // artefact section; after that, runs count again. The commit here also covers the orbs and
    // achievements above, hence the early return.
    if (getCurrentZone() >= SPECIAL_ZONE && getSpecialCount() != ARTIFACTS_SPECIAL_COUNT) {
        incrSpecial();
        progress->commit();
        return;
    }
    if (mustCommit) {
        progress->commit();
    }
}

void GCore::incrSpecial() {
    progress->set(KEY_SPECIAL_COUNT, getSpecialCount() + 1);
}

void GCore::enteredSpecial() {
    incrSpecial();
    // incrSpecial does not commit, so this saves the step. It comes before the report, so the
    // count is already saved when the achievement is told.
    progress->commit();
    achievementsManager->reportEye();
}

void GCore::onGameEnded(std::int32_t orbsCollected, float playTime, std::int32_t multiplier,
                        std::int32_t segmentsPassed) {
    gameEndedInternal(orbsCollected, playTime, multiplier, segmentsPassed);
}

void GCore::onGameEnded(std::int32_t orbsCollected, GameEndedCB endGameCB, float playTime,
                        std::int32_t multiplier, std::int32_t segmentsPassed, bool arcadeUnlocked,
                        const std::optional<std::string>& newChallengeId) {
    gameEndedInternal(orbsCollected, playTime, multiplier, segmentsPassed);
    if (suppressedPrize > 0) {
        // These orbs were added when the friends' target was reached; only the notice was held
        // back during the run. The field is cleared before the callback, so a call made from
        // inside it can't announce the same prize twice.
        const std::int32_t prize = suppressedPrize;
        suppressedPrize = 0;
        if (onFBPriceCB) {
            onFBPriceCB(prize);
        }
    }
    if (auto* manager = dynamic_cast<services::FBRequestManager*>(&getFBRequestManager())) {
        manager->checkCompletedRequests();
    }
    getGameEndedResult(orbsCollected, arcadeUnlocked, newChallengeId, endGameCB);
}

void GCore::onGameEndedArcade(std::int32_t arcadeScore, ArcadeEndedCB endedArcadeCB) {
    if (!hasGameStarted) {
        throw std::logic_error("Game has not been started! WTF?");
    }
    hasGameStarted = false;
    isInArcadeMode = false;
    // The score is sent to the leaderboard after every arcade run, but the storage is committed
    // only for a new best; the life was already saved at the start.
    const bool newBest = setArcadeScore(arcadeScore, false);
    submitScore(getArcadeLeaderboardId(false), arcadeScore);
    if (newBest) {
        progress->commit();
    }
    suppressFBPrompts(false);
    if (endedArcadeCB) {
        endedArcadeCB(ArcadeEndedResult{});
    }
}

void GCore::onGameEndedChallenge(bool challengeCompleted, std::int32_t livesReward,
                                 ChallengeEndedCB endedChallengeCB) {
    if (!hasGameStarted) {
        throw std::logic_error("Game has not been started! WTF?");
    }
    hasGameStarted = false;
    inChallengeMode = false;
    if (challengeCompleted) {
        // complete() does not commit; the setLives call below saves the completion together with
        // the lives. With 3 lives before the run and no refill in between, the start leaves 2, a
        // reward of 2 lives gives 2 + 2 + 1 = 5, and a power-up reward of 0 gives 3 again.
        challengeManager->complete(startChallengeId, livesReward == 0);
        // The life the run cost comes back with the reward.
        setLives(getLives() + std::max(livesReward, 0) + 1, true);
    }
    suppressFBPrompts(false);
    if (endedChallengeCB) {
        endedChallengeCB(ChallengeEndedResult{});
    }
}

std::int32_t GCore::getSharingZoneCount() {
    const std::int32_t zone = getCurrentZone();
    // Zero for every later zone keeps the count below SHARES_PER_ZONE for good, whatever is
    // stored. In zones 0 to 4 the stored count is used, under a key made of the prefix and the
    // zone number.
    if (zone > LAST_LIMITED_SHARE_ZONE) {
        return 0;
    }
    return progress->get(KEY_SHARE_ZONE_PREFIX + std::to_string(zone), std::int32_t{0});
}

void GCore::incrSharingZoneCount() {
    const std::int32_t count = getSharingZoneCount();
    // No commit here: the raised count is written with the next commit of the progress storage.
    progress->set(KEY_SHARE_ZONE_PREFIX + std::to_string(getCurrentZone()), count + 1);
}

// ===== End-of-run offer
// =====================================================================================

namespace {

// For offers that only show something: there is no ad, login or store page to wait for, so
// starting them reports success straight away.
GameEndedResult::StartCB completesAtOnce() {
    return [](const GameEndedResult::Completion& onCompleted) {
        if (onCompleted) {
            onCompleted(true);
        }
    };
}

}  // namespace

void GCore::getGameEndedResult(std::int32_t orbsCollected, bool arcadeUnlocked,
                               const std::optional<std::string>& newChallengeId,
                               const GameEndedCB& endGameCB) {
    // Lifts the block set at the start of the run before any of the returns below, so each outcome
    // leaves the Facebook prompts allowed again.
    suppressFBPrompts(false);
    const std::int32_t currentZone = getCurrentZone();
    // The three counters rise at each end that gets here, whichever offer wins, and each is reset
    // only when its own offer is reached. A rating due in run 10 that loses to an unseen ship is
    // therefore still due in run 11.
    ++ratingGamesEndedCount;
    ++sharingZoneGamesEndedCount;
    ++fbLoginGamesEndedCount;
    // Holds endGameCB by reference and may only be used before this method returns. The rating
    // branch answers through a callback and therefore captures a copy.
    const auto deliver = [&endGameCB](const GameEndedResult& result) {
        if (endGameCB) {
            endGameCB(result);
        }
    };

    // From here on the first match wins and ends the search: new challenge, arcade, bonus video,
    // unseen ship, rating, then in getGameEndedResult2 the zone share and the login. Moving a
    // block changes which offer hides the others.
    if (newChallengeId && !isChallengeUnlocked(*newChallengeId)) {
        challengeUnlocked(*newChallengeId, true);
        deliver(GameEndedResult(GameEndType::CHALLENGE, *newChallengeId, completesAtOnce()));
        return;
    }
    if (arcadeUnlocked && !arcadeSeen()) {
        deliver(GameEndedResult(GameEndType::ARCADE, completesAtOnce()));
        return;
    }
    // With 50 orbs or more a run qualifies at once. With 20 to 49 it does so only after at least 4
    // runs counted without a video; with fewer than 20 it never does.
    const bool enoughOrbs =
        orbsCollected >= BONUS_VIDEO_ORBS ||
        (orbsCollected >= BONUS_VIDEO_FEW_ORBS && gamesWithoutRewardAds > BONUS_VIDEO_FEW_ORBS_AFTER_RUNS);
    if (startZone > 0 && enoughOrbs && rewardAdsAvailable && getAds().hasRewardAd()) {
        // Reset when the video is offered, whether or not the player then watches it.
        gamesWithoutRewardAds = 0;
        // The tables end at the last zone; a start zone beyond it earns as the last one.
        const std::int32_t zone = std::min(startZone, ZoneRewardTables::LAST_ZONE);
        const std::int32_t bonus = ZoneRewardTables::checkMaxRewardPerZone(
            zone, ZoneRewardTables::getRewardByZone(zone, orbsCollected));
        deliver(makeRewardVideoResult(bonus));
        return;
    }
    // Reached only when no video was offered. Runs that ended with the challenge or arcade news
    // returned earlier and are not counted.
    if (currentZone > 0) {
        ++gamesWithoutRewardAds;
    }
    if (const Ship* ship = shipsManager ? shipsManager->getUnseenShip() : nullptr) {
        deliver(GameEndedResult(ship->shipId, completesAtOnce()));
        return;
    }
    if (currentZone > 0 && ratingGamesEndedCount >= RATE_AFTER_RUNS) {
        // Reset before the question is asked, so a negative answer also means that ten more runs
        // must end before it is asked again.
        ratingGamesEndedCount = 0;
        // The answer may come after this method has returned, so the zone and the callback are
        // captured by value. If rating is not available, the search goes on with the remaining
        // offers as if this one had not been due.
        isRateAvailable([this, currentZone, endGameCB](bool available) {
            if (available) {
                if (endGameCB) {
                    endGameCB(makeRateResult());
                }
                return;
            }
            getGameEndedResult2(currentZone, endGameCB);
        });
        return;
    }
    getGameEndedResult2(currentZone, endGameCB);
}

void GCore::getGameEndedResult2(std::int32_t currentZone, const GameEndedCB& endGameCB) {
    const auto deliver = [&endGameCB](const GameEndedResult& result) {
        if (endGameCB) {
            endGameCB(result);
        }
    };
    // Sharing needs a logged-in player and fewer than 3 shares offered in this zone, with no such
    // limit above zone 4. The offer itself uses up one of the three, even if the player declines
    // it.
    if (currentZone > 0 && isFBLoggedIn(false, false) && sharingZoneGamesEndedCount > SHARE_AFTER_RUNS &&
        getSharingZoneCount() < SHARES_PER_ZONE) {
        sharingZoneGamesEndedCount = 0;
        incrSharingZoneCount();
        deliver(makeShareZoneResult());
        return;
    }
    // Asked only of players who are not logged in while the Facebook backend is available, and no
    // more often than every tenth counted run.
    if (currentZone > 0 && isFBBackendAvailable() && !isFBLoggedIn(false, true) &&
        fbLoginGamesEndedCount > FB_LOGIN_AFTER_RUNS) {
        fbLoginGamesEndedCount = 0;
        deliver(makeFBLoginResult(currentZone));
        return;
    }
    deliver(GameEndedResult());
}

GameEndedResult GCore::makeRewardVideoResult(std::int32_t additionalOrbs) {
    return GameEndedResult(
        additionalOrbs, [this, additionalOrbs](GameEndedResult::RewardCompletion onCompleted) {
            // Checked again because time passes between making the offer and starting it. Without
            // an ad the offer ends with false, no ship and no orbs.
            if (!getAds().hasRewardAd()) {
                if (onCompleted) {
                    onCompleted(false, nullptr);
                }
                return;
            }
            // Set before showReward, since onRewardAdShown picks the receiver from this slot when
            // the ad closes. The bonus was fixed when the offer was made and is paid only for a
            // completed video.
            rewardAdFinishCB = [this, additionalOrbs, onCompleted](bool completed) {
                rewardAdFinishCB = nullptr;
                if (completed) {
                    // The orbs come first, so that the ship check and the search for an unseen
                    // ship work with the new total; the player can then be shown a ship this bonus
                    // has just unlocked.
                    addOrbs(additionalOrbs, true);
                    achievementsManager->checkShipUnlocked();
                }
                if (onCompleted) {
                    onCompleted(completed, shipsManager ? shipsManager->getUnseenShip() : nullptr);
                }
            };
            getAds().showReward();
        });
}

GameEndedResult GCore::makeRateResult() {
    return GameEndedResult(GameEndType::RATE_GAME, [this](GameEndedResult::Completion onCompleted) {
        // Nothing here reports whether the player really rated the game. The offer simply counts
        // as completed 1.5 seconds after the store page was asked for.
        rate(getMarketInfo());
        services::ThreadBehaviour::waitForSeconds(RATE_COMPLETION_SECONDS, [onCompleted] {
            if (onCompleted) {
                onCompleted(true);
            }
        });
    });
}

GameEndedResult GCore::makeShareZoneResult() {
    return GameEndedResult(GameEndType::FB_SHARE_ZONE, [this](GameEndedResult::Completion onCompleted) {
        // getScoreShareUrl throws without a Facebook profile. The offer is made only to logged-in
        // players, but it has to be started while they still are.
        fbShare(getScoreShareUrl(getOrbs()), [onCompleted](bool shared) {
            if (onCompleted) {
                onCompleted(shared);
            }
        });
    });
}

GameEndedResult GCore::makeFBLoginResult(std::int32_t currentZone) {
    // This is the amount announced with the offer, 0 if the login reward was already given. The
    // payment is worked out again at login from the zone reached by then.
    const std::int32_t reward = fbLoginOrbsGiven() ? 0 : ZoneRewardTables::getFBLoginReward(currentZone);
    return GameEndedResult(
        GameEndType::FB_LOGIN,
        [this](GameEndedResult::Completion onCompleted) {
            fbLoginCB = [this, onCompleted](bool loggedIn) {
                fbLoginCB = nullptr;
                // The flag is checked again here, because another login path may have paid the
                // reward since the offer was made.
                if (loggedIn && !fbLoginOrbsGiven()) {
                    addOrbs(getFBRewardOrbs(), true);
                    setFBLoginOrbsGiven();
                }
                if (onCompleted) {
                    onCompleted(loggedIn);
                }
            };
            fbLogin(false, true);
        },
        reward);
}

// ===== Achievements, leaderboards, store page
// ===============================================================================

void GCore::reportAchievement(const std::string& id, const Text& fbId, std::int32_t progressPercent) {
    BaseCore::reportAchievement(id, fbId, progressPercent, false, [](bool) {});
}

namespace {

const char* platformName(services::NComm::Platform platform) {
    using services::NComm;
    switch (platform) {
        case NComm::Platform::iOS:
            return "iOS";
        case NComm::Platform::Android:
            return "Android";
        case NComm::Platform::OSX:
            return "OSX";
        case NComm::Platform::WSA:
            return "WSA";
        case NComm::Platform::ThirdParty:
            return "ThirdParty";
        case NComm::Platform::Tizen:
            return "Tizen";
        case NComm::Platform::Other:
            return "Other";
    }
    // Reached only by a value that none of the cases names. With no default label, a compiler can
    // warn when a new platform lacks its case.
    return "Unknown";
}

}  // namespace

// The board of the build settings' table for this platform ("leaderboards.<table>.<board>").
std::string GCore::leaderboardIdOf(services::NComm::Platform platform, std::int32_t storeVariant,
                                   const char* board) {
    using services::NComm;
    const char* table = nullptr;
    switch (platform) {
        case NComm::Platform::iOS:
        case NComm::Platform::OSX:
            table = "apple";
            break;
        case NComm::Platform::Android:
            table = "android";
            break;
        case NComm::Platform::WSA:
            // An empty id, given without a look at the settings; the Facebook variant of
            // ThirdParty gets the same. Other ThirdParty variants throw.
            return {};
        case NComm::Platform::ThirdParty:
            if (storeVariant == services::Misc::PLATFORM_VARIANT_FACEBOOK) {
                return {};
            }
            throw std::logic_error(std::string("Platform not implemented: ") + platformName(platform));
        case NComm::Platform::Tizen:
        case NComm::Platform::Other:
            table = "placeholder";
            break;
    }
    // Builds the settings key from platform table and board: iOS with "arcade" reads
    // "leaderboards.apple.arcade". addOrbs asks for the main board on each call, so a new platform
    // needs its case here before orbs can be added on it.
    return services::Settings::build().text(std::string("leaderboards.") + table + "." + board);
}

std::string GCore::getMainLeaderboardId(bool) const {
    // The unnamed argument has no effect here or in the two methods below: callers pass true to
    // show a board and false to submit to it, and get the same id.
    return leaderboardIdOf(platform, getStoreVariant(), "main");
}

std::string GCore::getArcadeLeaderboardId(bool) const {
    return leaderboardIdOf(platform, getStoreVariant(), "arcade");
}

std::string GCore::getMiniGameLeaderboardId(bool) const {
    return leaderboardIdOf(platform, getStoreVariant(), "minigame");
}

services::MarketInfo GCore::getMarketInfo() const {
    const services::Settings& settings = services::Settings::build();
    // Reads one entry of the "market" group, so "tizenId" becomes "market.tizenId". The ids below
    // are passed by position and all have the same type, so a swapped pair would still compile.
    const auto id = [&settings](const char* name) { return settings.text(std::string("market.") + name); };
    return BaseCore::getMarketInfo(MARKET_PROTOCOL, id("appleAppId"), id("macAppId"), id("androidPackage"),
                                   id("facebookAppId"), id("facebookNamespace"), id("tizenId"),
                                   id("microsoftStoreId"));
}

std::int32_t GCore::getFBRewardOrbs() {
    return ZoneRewardTables::getFBLoginReward(getCurrentZone());
}

bool GCore::fbLoginOrbsGiven() {
    return getMiscStorage().get(KEY_FB_LOGIN_ORBS, false);
}

void GCore::setFBLoginOrbsGiven() {
    // The flag lives in the misc storage and not in progress, so it needs a commit of its own;
    // committing progress does not save it.
    services::Storage2& misc = getMiscStorage();
    misc.set(KEY_FB_LOGIN_ORBS, true);
    misc.commit();
}

// ===== Leaderboards, pages, sound, share
// ====================================================================================

void GCore::requireCoreInitialized() const {
    if (!isCoreInitialized()) {
        throw std::logic_error("Core not initialized");
    }
}

void GCore::showMainLeaderboard() {
    requireCoreInitialized();
    showScores(getMainLeaderboardId(true));
}

void GCore::showArcadeLeaderboard() {
    requireCoreInitialized();
    showScores(getArcadeLeaderboardId(true));
}

void GCore::showMiniGameLeaderboard() {
    requireCoreInitialized();
    showScores(getMiniGameLeaderboardId(true));
}

void GCore::submitMiniGameScore(std::int32_t score) {
    submitScore(getMiniGameLeaderboardId(false), score);
}

const char* GCore::presenceOf(Pages page) {
    switch (page) {
        case Pages::Main:
            return "main";
        case Pages::Hangar:
            return "hangar";
        case Pages::Settings:
            return "settings";
        case Pages::GameOver:
            return "gameover";
        case Pages::Achievements:
            return "achievements";
        case Pages::Leaderboard:
            return "leaderboard";
        case Pages::Gameplay:
            return "gameplay";
        case Pages::Pause:
            return "pause";
        case Pages::Artifacts:
            return "artifacts";
        case Pages::Arcade:
            return "arcade";
        case Pages::Challenges:
            return "challenges";
    }
    throw std::invalid_argument("Unknown page: " + std::to_string(static_cast<std::int32_t>(page)));
}

void GCore::setPage(Pages page) {
    setPage(page, std::string());
}

void GCore::setPage(Pages page, std::string info) {
    presenceOf(page);  // an unknown value fails before anything changes
    currentPage = page;
    currentPageInfo = std::move(info);
    onPageSet();
}

void GCore::onPageSet() {
    // This runs when a page is set, on every resume and again after a game-service sign-in, often
    // for the same page. That is why the cases below write and commit only when something really
    // changes.
    const char* presence = presenceOf(currentPage);
    switch (currentPage) {
        case Pages::Main:
            // The main page lifts the prompt block only for a logged-in player and never while a
            // run is on, since that run's own end has to lift it.
            if (!hasGameStarted && isFBLoggedIn(false, false)) {
                suppressFBPrompts(false);
            }
            break;
        case Pages::Hangar:
            if (shipsManager) {
                shipsManager->markShipsSeen();
            }
            break;
        case Pages::Artifacts:
            if (!progress->get(KEY_ARTIFACTS_SEEN, false)) {
                progress->set(KEY_ARTIFACTS_SEEN, true);
                progress->commit();
            }
            break;
        case Pages::Arcade:
            // Because arcadeSeen is also true below the orb threshold, an early visit leaves the
            // flag unset, and the mode can still be announced once enough orbs are there.
            if (!arcadeSeen()) {
                progress->set(KEY_ARCADE_SEEN, true);
                progress->commit();
            }
            break;
        case Pages::Challenges: {
            engine::Map unlocked = getUnlockedChallenges();
            bool changed = false;
            // Marks all new challenges in one pass with at most one commit. Values that are no
            // bool are left as they are, in line with hasNewChallenge, which ignores them too.
            for (auto& [id, seen] : unlocked) {
                if (seen.isBool() && !seen.asBool()) {
                    seen = true;
                    changed = true;
                }
            }
            if (changed) {
                progress->set(KEY_UNLOCKED_CHALLENGES, std::move(unlocked));
                progress->commit();
            }
            break;
        }
        default:
            break;
    }
    // A page opened before sign-in is not reported here; onGSLoginStatus calls this method again
    // once the player is signed in.
    if (isLoggedInGameServices()) {
        gamesServicesSetPresence(true, presence, {});
    }
}

void GCore::toggleSound() {
    requireCoreInitialized();
    const bool on = !getSoundState();
    // Saved as a timed value, which is how the merge treats the sound key. The callback follows
    // after the commit and gets the new state, not the old one.
    progress->setTimedValue(KEY_SOUND, on);
    progress->commit();
    if (soundsCB) {
        soundsCB(on);
    }
}

void GCore::setSoundCallback(BoolCB cb) {
    soundsCB = std::move(cb);
    if (soundsCB) {
        // The new receiver gets the saved state at once, so it need not ask for it and starts out
        // in step.
        soundsCB(getSoundState());
    }
}

std::array<std::int32_t, 6> GCore::shareAnchor(services::NComm::Platform platform, std::int32_t width,
                                               std::int32_t height) {
    using services::NComm;
    if (platform == NComm::Platform::iOS) {
        const float shorter = static_cast<float>(std::min(width, height));
        const float longer = static_cast<float>(std::max(width, height));
        // Shorter divided by longer side gives the same ratio in both orientations: 1080 by 1920
        // is 0.5625 and takes the first set, 1536 by 2048 is exactly 0.75 and takes the second.
        // The test for a longer side above 0 comes first and prevents a division by zero.
        if (longer > 0 && shorter / longer < 0.75F) {
            return {600, 622, 770, 625, 116, 116};
        }
        return {450, 468, 577, 468, 88, 88};
    }
    if (platform == NComm::Platform::OSX) {
        // Integer division drops the half, so with an odd height the y value is the larger part:
        // 1081 gives 1081 - 540 = 541.
        return {width / 2, height - height / 2, width / 2, height - height / 2, 0, 0};
    }
    return {0, 0, 0, 0, 0, 0};
}

void GCore::share() {
    requireCoreInitialized();
    if (!platformHasShareCapability()) {
        return;
    }
    const std::array<std::int32_t, 6> a =
        shareAnchor(platform, engine::Screen::width(), engine::Screen::height());
    getSocial().share(SHARE_TITLE, getMarketInfo(), a[0], a[1], a[2], a[3], a[4], a[5]);
}

float GCore::getScreenRatio() {
    const auto width = static_cast<float>(engine::Screen::width());
    const auto height = static_cast<float>(engine::Screen::height());
    // Does not depend on the orientation: 1920 by 1080 and 1080 by 1920 both give 0.5625, and no
    // positive size gives more than 1.
    return std::min(width, height) / std::max(width, height);
}

void GCore::vibrateLight() {
    getMisc().vibrate(75, 5, 20, 2);
}

bool GCore::hasGameServices() const {
    if (platform == services::NComm::Platform::Other &&
        getGamesVariant() == services::Misc::PLATFORM_VARIANT_FACEBOOK) {
        return false;
    }
    return BaseCore::hasGameServices();
}

// ===== Activity and game-service notices
// ====================================================================================

void GCore::onResume() {
    BaseCore::onResume();
    resumed();
}

void GCore::resumed() {
    onPageSet();
}

void GCore::onGSLoginStatus(LoginStatus status, bool willLoadAchievementsLater) {
    BaseCore::onGSLoginStatus(status, willLoadAchievementsLater);
    if (status == LoginStatus::Signed) {
        onPageSet();
    }
    // If the achievements are still to be loaded, the list is not ready, so it is passed on here
    // only when no later load is announced.
    if (!willLoadAchievementsLater) {
        achievementsManager->onAchievementsLoaded(getAchievements());
    }
}

void GCore::onReportAchievement(services::Achievement achievement) {
    // For other variants the notice ends here and the base class does not hear of it.
    if (getGamesVariant() == services::Misc::PLATFORM_VARIANT_FACEBOOK) {
        BaseCore::onReportAchievement(std::move(achievement));
    }
}

// ===== Facebook
// =============================================================================================

std::string GCore::shareServiceUrl() {
    const services::Settings& settings = services::Settings::build();
    const std::string host = settings.has(services::FBStorageProvider::HOST_SETTING)
                                 ? settings.text(services::FBStorageProvider::HOST_SETTING)
                                 : std::string();
    return "https://" + host + std::string(SHARE_PATH);
}

std::string GCore::getGameShareUrl() {
    return shareServiceUrl() + "?t=g&a=" + getMisc().getFBAppId().value_or("");
}

std::string GCore::getScoreShareUrl(std::int32_t score) {
    // The link carries the player's id, so a missing profile is an error of the caller, not a case
    // with an empty field.
    const std::optional<services::UserInfo> user = getFBUserProfile();
    if (!user) {
        throw std::logic_error("The score page needs a logged-in Facebook user");
    }
    // The ship id, user id and photo address are percent-encoded because a character such as & or
    // = inside them would otherwise split the query. Numbers need no encoding. Without a photo the
    // last parameter stays in place with no value.
    std::string url = shareServiceUrl() + "?t=s&a=" + getMisc().getFBAppId().value_or("") +
                      "&s=" + std::to_string(score) + "&l=" + std::to_string(getCurrentZone()) +
                      "&p=" + engine::percentEncode(getCurrentShip()) +
                      "&u=" + engine::percentEncode(user->id) + "&ap=";
    if (user->photoUrl) {
        url += engine::percentEncode(*user->photoUrl);
    }
    return url;
}

void GCore::fbShare() {
    fbShare(getGameShareUrl(), [](bool) {});
}

void GCore::fbShare(const services::Score& score, BoolCB cb) {
    // A score of zero or less is not shared, and cb is not called in that case, so a caller must
    // not wait for it.
    if (score.score <= 0) {
        return;
    }
    // The link takes a 32-bit score, so a larger one is cut to 2147483647 instead of wrapping to a
    // wrong number.
    const auto value = static_cast<std::int32_t>(
        std::min<std::int64_t>(score.score, std::numeric_limits<std::int32_t>::max()));
    fbShare(getScoreShareUrl(value), std::move(cb));
}

void GCore::fbInvite(const std::string& title, const std::string& message, FBInviteCB cb) {
    BaseCore::fbInvite(title, message, [cb = std::move(cb)](bool ok, const Text& error) {
        if (cb) {
            // The original error text is dropped: whatever went wrong, the caller gets the fixed
            // text "error_invite".
            cb(ok, error ? Text("error_invite") : std::nullopt);
        }
    });
}

std::int32_t GCore::getFBReqFriendsCount(const std::string& kind) {
    // This table and the two below belong together: "fb_3_500" asks 3 friends, has a target of 500
    // orbs and pays 250; "fb_6_100" asks 6, has a target of 100 and pays 100. An unknown kind
    // gives 0 in all three, and callers test for that, so a new kind has to be added to each.
    return kind == FB_REQ_3_500 ? 3 : kind == FB_REQ_6_100 ? 6 : 0;
}

std::int32_t GCore::getFBReqFriendsCollectOrbs(const std::string& kind) {
    return kind == FB_REQ_3_500 ? 500 : kind == FB_REQ_6_100 ? 100 : 0;
}

std::int32_t GCore::getFBReqFriendsPrize(const std::string& kind) {
    return kind == FB_REQ_3_500 ? 250 : kind == FB_REQ_6_100 ? 100 : 0;
}

void GCore::setFBCallbacks(DoneCB fbAskLogin, FBAskReqCB fbAskReq, ShipCB fbShipUnlocked, PrizeCB onFBPrice) {
    fbAskLoginCB = std::move(fbAskLogin);
    fbAskReqCB = std::move(fbAskReq);
    fbShipUnlockedCB = std::move(fbShipUnlocked);
    onFBPriceCB = std::move(onFBPrice);
    // Comes last, so that a notice arriving while the request manager is being bound already finds
    // its callback. The binding happens once, but its functions read the members when they run, so
    // a later call can still replace the callbacks.
    initFBReqManager();
}

void GCore::initFBLoginCallback() {
    if (!isFBBackendAvailable()) {
        return;
    }
    // One login answer goes to all three waiting places: the end-of-run offer, a friend request
    // and the settings page. If the offer and the settings both wait, the first pays the reward
    // and sets the flag, and the second finds it set and pays nothing.
    setFBLoginCB(
        [this](const services::FBLoginData& login) {
            const bool success = login.isLoginOK();
            // Each pending completion clears itself; copies keep them alive while they run.
            if (BoolCB cb = fbLoginCB) {
                cb(success);
            }
            if (BoolCB cb = fbRequestLoginCB) {
                cb(success);
            }
            if (BoolCB cb = settingsFBLoginCB) {
                cb(success);
            }
        },
        [this] {
            if (fbAskLoginCB) {
                fbAskLoginCB();
            }
        },
        true);
}

void GCore::settingsFBLogin(ResultCB cb) {
    // Already logged in: the caller gets its answer at once, without a new login and without a
    // reward.
    if (isFBLoggedIn(false, false)) {
        if (cb) {
            cb(true, std::nullopt);
        }
        return;
    }
    settingsFBLoginCB = [this, cb](bool) {
        settingsFBLoginCB = nullptr;
        // The state is asked for directly instead of trusting the reported outcome, and this
        // result decides both the reward and the answer.
        const bool loggedIn = isFBLoggedIn(false, false);
        if (loggedIn && !fbLoginOrbsGiven()) {
            addOrbs(getFBRewardOrbs(), true);
            setFBLoginOrbsGiven();
        }
        if (cb) {
            cb(loggedIn, std::nullopt);
        }
    };
    fbLogin(false, false);
}

void GCore::initFBReqManager() {
    if (fbCallbacksInited) {
        return;
    }
    fbCallbacksInited = true;
    services::FBRequestManager::of(*this).setOnRequestCB(
        *progress,
        [this](const services::FBRequestData& request) {
            if (fbAskReqCB) {
                fbAskReqCB(request, getFBReqFriendsPrize(request.data.value_or("")));
            }
        },
        [this](const std::vector<std::string>& kinds) { onFBRequestTypesCompleted(kinds); },
        [this](const std::string& kind) {
            const std::int32_t target = getFBReqFriendsCollectOrbs(kind);
            // The test for a target above 0 matters: an unknown kind has target 0, which any
            // player with 0 or more orbs would otherwise have reached.
            return target > 0 && getOrbs() >= target;
        },
        [this](const std::string& kind) { onReqTargetReached(kind); });
}

void GCore::onReqTargetReached(const std::string& kind) {
    const std::int32_t prize = getFBReqFriendsPrize(kind);
    // The orbs are paid right away, even during a run, but are not committed here. Only the notice
    // to the player can be put off.
    addOrbs(prize, false);
    if (isFBAskLoginAndRequestDataSuppressed()) {
        // During a run the notice waits for the run's end; a later prize replaces an earlier one there.
        suppressedPrize = prize;
        return;
    }
    if (onFBPriceCB) {
        onFBPriceCB(prize);
    }
    suppressedPrize = 0;
}

void GCore::askFriendsForShip(const std::string& kind,
                              std::function<void(const std::optional<std::string>&)> endCB) {
    const std::int32_t friends = getFBReqFriendsCount(kind);
    const std::int32_t prize = getFBReqFriendsPrize(kind);
    // A friend count of 0 is the mark of an unknown kind, so it is refused before any login is
    // started.
    if (friends == 0) {
        throw std::invalid_argument("Unknown request data: " + kind);
    }
    if (isFBLoggedIn(true, false)) {
        sendFriendRequest(kind, friends, prize, std::move(endCB));
        return;
    }
    // Used when the required login is missing. The request itself is sent from here after a
    // successful login, which is why kind, numbers and endCB are captured by value. There is one
    // slot, so a second request made before the answer replaces the first, whose endCB is then not
    // called.
    fbRequestLoginCB = [this, kind, friends, prize, endCB](bool success) {
        fbRequestLoginCB = nullptr;
        if (!success) {
            if (endCB) {
                // No error text is given for a failed login, and none after a request was sent
                // either. The caller can't take an empty answer as proof that friends were asked.
                endCB(std::nullopt);
            }
        } else if (!isFBLoggedIn(true, false)) {
            if (endCB) {
                endCB(std::string("error_ask_friends"));
            }
        } else {
            sendFriendRequest(kind, friends, prize, endCB);
        }
    };
    fbLogin(true, false);
}

void GCore::sendFriendRequest(const std::string& kind, std::int32_t friends, std::int32_t prize,
                              std::function<void(const std::optional<std::string>&)> endCB) {
    const std::string text =
        "Help me unlock a new space ship and win " + std::to_string(prize) + " energy cells!";
    services::FBRequestManager::of(*this).requestFromFriends(kind, friends, std::string("Ask friends"), text,
                                                             [endCB](bool) {
                                                                 if (endCB) {
                                                                     endCB(std::nullopt);
                                                                 }
                                                             });
}

// ===== Level pieces and quality
// =============================================================================

ResourceLoader& GCore::getResourceLoader() {
    if (!resourceLoader) {
        resourceLoader = std::make_unique<ResourceLoader>(getAssetBundleManager());
    }
    return *resourceLoader;
}

QualityData GCore::getQualityData() {
    return QualityData(getAssetBundleManager().getQualityTag());
}

// ===== Rewarded ads
// =========================================================================================

void GCore::showShipRewardAd(Ship::Completion completion) {
    if (!rewardAdsAvailable) {
        // completion is called without a check here and in the callback below, so callers must
        // pass a real function; watchAdForLives accepts an empty one.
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
    // No ship or lives ad is waiting, so this was an ad loaded in advance, such as at the start of
    // a run. It is kept for later and not shown.
    if (!shipRewardAdCB) {
        return;
    }
    if (loaded) {
        getAds().showReward();
    } else {
        // The callback empties the slot that holds it. Running it from a copy keeps its captured
        // values alive until it is done.
        BoolCB pending = shipRewardAdCB;
        pending(false);
    }
}

void GCore::onRewardAdShown(bool visible, bool completed) {
    const bool soundOn = getSoundState();
    // Called both when an ad opens and when it closes. While it is visible, the back action is off
    // and the sound is muted through the callback only; the saved setting does not change, and a
    // player who has the sound off hears nothing new afterwards.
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
    // Meant for callers that can't go on without the catalogue. Code in this class that may run
    // earlier tests the pointer and carries on without ships.
    if (!shipsManager) {
        throw std::logic_error("Ship catalogue used before the ship metadata was handed over");
    }
    return *shipsManager;
}

void GCore::setShipsAndArtifactsMetaData(const engine::Map& shipsData, const std::string& defaultShipId,
                                         const engine::Map& artifactsData) {
    // Only the first call counts; later metadata is ignored. Other objects keep pointers to ships
    // of this catalogue, so replacing it would need care.
    if (shipsAlreadySet) {
        return;
    }
    shipsAlreadySet = true;
    // Has to be set before the catalogue is built, because it is one of the arguments below.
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
        // Emptied by the swap before the unlocking starts, so no held type can be handled twice.
        held.swap(heldFriendUnlocks);
        unlockShipsByFriends(held);
    }
}

void GCore::onFBRequestTypesCompleted(const std::vector<std::string>& types) {
    if (!shipsManager) {
        // Finding the ship of a request type needs the catalogue, so types completed before it
        // exists wait here until setShipsAndArtifactsMetaData picks them up.
        heldFriendUnlocks.insert(heldFriendUnlocks.end(), types.begin(), types.end());
        return;
    }
    unlockShipsByFriends(types);
}

void GCore::unlockShipsByFriends(const std::vector<std::string>& types) {
    std::vector<const Ship*> unlocked;
    for (const std::string& kind : types) {
        const Ship* ship = shipsManager->getShipByFBReqData(kind);
        // Types without a ship and ships the player already has are passed over, so repeated
        // notices cause neither a write nor a message.
        if (!ship || ship->isAvailable()) {
            continue;
        }
        // Tells the container whether the hangar is open at this moment, the page whose opening
        // marks ships as seen.
        shipsDataContainer->setShipAvailable(*ship, currentPage == Pages::Hangar);
        unlocked.push_back(ship);
    }
    if (unlocked.empty()) {
        return;
    }
    // One commit for all new ships, made before the callbacks, so the player is told only of ships
    // that are already saved.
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
    // Goes through the keys of the other version only; what exists here alone is not touched. Each
    // key has its own try block, so one bad entry does not stop the rest. Nothing is committed in
    // this method.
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
                // Each key without a rule above ends up here. A new progress key that needs its
                // own way of merging has to get a branch before this one.
                ctl.mergeOther(key, value);
            }
        } catch (const std::exception& e) {
            // A damaged local value (the other side's is checked above): this key is left as it is.
            engine::Log::warning("Progress merge skips '{}': {}", key, e.what());
        }
    }
    // Has to follow the loop: the plain orb value may have been merged by then, and only after
    // that can it be compared with the log's total.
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
    // The larger count wins, and an absent one takes the incoming value, even 0: local 4 and
    // incoming 6 gives 6, local 6 and incoming 4 stays. It is written as 64 bits, the width
    // getSpecialCount reads.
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
            // A challenge known only to the other side comes in with its own flag. For a shared
            // one only true is copied, so a challenge seen on either side stays seen and an
            // incoming false can't make it new again.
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
    // Brings both records to the larger value, so getOrbs finds them equal: 120 saved and 150
    // logged sets the plain value to 150, while 200 saved and 150 logged adds a transaction up to
    // 200. An unreadable saved value counts as 0, which leaves the decision to the log.
    const std::int32_t total = std::max(saved, logged);
    if (saved != total) {
        ctl.set(KEY_ORBS, total);
    }
    if (logged != total) {
        ctl.addTransaction(ORBS_ITEM, total);
    }
}

}  // namespace core
