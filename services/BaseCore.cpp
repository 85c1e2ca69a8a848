/*
 * Gives the game one facade over the native bridge's components and brings them up as a chain, in
 * which the reply to one request starts the next. The chain ends where two halves meet: the
 * storages' first load and the first scene's archive. The done callback runs when both are in, or
 * without the archive when its load could not be started. Sign-in events set the cloud storages'
 * user, the achievement cache and the fate of a display that waited for a sign-in. Bridge replies
 * that use this object go through whileAlive.
 */
#include "services/BaseCore.h"

#include "engine/Archive.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/WallClock.h"
#include "services/FBRequestManager.h"
#include "services/PackedDateTime.h"
#include "services/Settings.h"
#include "services/assets/AssetBundleSceneLoader.h"
#include "services/bridge/Ads.h"
#include "services/bridge/GameLib.h"
#include "services/bridge/Misc.h"
#include "services/bridge/Social.h"
#include "services/bridge/Store.h"
#include "services/bridge/ThreadBehaviour.h"
#include "services/bridge/WSA.h"
#include "services/storage/CloudLogStorage2.h"
#include "services/storage/CloudStorage2.h"
#include "services/storage/Storage2.h"

#include <stdexcept>
#include <utility>

namespace services {

namespace {

// A static inside a function exists by its first use, whatever order other static objects are
// built in. The factory is shared by the facades of the process and starts empty, which
// getSceneArchiveLoader takes as a request for AssetBundleSceneLoader.
BaseCore::SceneArchiveLoaderFactory& sceneArchiveLoaderFactory() {
    static BaseCore::SceneArchiveLoaderFactory factory;
    return factory;
}

BaseCore::FBRequestManagerFactory& fbRequestManagerFactory() {
    static BaseCore::FBRequestManagerFactory factory;
    return factory;
}

// Completed request types parked during a run are all kept, joined as the service joins them: the web
// service reports a completed type once.
void parkCompleted(std::optional<std::string>& parked, const std::string& text) {
    // With "a" already parked, "b" makes the slot "a,b"; an empty slot takes the text as it is.
    parked = parked ? *parked + "," + text : text;
}

template <typename T>
T take(T& slot) {
    // A moved-from optional still counts as holding a value, and a moved-from function is in an
    // unspecified state, so the slot is set to a fresh T. Because the slot is empty before the
    // caller uses the value, a callback taken this way runs once even if it leads back to the same
    // code.
    T value = std::move(slot);
    slot = T{};
    return value;
}

// The component getters and web requests come through here, so a bridge that does not exist shows
// up as an exception at the call and not as a null dereference.
NComm& bridgeOrThrow() {
    NComm* bridge = NComm::getInstance();
    if (bridge == nullptr) {
        throw std::logic_error("Native bridge not initialized");
    }
    return *bridge;
}

}  // namespace

// A callable that runs fn only while this facade exists.
template <typename Fn>
auto BaseCore::whileAlive(Fn fn) const {
    // The weak pointer watches the facade without prolonging its life, so a late reply is dropped
    // in silence. The wrapper returns nothing and calls fn as a const object, so it suits
    // callbacks without a result whose lambdas are not mutable.
    return [life = std::weak_ptr<int>(alive), fn = std::move(fn)](auto&&... args) {
        if (!life.expired()) {
            fn(std::forward<decltype(args)>(args)...);
        }
    };
}

// ===== Construction =======================================================================================

BaseCore::BaseCore() = default;

BaseCore::BaseCore(const engine::RuntimeInfo& runtime) {
    // lastLoginStatus, doInitialGamesServicesLogin, backActionEnabled and the registries start as
    // declared.
    platform = platformOf(runtime.platform);
    // Browser, Windows and Samsung TV players share the ThirdParty platform, so the browser has to
    // be remembered separately.
    webPlayer = runtime.platform == engine::RuntimePlatform::BrowserPlayer;
    isConsole = runtime.isConsole;
    engine::Archive::setMaxEntryBytes(Settings::build().positiveSize("limits.archiveEntryBytes"));
    NComm::initInstance(platform);
    nComm = NComm::getInstance();
    ThreadBehaviour::init(this);
    // A main-thread object left by an earlier facade (tests make several) keeps none once that one is gone.
    ThreadBehaviour& behaviour = ThreadBehaviour::getInstance(this);
    if (behaviour.getCore() == nullptr) {
        behaviour.setCore(this);
    }
    // True when the main-thread object points here, whichever step made the link. A second facade
    // beside a living first one gets false, and its destructor then leaves the first one's link
    // alone.
    boundThreadBehaviour = behaviour.getCore() == this;
    setActiveState(true);
    // This storage has no pass phrase and is registered before initCore can run, so the start-up
    // hands it to masterInit together with those the game adds.
    initStorage(std::string(MISC_STORAGE_NAME), std::nullopt, false);
}

BaseCore::~BaseCore() {
    if (boundThreadBehaviour) {
        // The link may have been moved to another facade since construction, so it is cut only if
        // it still points here.
        if (ThreadBehaviour* behaviour = ThreadBehaviour::tryInstance();
            behaviour && behaviour->getCore() == this) {
            behaviour->setCore(nullptr);
        }
    }
    if (NComm* bridge = NComm::getInstance()) {
        bridge->forgetBaseCore(this);
    }
    // Storages first: cloud storages hold the game-services component, the scene loader the main thread.
    cloudEncStorage.clear();
    encStorage.clear();
    // Both maps hold plain pointers into this list, so they are emptied before the objects are
    // freed.
    ownedStorages.clear();
    assetBundleManager.reset();
}

// Folds the engine's platforms into the bridge's smaller set. Linux and the editors become Other,
// which has no store. The switch has no default case, so a compiler can warn about an enumerator
// that was added and not mapped; the last return serves values outside the enum.
NComm::Platform BaseCore::platformOf(engine::RuntimePlatform runtime) {
    using engine::RuntimePlatform;
    switch (runtime) {
        case RuntimePlatform::MacPlayer:
            return NComm::Platform::OSX;
        case RuntimePlatform::WindowsPlayer:
        case RuntimePlatform::BrowserPlayer:
        case RuntimePlatform::SamsungTvPlayer:
            return NComm::Platform::ThirdParty;
        case RuntimePlatform::IPhonePlayer:
        case RuntimePlatform::AppleTvPlayer:
            return NComm::Platform::iOS;
        case RuntimePlatform::AndroidPlayer:
            return NComm::Platform::Android;
        case RuntimePlatform::WindowsStoreX86:
        case RuntimePlatform::WindowsStoreX64:
        case RuntimePlatform::WindowsStoreArm:
            return NComm::Platform::WSA;
        case RuntimePlatform::TizenPlayer:
            return NComm::Platform::Tizen;
        case RuntimePlatform::LinuxPlayer:
        case RuntimePlatform::LinuxEditor:
        case RuntimePlatform::MacEditor:
        case RuntimePlatform::WindowsEditor:
            return NComm::Platform::Other;
    }
    return NComm::Platform::Other;
}

// ===== Start-up chain =====================================================================================

void BaseCore::initCore(DoneCB done, SceneLoaderCB loaderCallback, SceneProgressCB progressCallback) {
    // A second start must change nothing, so the callbacks are kept only by the first.
    if (!inCoreInit && platform != NComm::Platform::Other) {
        // On Other the two callbacks are dropped, so no archive is requested there and the done
        // callback depends on the storages alone.
        initialSceneLoaderCB = std::move(loaderCallback);
        initialSceneLoaderProgress = std::move(progressCallback);
    }
    initCore(std::move(done));
}

// Starts the chain: hardware, variants, game services, cloud sync with the storages, connected
// display, then onCoreInited. The done callback travels along as an argument of the steps. A
// second call throws, whether or not the first has finished.
void BaseCore::initCore(DoneCB done) {
    if (inCoreInit) {
        throw std::logic_error("initCore already called");
    }
    inCoreInit = true;
    // On Other the build target of development archives is a development setting, given through
    // setEditorTargetPlatform; there is no editor to ask.
    requestPlatformHardware(std::move(done));
}

// Runs one step that the start-up can do without. Whatever it throws is logged and turned into
// false, so that the caller can go on or choose a fallback; an exception escaping into a bridge
// callback would break the chain and the done callback would not run.
bool BaseCore::guardStartUp(std::string_view step, const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        engine::Log::error("Start-up: {} failed ({}); the start-up goes on without it", step, e.what());
    } catch (...) {
        engine::Log::error("Start-up: {} failed; the start-up goes on without it", step);
    }
    return false;
}

void BaseCore::requestPlatformHardware(DoneCB done) {
    getMisc().getPlatformHardware(whileAlive([this, done](const PlatformCapabilities& capabilities) {
        pCap = capabilities;
        if (pCap->isWatch) {
            // Guarded because a failure here would otherwise keep the variant request below from
            // being sent.
            guardStartUp("setting the watch orientation", [this] { onSetWatchOrientation(); });
        }
        requestPlatformVariant(done);
    }));
}

void BaseCore::requestPlatformVariant(DoneCB done) {
    getMisc().getPlatformVariant(whileAlive([this, done](std::int32_t store, std::int32_t games) {
        storeVariant = store;
        gamesVariant = games;
        // The Amazon number counts only together with Android, the same rule as in
        // isVariantAmazon. The result is needed by masterInit, which is why the variants are
        // requested before the storages are loaded.
        hasCloudOnlyUserData = games == Misc::PLATFORM_VARIANT_AMAZON && platform == NComm::Platform::Android;
        requestGameServicesAvailable(done);
    }));
}

void BaseCore::requestGameServicesAvailable(DoneCB done) {
    getGameLib().isAvailable(whileAlive([this, done](bool available) {
        hGameServices = available;
        requestCloudStorageAvailable(done);
    }));
}

void BaseCore::requestCloudStorageAvailable(DoneCB done) {
    getGameLib().isCloudStorageAvailable(whileAlive([this, done](bool cloudSync) {
        // A snapshot of the registry: storages registered after this point are not part of this
        // masterInit call.
        std::vector<Storage2*> storages;
        storages.reserve(encStorage.size());
        for (const auto& [name, storage] : encStorage) {
            storages.push_back(storage);
        }
        // Once only: the storages may have called back before an error stopped the loading.
        auto next = whileAlive([this, done, advanced = std::make_shared<bool>(false)] {
            // The flag is shared by the copies of this callback. The first call finds false, sets
            // true and moves on; a second finds true and does nothing. So if masterInit calls back
            // and then throws, the fallback call below is harmless.
            if (!std::exchange(*advanced, true)) {
                requestConnectedDisplay(done);
            }
        });
        if (!guardStartUp("loading the storages",
                          [&] { Storage2::masterInit(storages, cloudSync, hasCloudOnlyUserData, next); })) {
            next();
        }
    }));
}

void BaseCore::requestConnectedDisplay(DoneCB done) {
    getMisc().getConnectedDisplayInfo(whileAlive([this, done](std::optional<ConnectedDisplayInfo> display) {
        connectedDisplayInfo = std::move(display);
        onCoreInited(done);
    }));
}

// Holds a watch in portrait and keeps its screen on while the start-up runs; onCoreFinallyInited
// gives the sleep timeout back to the system.
void BaseCore::onSetWatchOrientation() {
    engine::Screen::setOrientation(engine::Screen::Orientation::Portrait);
    engine::Screen::setAutorotateToLandscapeLeft(false);
    engine::Screen::setAutorotateToLandscapeRight(false);
    engine::Screen::setSleepTimeout(engine::Screen::NEVER_SLEEP);
}

void BaseCore::onCoreInited(DoneCB done) {
    // Set before the loader callback runs, so that game code called from it can use
    // isFBBackendAvailable, which throws until then.
    coreInited = true;
    if (initialSceneLoaderCB) {
        // The callback is taken out of its slot, so it is asked once. If it fails or returns no
        // request, iSceneLoader stays empty and meetStorageHalf does not wait for a scene.
        SceneLoaderCB loader = take(initialSceneLoaderCB);
        guardStartUp("the first scene's archive request", [&] { iSceneLoader = loader(); });
        if (iSceneLoader &&
            !guardStartUp("loading the first scene's archive", [this] { startInitialSceneLoad(); })) {
            // The done callback must not wait for an archive that is not coming.
            iSceneLoader.reset();
        }
    }
    if (doInitGameServices && hasGameServices()) {
        // The done callback is parked while the sign-in is asked for, because the cloud storages
        // need to know their first user. onLoginStatusEvent picks it up and starts their loading
        // with that user, or with none when nobody is signed in.
        coreInitCallback = std::move(done);
        initGameServices(gameServicesPhotoSize);
    } else {
        startCloudStorageInitialLoad(std::move(done), std::nullopt);
    }
}

void BaseCore::startInitialSceneLoad() {
    if (initialSceneIsLoading) {
        throw std::logic_error("Initial Scene loading is already in progress");
    }
    // Checked before the in-flight flag is set, so that a call without a request leaves a later retry
    // possible.
    if (!iSceneLoader) {
        throw std::logic_error("No scene bundle requests in initCore callback");
    }
    // Set before load is called, because the loader may report the end from inside the call;
    // setting it afterwards would overwrite the false from the completion callback.
    initialSceneIsLoading = true;
    try {
        SceneArchiveLoader& loader = getSceneArchiveLoader();
        loader.load(iSceneLoader->assetBundle,
                    iSceneLoader->ignoreDependencyBundles.value_or(std::vector<std::string>{}),
                    whileAlive([this](int percent) {
                        // The progress callback is optional, and its second argument carries an
                        // error text, so plain progress passes none.
                        if (initialSceneLoaderProgress) {
                            initialSceneLoaderProgress(percent, std::nullopt);
                        }
                    }),
                    whileAlive([this](const Text& error) {
                        // Cleared on failure too, so that a later call can start the load again.
                        // In that case the progress callback gets -1 with the error and is kept
                        // for the next attempt, while iSceneDone stays false and the done callback
                        // goes on waiting for the scene.
                        initialSceneIsLoading = false;
                        if (error) {
                            if (initialSceneLoaderProgress) {
                                initialSceneLoaderProgress(-1, error);
                            }
                            return;
                        }
                        // Progress reports end with success, and dropping the callback frees
                        // whatever it captured.
                        initialSceneLoaderProgress = nullptr;
                        callCoreInitAfterInitialSceneLoad();
                    }));
    } catch (...) {
        // A loader that fails to start must not leave the load marked as running for ever.
        initialSceneIsLoading = false;
        throw;
    }
}

void BaseCore::startCloudStorageInitialLoad(DoneCB done, const std::optional<UserInfo>& user) {
    // With no cloud storage there is no first load to count, so the storage half is met at once
    // and the user is not needed.
    if (cloudEncStorage.empty()) {
        meetStorageHalf(std::move(done));
        return;
    }
    // Both the count and the callback are in place before the users are set, because a storage may
    // finish its first load inside setUser. With two cloud storages the count starts at 2, and the
    // second report brings it to 0.
    checkInitialStorageLoadNum = static_cast<int>(cloudEncStorage.size());
    coreInitCallback = std::move(done);
    setCloudStorageUserInfo(user);
}

void BaseCore::setCloudStorageUserInfo(const std::optional<UserInfo>& user) {
    for (const auto& [name, storage] : cloudEncStorage) {
        // An empty user is passed on as well: it tells the storage that nobody is signed in.
        storage->setUser(user);
    }
}

void BaseCore::onInitialCloudStorageDataLoad() {
    // Once the storage half is met, further first-load reports, such as those of cloud storages
    // registered later, must not finish the start-up again.
    if (coreInitCallbackCalled) {
        return;
    }
    --checkInitialStorageLoadNum;
    if (checkInitialStorageLoadNum <= 0) {
        meetStorageHalf(coreInitCallback);
    }
}

// Records that the storages are ready and either finishes the start-up or parks the callback for
// the scene half. The flag is set in both cases, so from here on a sign-in event hands its user
// straight to the storages and does not restart the counting.
void BaseCore::meetStorageHalf(DoneCB callback) {
    coreInitCallbackCalled = true;
    if (!iSceneLoader || iSceneDone) {
        onCoreFinallyInited(callback);
    } else {
        iSceneCoreCB = std::move(callback);
    }
}

// The scene half of the meeting. If the storages came first, their parked callback is run now. If
// the scene came first there is nothing parked, and meetStorageHalf will see iSceneDone and finish
// by itself.
void BaseCore::callCoreInitAfterInitialSceneLoad() {
    if (iSceneDone) {
        return;
    }
    iSceneDone = true;
    if (coreInitCallbackCalled && iSceneCoreCB) {
        onCoreFinallyInited(take(iSceneCoreCB));
    }
}

// The common end of both orders of arrival. An empty done callback is allowed.
void BaseCore::onCoreFinallyInited(const DoneCB& done) {
    if (isPlatformWatch()) {
        engine::Screen::setSleepTimeout(engine::Screen::SYSTEM_SETTING);
    }
    if (done) {
        done();
    }
}

// ===== Scene archive ======================================================================================

SceneArchiveLoader& BaseCore::getSceneArchiveLoader() {
    // Made on first use, so a loader given through setSceneArchiveLoader, or a factory set before
    // that first use, takes the place of the standard one.
    if (!assetBundleManager) {
        const SceneArchiveLoaderFactory& factory = sceneArchiveLoaderFactory();
        assetBundleManager = factory ? factory(*this) : std::make_unique<AssetBundleSceneLoader>(*this);
    }
    // The variant, language and country are known only once the game has returned its scene
    // request, and the loader may have been made before that. They are therefore set at the first
    // call that finds a request, once per facade.
    if (iSceneLoader && !iSceneDefaultsSet) {
        iSceneDefaultsSet = true;
        assetBundleManager->setDefaults(iSceneLoader->variant, iSceneLoader->lang, iSceneLoader->country);
    }
    return *assetBundleManager;
}

AssetBundleManager& BaseCore::getAssetBundleManager() {
    // Only the standard loader has an archive manager behind it. A loader from a factory or setter
    // of another type makes the cast null, which is reported as an exception.
    auto* archives = dynamic_cast<AssetBundleSceneLoader*>(&getSceneArchiveLoader());
    if (archives == nullptr) {
        throw std::logic_error("The scene archive loader has no asset-archive manager");
    }
    return archives->manager();
}

void BaseCore::setSceneArchiveLoader(std::unique_ptr<SceneArchiveLoader> loader) {
    assetBundleManager = std::move(loader);
}

void BaseCore::setSceneArchiveLoaderFactory(SceneArchiveLoaderFactory factory) {
    // This affects facades whose loader has not been made yet; a loader already in use stays.
    sceneArchiveLoaderFactory() = std::move(factory);
}

// ===== Platform identity and components ===================================================================

bool BaseCore::isPlatformConsole() const {
    // On WSA one build can run on several kinds of device, so the system is asked at the time of
    // the call; elsewhere the answer was fixed by the constructor.
    return platform == NComm::Platform::WSA ? WSA::isConsole() : isConsole;
}

// Tells a desktop player from a handheld, touch or console one. The ThirdParty answer rests on
// storeVariant, which arrives during the start-up, so it is not meaningful before that.
bool BaseCore::isPlatformStandalone() const {
    switch (platform) {
        case NComm::Platform::OSX:
            return true;
        case NComm::Platform::WSA:
            return !WSA::isRunningOnPhone() && !WSA::isTouchCapable() && !WSA::isConsole();
        case NComm::Platform::ThirdParty:
            return storeVariant == Misc::PLATFORM_VARIANT_FACEBOOK;
        default:
            return false;
    }
}

bool BaseCore::isPlatformFacebook() const {
    return platform == NComm::Platform::ThirdParty && gamesVariant == Misc::PLATFORM_VARIANT_FACEBOOK;
}

// The caller chooses which number to test, so one rule serves both the store and the games
// variant. Outside Android the answer is false even for the Amazon number.
bool BaseCore::isVariantAmazon(std::int32_t variant) const {
    return variant == Misc::PLATFORM_VARIANT_AMAZON && platform == NComm::Platform::Android;
}

GameLib& BaseCore::getGameLib() {
    // The component is asked of the bridge at the time of use and not kept in a member, so no
    // stale pointer remains if the bridge changes. The getters below work the same way with their
    // own component ids.
    return bridgeOrThrow().getComponent<GameLib>(NComm::COMP_GAME_LIB, this);
}

Store& BaseCore::getStore() {
    return bridgeOrThrow().getComponent<Store>(NComm::COMP_STORE, this);
}

Social& BaseCore::getSocial() {
    return bridgeOrThrow().getComponent<Social>(NComm::COMP_SOCIAL, this);
}

Misc& BaseCore::getMisc() {
    return bridgeOrThrow().getComponent<Misc>(NComm::COMP_MISC, this);
}

Ads& BaseCore::getAds() {
    return bridgeOrThrow().getComponent<Ads>(NComm::COMP_ADS, this);
}

std::unique_ptr<BaseComp> BaseCore::getCustomComponent(std::int32_t, NComm&) {
    // No custom components exist at this level, so any id gives null.
    return nullptr;
}

// ===== Storages registry ==================================================================================

Storage2& BaseCore::registerStorage(std::unique_ptr<Storage2> storage) {
    // The reference is taken before the pointer is moved away. It stays valid when the list grows,
    // because the list moves the owning pointers and not the storages.
    Storage2& made = *storage;
    ownedStorages.push_back(std::move(storage));
    encStorage[made.getName()] = &made;
    return made;
}

Storage2& BaseCore::initStorage(const std::string& name, const std::optional<std::string>& passPhrase,
                                bool isLegacyRW) {
    // Replacing an entry would leave two storages under one name, so a second one is refused
    // before it is built.
    if (encStorage.contains(name)) {
        throw std::logic_error("Storage already exists: " + name);
    }
    return registerStorage(std::make_unique<Storage2>(name, passPhrase, isLegacyRW));
}

CloudStorage2& BaseCore::initCloudStorage(const std::string& name,
                                          const std::optional<std::string>& passPhrase,
                                          bool useTransactionsLog,
                                          std::vector<std::shared_ptr<BaseStorageProvider>> providers,
                                          bool isLegacyRW) {
    if (cloudEncStorage.contains(name)) {
        throw std::logic_error("Cloud Storage already exists: " + name);
    }
    // Reports from this callback are what startCloudStorageInitialLoad counts, so both kinds of
    // cloud storage below receive it.
    auto initialLoad = whileAlive([this](CloudStorage2&) { onInitialCloudStorageDataLoad(); });
    std::unique_ptr<CloudStorage2> storage;
    // The log variant takes no update or conflict callback; those two hooks of the facade are
    // reached by the plain cloud storage alone.
    if (useTransactionsLog) {
        storage = std::make_unique<CloudLogStorage2>(name, passPhrase, isLegacyRW, *this, initialLoad,
                                                     std::move(providers));
    } else {
        storage = std::make_unique<CloudStorage2>(name, passPhrase, isLegacyRW, *this,
                                                  whileAlive([this](CloudStorage2& st, bool userChanged) {
                                                      onCloudStorageDataUpdated(st, userChanged);
                                                  }),
                                                  whileAlive([this](CloudStorage2& st, engine::Map newData) {
                                                      onCloudStorageHasConflict(st, std::move(newData));
                                                  }),
                                                  initialLoad, std::move(providers));
    }
    CloudStorage2& made = *storage;
    registerStorage(std::move(storage));
    // A cloud storage sits in both maps. The general one covers lookup by name, masterInit and
    // resuming; this one covers the signed-in user and the count of first loads.
    cloudEncStorage[name] = &made;
    return made;
}

Storage2& BaseCore::getStorage(std::string_view name) const {
    const auto found = encStorage.find(name);
    if (found == encStorage.end()) {
        // An unknown name is an error of the caller and throws, so the returned reference needs no
        // check.
        throw std::out_of_range("Unknown storage: " + std::string(name));
    }
    return *found->second;
}

// Nothing is done here on an update or, below, on a conflict; the arguments are dropped.
void BaseCore::onCloudStorageDataUpdated(CloudStorage2&, bool) {}

void BaseCore::onCloudStorageHasConflict(CloudStorage2&, engine::Map) {}

// ===== Activity ===========================================================================================

void BaseCore::setActiveState(bool active) {
    // Repeated reports of the same state stop here, so the hooks and the bridge see changes only.
    if (active == isLv) {
        return;
    }
    // Stored before the hooks run, so that a nested call with the same state returns at once.
    isLv = active;
    if (active) {
        onResume();
    } else {
        onPause();
    }
    // The bridge is told after this object's own hooks have finished. It may be missing, which is
    // not an error here, unlike in the component getters.
    if (NComm* bridge = NComm::getInstance()) {
        bridge->setActiveState(active);
    }
}

void BaseCore::onResume() {
    // Before onCoreInited the storages may not have been through masterInit, so there is nothing
    // to resume yet. The constructor's own activation ends here for the same reason.
    if (!coreInited) {
        return;
    }
    for (const auto& [name, storage] : encStorage) {
        storage->onResume();
    }
}

void BaseCore::setActivityCallback(BoolCB cb) {
    getMisc().setActivityCB(std::move(cb));
}

// ===== Alerts =============================================================================================

void BaseCore::showAlert(const std::string& title, const std::string& message, const Text& okButton,
                         const Text& cancelButton, BoolCB cb) {
    // An installed alert callback replaces the native dialog. It receives the title and the
    // message but neither the button texts nor cb, so on this path cb is not run.
    if (genericAlertCB) {
        genericAlertCB(title, message, std::nullopt);
        return;
    }
    getMisc().showAlert(title, message, okButton, cancelButton, std::move(cb));
}

// ===== Rate and store page ================================================================================

void BaseCore::isRateAvailable(BoolCB cb) {
    // A yes is remembered until rate uses it up; a no is worked out afresh at the next call.
    if (rateAvailable) {
        cb(true);
        return;
    }
    getMisc().isRateAvailable(whileAlive([this, cb](bool available, bool native, bool oneTime) {
        // The three answers are tried in order of strength. A native rating dialog decides for
        // itself, a one-time store falls back to the time since the last rating, and otherwise the
        // stored package version decides.
        if (native) {
            rateAvailable = available;
            rateNative = true;
            cb(available);
            return;
        }
        if (oneTime) {
            rateByElapsedTime(cb);
            return;
        }
        getMisc().getPackageVersion(whileAlive([this, cb](std::optional<std::string> version) {
            // Without a version there is nothing to compare, so elapsed time is used here as well.
            if (!version) {
                rateByElapsedTime(cb);
                return;
            }
            // Kept so that rate stores the same version that was tested here. If "1.2" was rated
            // and the package is still "1.2", the answer is no; "1.3", or no stored string at all,
            // makes it yes.
            rateVersion = std::move(version);
            const engine::Value rated = getMiscStorage().get(PREF_RATED_V, engine::Value());
            rateAvailable = !rated.isString() || rated.asString() != *rateVersion;
            cb(rateAvailable);
        }));
    }));
}

void BaseCore::rateByElapsedTime(const BoolCB& cb) {
    const std::int64_t rated = getMiscStorage().get(PREF_RATED_T, std::int64_t{0});
    // Zero is the default for a missing entry and means that no rating was stored, so the offer is
    // open. Otherwise the stored time must be at least the minimum number of days ago, with the
    // exact limit counting as enough.
    rateAvailable =
        rated == 0 || PackedDateTime::daysFrom(rated, engine::WallClock::now()) >= double{RATE_MIN_TIME_DAYS};
    cb(rateAvailable);
}

void BaseCore::rate(const MarketInfo& marketInfo) {
    // isRateAvailable has to have answered yes first; without that, or on a second call after one
    // yes, nothing happens.
    if (!rateAvailable) {
        return;
    }
    rateAvailable = false;
    if (rateNative) {
        // Nothing is stored on the native path, because isRateAvailable takes the native answer
        // without looking at stored values.
        getMisc().nativeRate(marketInfo);
        return;
    }
    getStore().openStorePage(marketInfo, false, false);
    Storage2& misc = getMiscStorage();
    // Opening the store page counts as having rated; what the user does there is not known.
    // Version and time are both written, since a later check may use either one. An unknown
    // version is stored as an empty value, which the version check reads as not rated.
    misc.set(PREF_RATED_V, rateVersion ? engine::Value(*rateVersion) : engine::Value());
    misc.set(PREF_RATED_T, PackedDateTime::packLocal(engine::WallClock::now()));
    misc.commit();
}

MarketInfo BaseCore::getMarketInfo(const std::string& protocol, const std::string& iOSId,
                                   const std::string& OSXId, const std::string& androidId,
                                   const std::string& fbId, const std::string& fbNamespace,
                                   const std::string& tizenId, const std::string& uwpMarketId) const {
    // Variants matter on Android and ThirdParty only. An Android variant that is neither Amazon
    // nor Samsung ends at Google Play, while a ThirdParty one that is not Facebook leaves the
    // switch and gets the page without a store.
    switch (platform) {
        case NComm::Platform::iOS:
            return MarketInfo(MARKET_APPLE, protocol, iOSId);
        case NComm::Platform::OSX:
            return MarketInfo(MARKET_APPLE, protocol, OSXId);
        case NComm::Platform::Android:
            if (storeVariant == Misc::PLATFORM_VARIANT_AMAZON) {
                return MarketInfo(MARKET_AMAZON, androidId);
            }
            if (storeVariant == Misc::PLATFORM_VARIANT_SAMSUNG) {
                return MarketInfo(MARKET_SAMSUNG, androidId);
            }
            return MarketInfo(MARKET_GOOGLE_PLAY, androidId);
        case NComm::Platform::WSA:
            return MarketInfo(MARKET_WINDOWS, protocol, uwpMarketId);
        case NComm::Platform::ThirdParty:
            if (storeVariant == Misc::PLATFORM_VARIANT_FACEBOOK) {
                return MarketInfo(MARKET_FACEBOOK, fbId, fbNamespace);
            }
            break;
        case NComm::Platform::Tizen:
            return MarketInfo(MARKET_TIZEN, androidId, tizenId);
        case NComm::Platform::Other:
            break;
    }
    // Sharing and the rate offer stay reachable where there is no store, so they get a page that names
    // the app and that no store opens.
    return MarketInfo(MARKET_NONE, protocol);
}

// Televisions, consoles and Tizen cannot share, nor can the Facebook store variant of ThirdParty.
// The TV and variant answers come from replies of the start-up chain, so this is to be asked after
// it.
bool BaseCore::platformHasShareCapability() const {
    switch (platform) {
        case NComm::Platform::iOS:
        case NComm::Platform::Android:
            return !isPlatformTV();
        case NComm::Platform::OSX:
            return true;
        case NComm::Platform::WSA:
            return !WSA::isConsole();
        case NComm::Platform::ThirdParty:
            return storeVariant != Misc::PLATFORM_VARIANT_FACEBOOK;
        case NComm::Platform::Tizen:
            return false;
        case NComm::Platform::Other:
            return true;
    }
    return false;
}

// ===== Facebook ===========================================================================================

bool BaseCore::isFBBackendAvailable() const {
    // Throwing keeps "not known yet" apart from "no Facebook here"; a plain false during the
    // start-up would look like a final answer.
    if (!coreInited) {
        throw std::logic_error("Core not initialized");
    }
    return pCap && pCap->hasFacebook;
}

bool BaseCore::isFBRequestsAvailable() const {
    if (!isFBBackendAvailable()) {
        return false;
    }
    switch (platform) {
        case NComm::Platform::iOS:
            return !isPlatformTV();
        case NComm::Platform::Android:
            // On Android a television is accepted when its games variant is Amazon, which is the
            // difference from iOS.
            return !isPlatformTV() || gamesVariant == Misc::PLATFORM_VARIANT_AMAZON;
        default:
            return true;
    }
}

bool BaseCore::isFBLoggedIn(bool checkFriendsPerm, bool checkPublishPerm) {
    return getMisc().isFBLoggedIn(checkFriendsPerm, checkPublishPerm);
}

std::optional<UserInfo> BaseCore::getFBUserProfile() {
    return getMisc().getFBUserProfile();
}

void BaseCore::fbLogin(bool needsFriendsPerm, bool needsPublishPerm) {
    // A user who already has the wanted permissions is not asked again, and no login event follows
    // from this call.
    if (!isFBLoggedIn(needsFriendsPerm, needsPublishPerm)) {
        getMisc().fbLogin(needsFriendsPerm, needsPublishPerm);
    }
}

void BaseCore::fbInvite(const std::string& title, const std::string& message, FBInviteCB callback) {
    if (!isFBLoggedIn(true, false)) {
        // The invitation is kept as a continuation until the login reply arrives through the
        // callbacks that setFBLoginCB registers. It first clears its own slot, then tests the
        // permission afresh, since a user can log in and still refuse the friends list. That case
        // gets a text to show; a login that did not happen gets plain false. A further invitation
        // made while one waits replaces it.
        fbInternalLoginCB = [this, title, message, callback](bool loggedIn) {
            fbInternalLoginCB = nullptr;
            if (loggedIn && isFBLoggedIn(true, false)) {
                fbInvite(title, message, callback);
            } else if (loggedIn) {
                callback(false,
                         std::string("Please allow the Friends list permission in Facebook's login dialog"));
            } else {
                callback(false, std::nullopt);
            }
        };
        // The continuation is stored before this call, because the reply may come from inside it.
        fbLogin(true, false);
        return;
    }
    getMisc().fbRequest(
        title, Misc::FB_REQ_TYPE::NONE, message, std::nullopt, Misc::FB_REQ_FILTER::APP_NON_USERS,
        std::nullopt, std::nullopt,
        [callback](std::optional<std::string> requestId, std::optional<std::vector<std::string>> recipients,
                   std::optional<std::string>) {
            // Success needs a request id and at least one recipient: an id with an empty list
            // means that nobody was invited.
            callback(requestId.has_value() && recipients && !recipients->empty(), std::nullopt);
        });
}

void BaseCore::fbShare(const std::string& url, BoolCB callback) {
    // Sharing does not start a login by itself; a user who is not logged in gets false at once.
    if (!isFBLoggedIn(false, false)) {
        callback(false);
        return;
    }
    getMisc().fbShare(url, std::nullopt, std::nullopt, std::nullopt, std::move(callback));
}

void BaseCore::fbShare(const Achievement& achievement, BoolCB callback) {
    if (!achievement.url) {
        callback(false);
        return;
    }
    fbShare(*achievement.url, std::move(callback));
}

void BaseCore::setFBLoginCB(FBLoginCB loginCallback, DoneCB askLoginCallback, bool suppressReqCallbacks) {
    // Later calls get this far and swap the two stored callbacks, then return, because the bridge
    // callbacks are to be added once. Their suppress argument has no effect;
    // suppressFBAskLoginAndRequestData changes that state.
    fbLoginCB = loginCallback;
    onFBAskLoginCB = askLoginCallback;
    if (fbLoginCBAdded) {
        return;
    }
    // fbLoginCBAdded is still false here, so a later call tries again. The test throws before the
    // core is initialised, so this method belongs after the start-up.
    if (!isFBBackendAvailable()) {
        if (loginCallback) {
            loginCallback(FBLoginData("Backend not available"));
        }
        return;
    }
    fbLoginCBAdded = true;
    // Parking from the start requires an ask-login callback to be given as well.
    if (suppressReqCallbacks && askLoginCallback) {
        fbAskReqCallbackSuppressed = true;
    }
    getMisc().addFBLoginCB(whileAlive([this](const FBLoginData& data) {
                               if (fbLoginCB) {
                                   fbLoginCB(data);
                               }
                               // Without a user a parked login question or request list has lost
                               // its meaning, so both are dropped before they could be replayed
                               // for somebody else.
                               if (!data.userId) {
                                   hasFBAskLogin = false;
                                   fbReqData.reset();
                               }
                               if (fbInternalLoginCB) {
                                   // The continuation from fbInvite clears the member while it
                                   // runs. Calling a copy keeps its captured title, message and
                                   // callback alive until it returns.
                                   BoolCB continuation = fbInternalLoginCB;
                                   continuation(data.userId.has_value());
                               }
                           }),
                           whileAlive([this, askLoginCallback] {
                               if (fbAskReqCallbackSuppressed) {
                                   hasFBAskLogin = true;
                                   return;
                               }
                               hasFBAskLogin = false;
                               if (askLoginCallback) {
                                   askLoginCallback();
                               }
                           }),
                           whileAlive([this](const std::vector<FBRequestData>& list) {
                               if (fbAskReqCallbackSuppressed) {
                                   // A newer list replaces a parked one, in contrast to completed
                                   // types, which are joined.
                                   fbReqData = list;
                                   return;
                               }
                               fbReqData.reset();
                               runFBRequestData(list);
                           }),
                           whileAlive([this](const std::string& text) {
                               if (fbAskReqCallbackSuppressed) {
                                   parkCompleted(fbReqCompletedData, text);
                                   return;
                               }
                               fbReqCompletedData.reset();
                               // The flag is tested again after the one-second wait, because a run
                               // may have begun meanwhile; the text is then parked and not
                               // delivered in the middle of it.
                               ThreadBehaviour::waitForSeconds(1.0, whileAlive([this, text] {
                                                                   if (fbAskReqCallbackSuppressed) {
                                                                       parkCompleted(fbReqCompletedData,
                                                                                     text);
                                                                   } else {
                                                                       onFBRequestsCompleted(text);
                                                                   }
                                                               }));
                           }));
}

// Turns parking on, or turns it off and replays what was parked: first the login question, then
// the request list, then the completed types. Each slot is emptied before its handler is called,
// so the same item is not delivered twice if the handler comes back here.
void BaseCore::suppressFBAskLoginAndRequestData(bool suppress) {
    fbAskReqCallbackSuppressed = suppress;
    if (suppress) {
        return;
    }
    if (hasFBAskLogin) {
        hasFBAskLogin = false;
        if (onFBAskLoginCB) {
            onFBAskLoginCB();
        }
    }
    if (fbReqData) {
        const std::vector<FBRequestData> parked = take(fbReqData).value();
        runFBRequestData(parked);
    }
    if (fbReqCompletedData) {
        const std::string parked = take(fbReqCompletedData).value();
        onFBRequestsCompleted(parked);
    }
}

void BaseCore::runFBRequestData(const std::vector<FBRequestData>& list) {
    getFBRequestManager().handleRequestData(list);
    std::vector<std::string> ids;
    ids.reserve(list.size());
    for (const FBRequestData& request : list) {
        ids.push_back(request.reqId);
    }
    // Requests are deleted from the service after they have been handled. If the handler throws,
    // this line is not reached and they are not deleted.
    getMisc().fbDeleteRequests(ids);
}

void BaseCore::onFBRequestsCompleted(const std::string& text) {
    getFBRequestManager().handleRequestsCompleted(text);
}

FBRequestHandler& BaseCore::getFBRequestManager() {
    // Made on first use, from the factory when one is set. Later changes of the factory leave this
    // object in place.
    if (!fbReqManager) {
        const FBRequestManagerFactory& factory = fbRequestManagerFactory();
        if (factory) {
            fbReqManager = factory(*this, getMisc());
        } else {
            fbReqManager = std::make_unique<FBRequestManager>(*this, getMisc());
        }
    }
    return *fbReqManager;
}

void BaseCore::setFBRequestManagerFactory(FBRequestManagerFactory factory) {
    fbRequestManagerFactory() = std::move(factory);
}

// ===== Web requests =======================================================================================

void BaseCore::wwwRequest(const std::string& url, std::optional<std::string> postData,
                          std::optional<engine::HttpHeaders> headers, NComm::WWWResult onResult) {
    bridgeOrThrow().onWWWRequest(url, std::move(postData), std::move(headers), std::move(onResult));
}

void BaseCore::wwwRequest(const std::string& url, engine::HttpForm form, NComm::WWWResult onResult) {
    bridgeOrThrow().onWWWRequest(url, std::optional<engine::HttpForm>(std::move(form)), std::move(onResult));
}

// ===== Game services: sign-in =============================================================================

void BaseCore::setShouldInitGameServices(std::int32_t photoSize) {
    doInitGameServices = true;
    const bool apple = platform == NComm::Platform::iOS || platform == NComm::Platform::OSX;
    gameServicesPhotoSize = apple ? GameLib::PHOTO_SIZE_NONE : photoSize;
}

bool BaseCore::hasGameServices() const {
    // The platform must offer game services and the game must have asked for them. The first part
    // is known after the availability reply.
    return hGameServices && doInitGameServices;
}

// On Apple platforms a failed sign-in is not repeated from inside the game; the user is sent to
// the system settings by onGSShowError.
bool BaseCore::canTryLoginOnLoginError() const {
    return platform != NComm::Platform::iOS && platform != NComm::Platform::OSX;
}

void BaseCore::initGameServices(std::int32_t photoSize) {
    if (!hGameServices) {
        onGSShowError();
        return;
    }
    getGameLib().initLogin(
        whileAlive(
            [this](std::int32_t status, bool forced, const std::optional<UserInfo>& previousUser,
                   bool userInitiated) { onLoginStatusEvent(status, forced, previousUser, userInitiated); }),
        photoSize);
}

void BaseCore::onLoginStatusEvent(std::int32_t status, bool forced,
                                  const std::optional<UserInfo>& previousUser, bool userInitiated) {
    // The start-up may wait on this reply (for the cloud storages' first user), so the check that reads
    // and saves the misc storage must not stop it.
    const auto firstAutomaticSignIn = [this] {
        // If the check throws, first stays false, so no automatic sign-in is made and the event is
        // handled as an ordinary one.
        bool first = false;
        guardStartUp("the first sign-in check", [&] { first = checkInitialGamesServicesLogin(); });
        return first;
    };
    switch (status) {
        case 1:
            // The result is not needed here. The call marks the first sign-in as done, so that a
            // later signed-out status does not start an automatic one.
            firstAutomaticSignIn();
            lastLoginStatus = LoginStatus::Signed;
            break;
        case 2:
            lastLoginStatus = LoginStatus::Error;
            break;
        case 3:
            lastLoginStatus = LoginStatus::NotSigned;
            // On the very first signed-out report the user is asked to sign in, and this event
            // ends here. The waiting done callback stays parked and the next status event takes it
            // further. lastLoginStatus must be set already, since gamesServicesLogin chooses by
            // it.
            if (firstAutomaticSignIn()) {
                gamesServicesLogin();
                return;
            }
            break;
        default:
            // Only the three statuses are defined; another one says nothing about the user.
            engine::Log::warning("Game services: sign-in status {} ignored", status);
            return;
    }
    GameLib& gLib = getGameLib();
    const std::optional<UserInfo> user = gLib.getUserInfo();
    // After the start-up only the user changes. Before it, this event is what the storages were
    // waiting for; the parked callback is passed as a copy, so the member can safely be assigned
    // again inside.
    if (coreInitCallbackCalled) {
        setCloudStorageUserInfo(user);
    } else {
        startCloudStorageInitialLoad(coreInitCallback, user);
    }
    if (lastLoginStatus == LoginStatus::Signed) {
        if (forced && user) {
            onGSUserForcedSignIn(*user);
        }
        // The same user reporting again keeps the cached achievements, and any waiting display is
        // served at once without another load.
        if (achievements && user && achievementsUserId == user->id) {
            initGamesLogin2(true);
            return;
        }
        achievements.reset();
        achievementsUserId.reset();
        // The status is given out before the list arrives, so the game does not wait for the
        // network to show the sign-in. initGamesLogin2 gives it out again afterwards.
        onGSLoginStatus(LoginStatus::Signed, true);
        const std::optional<std::string> askedFor =
            user ? std::optional<std::string>(user->id) : std::nullopt;
        gLib.loadAchievements(whileAlive([this, askedFor](std::optional<std::vector<Achievement>> list) {
                                  const std::optional<UserInfo>& current = getGameLib().getUserInfo();
                                  // The user may have signed out or changed while the list was
                                  // loading. A list asked for one user must not be stored for
                                  // another, so the reply is dropped whole.
                                  if (!current || !askedFor || current->id != *askedFor) {
                                      return;
                                  }
                                  // A failed load leaves the cache empty but still completes the
                                  // sign-in below, so that a waiting display is not held back.
                                  if (list) {
                                      achievementsUserId = askedFor;
                                      std::map<std::string, Achievement> byId;
                                      for (Achievement& achievement : *list) {
                                          // The id is copied first because the achievement that
                                          // owns it is moved in the same call. If two entries
                                          // share an id, the later one stays.
                                          std::string id = achievement.id;
                                          byId.insert_or_assign(std::move(id), std::move(achievement));
                                      }
                                      achievements = std::move(byId);
                                  }
                                  initGamesLogin2(true);
                              }),
                              false, gLib.getAchievementsImagesIndex());
        return;
    }
    // Reached when nobody is signed in or the sign-in failed; cached progress of the former user
    // must not be used for the next one.
    achievements.reset();
    achievementsUserId.reset();
    if (lastLoginStatus == LoginStatus::NotSigned) {
        if (forced && previousUser) {
            onGSUserForcedSignOut(*previousUser);
        }
        onGSLoginStatus(LoginStatus::NotSigned, false);
    } else {
        onGSLoginStatus(LoginStatus::Error, false);
        if (userInitiated) {
            onGSShowError();
        }
    }
    if (hasPendingDisplay()) {
        showLeaderboardId.reset();
        // The waiting achievements request is answered with false, while a waiting leaderboard has
        // no callback and is just forgotten. The slot is emptied before the call, so the callback
        // may ask again.
        if (BoolCB pending = take(tryShowAchievementsCB)) {
            pending(false);
        }
    }
}

void BaseCore::initGamesLogin2(bool check) {
    onGSLoginStatus(LoginStatus::Signed, !check);
    if (!check) {
        return;
    }
    // Both slots are emptied before either display is called, because showScores and
    // showAchievements turn calls away while one is pending.
    std::optional<std::string> leaderboard = take(showLeaderboardId);
    BoolCB achievementsDisplay = take(tryShowAchievementsCB);
    if (leaderboard) {
        showScores(*leaderboard);
    } else if (achievementsDisplay) {
        showAchievements(std::move(achievementsDisplay));
    }
}

// Answers true once per stored flag, and the flag is committed before the answer, so an automatic
// sign-in that is interrupted is not repeated at the next launch.
bool BaseCore::checkInitialGamesServicesLogin() {
    if (!doInitialGamesServicesLogin) {
        return false;
    }
    Storage2& misc = getMiscStorage();
    if (misc.get(PREF_INITIAL_GAMES_LOGIN, false)) {
        return false;
    }
    misc.set(PREF_INITIAL_GAMES_LOGIN, true);
    misc.commit();
    return true;
}

void BaseCore::onGSLoginStatus(LoginStatus status, bool) {
    if (toggleLoginCB) {
        // Taken before it is called: gamesServicesToggleLogin ignores calls while a callback is
        // stored, and this one may want to toggle again.
        take(toggleLoginCB)();
    }
    callGamesServicesLoginStatusCB(status);
}

void BaseCore::callGamesServicesLoginStatusCB(LoginStatus status) {
    if (gamesServicesLoginStatusCB) {
        gamesServicesLoginStatusCB(status == LoginStatus::Signed);
    }
}

void BaseCore::gamesServicesLogin() {
    switch (lastLoginStatus) {
        case LoginStatus::NotSigned:
            getGameLib().authenticateUser();
            return;
        case LoginStatus::Error:
            // Where a retry is not possible no status event will follow, so the toggle callback is
            // answered here, before the alert is shown.
            if (canTryLoginOnLoginError()) {
                getGameLib().authenticateUser();
                return;
            }
            if (toggleLoginCB) {
                take(toggleLoginCB)();
            }
            onGSShowError();
            return;
        case LoginStatus::Signed:
            return;
    }
}

void BaseCore::gamesServicesLogout() {
    if (isLoggedInGameServices()) {
        getGameLib().logoutUser();
    }
}

void BaseCore::gamesServicesToggleLogin(DoneCB callback) {
    // One toggle at a time: a call made while another waits is ignored, and its callback is not
    // run.
    if (toggleLoginCB) {
        return;
    }
    // Stored before the sign-in or sign-out starts, since the status event that consumes it may
    // come from inside the call.
    toggleLoginCB = std::move(callback);
    if (isLoggedInGameServices()) {
        gamesServicesLogout();
    } else {
        gamesServicesLogin();
    }
}

void BaseCore::gamesServicesSetPresence(bool activeInTitle, const std::string& presenceId,
                                        const std::vector<std::string>& tokens) {
    if (isLoggedInGameServices()) {
        getGameLib().setPresence(activeInTitle, presenceId, tokens);
    }
}

std::optional<UserInfo> BaseCore::getGameServicesUserProfile() {
    return getGameLib().getUserInfo();
}

void BaseCore::onGSUserForcedSignIn(const UserInfo& user) {
    // Goes to the native dialog directly, not through showAlert, so an installed alert callback
    // does not see it. A user without a name is shown by id.
    getMisc().showAlert("Signed In", user.name.value_or(user.id) + " signed in.", std::string("OK"),
                        std::nullopt, nullptr);
}

void BaseCore::onGSUserForcedSignOut(const UserInfo& user) {
    getMisc().showAlert("Signed Out", user.name.value_or(user.id) + " signed out.", std::string("OK"),
                        std::nullopt, nullptr);
}

void BaseCore::showGameServicesAlert(const std::string& title, const std::string& message) {
    showAlert(title, message, std::string("OK"), std::nullopt, nullptr);
}

void BaseCore::onGSShowError() {
    // The Apple texts send the user to the settings because those platforms do not retry from the
    // game; the others are told to check the connection.
    switch (platform) {
        case NComm::Platform::iOS:
            showGameServicesAlert("Game Center disabled",
                                  "Please open the Settings app, go to Game Center and login manually.");
            return;
        case NComm::Platform::OSX:
            showGameServicesAlert(
                "Game Center disabled",
                "Please open the Settings app, go to Internet Accounts -> Add Other Account -> GameCenter");
            return;
        default:
            showGameServicesAlert("Connection error!",
                                  "Could not connect to game services. Check your internet connection.");
            return;
    }
}

// ===== Game services: leaderboards and achievements =======================================================

void BaseCore::setShowScoresAchievementsCallback(ShowScoresCB showScores,
                                                 ShowAchievementsCB showAchievements) {
    showScoresCB = std::move(showScores);
    showAchievementsCB = std::move(showAchievements);
}

void BaseCore::showScores(const std::string& leaderboardId) {
    if (hasPendingDisplay()) {
        return;
    }
    if (lastLoginStatus == LoginStatus::NotSigned ||
        (lastLoginStatus == LoginStatus::Error && canTryLoginOnLoginError())) {
        // Remembered before the sign-in is asked for. When the user signs in, initGamesLogin2
        // calls this method again with the id; on a refusal or an error onLoginStatusEvent drops
        // it.
        showLeaderboardId = leaderboardId;
        getGameLib().authenticateUser();
        return;
    }
    // What is left here is an error on a platform that cannot retry, so the user gets the
    // explanation instead of the scores.
    if (lastLoginStatus == LoginStatus::Error) {
        onGSShowError();
        return;
    }
    // These platforms have the game draw its own leaderboard, so setShowScoresAchievementsCallback
    // must have been called there; the rest open the screen of the service.
    const bool gameScreen =
        platform == NComm::Platform::WSA || platform == NComm::Platform::Other ||
        (platform == NComm::Platform::ThirdParty && storeVariant == Misc::PLATFORM_VARIANT_FACEBOOK);
    if (!gameScreen) {
        getGameLib().showScores(leaderboardId);
        return;
    }
    if (!showScoresCB) {
        throw std::logic_error("Core::setShowScoresAchievementsCallback() in Scores is not implemented");
    }
    showScoresCB(leaderboardId);
}

void BaseCore::showAchievements(BoolCB callback) {
    if (hasPendingDisplay()) {
        return;
    }
    if (lastLoginStatus == LoginStatus::NotSigned ||
        (lastLoginStatus == LoginStatus::Error && canTryLoginOnLoginError())) {
        // The callback itself serves as the mark that an achievements display is waiting. It is
        // run after the sign-in by the repeated call, or gets false if the sign-in fails.
        tryShowAchievementsCB = std::move(callback);
        getGameLib().authenticateUser();
        return;
    }
    if (lastLoginStatus == LoginStatus::Error) {
        if (callback) {
            callback(false);
        }
        onGSShowError();
        return;
    }
    // Unlike the leaderboard, WSA uses the game's own achievements screen on phones only.
    const bool gameScreen =
        (platform == NComm::Platform::WSA && WSA::isRunningOnPhone()) || platform == NComm::Platform::Other ||
        (platform == NComm::Platform::ThirdParty && storeVariant == Misc::PLATFORM_VARIANT_FACEBOOK);
    if (!gameScreen) {
        getGameLib().showAchievements(std::move(callback));
        return;
    }
    if (!showAchievementsCB) {
        throw std::logic_error(
            "Core::setShowScoresAchievementsCallback() in Achievements is not implemented");
    }
    showAchievementsCB();
    if (callback) {
        // True says that the screen was opened; the game's callback gives no result to pass on.
        callback(true);
    }
}

void BaseCore::getScores(const std::string& leaderboardId, bool friends, std::int32_t skip,
                         std::int32_t limit, ScoresResultCB callback) {
    // The list is requested after the player's own score has arrived, so that the caller gets both
    // in one call. If either step fails the caller receives false and no partial data.
    getGameLib().getScoreForLocalPlayer(
        leaderboardId, friends,
        whileAlive(
            [this, leaderboardId, friends, skip, limit, callback](std::optional<Score> localScore, bool ok) {
                if (!ok) {
                    callback(false, false, std::nullopt, std::nullopt);
                    return;
                }
                // The inner reply uses copied values and not this object, so it needs no
                // whileAlive.
                getGameLib().getScores(leaderboardId, friends, skip, limit,
                                       [callback, localScore](bool scoresOk, bool hasMore,
                                                              std::optional<std::vector<Score>> scores) {
                                           if (scoresOk) {
                                               callback(true, hasMore, localScore, scores);
                                           } else {
                                               callback(false, false, std::nullopt, std::nullopt);
                                           }
                                       });
            }));
}

void BaseCore::getAchievements(AchievementsListCB listCallback, AchievementImageCB imageCallback) {
    // Neither callback is run when nobody is signed in.
    if (!isLoggedInGameServices()) {
        return;
    }
    getGameLib().getAchievements(
        whileAlive([this, listCallback](std::optional<std::vector<Achievement>> list) {
            // Tested again on arrival, because a sign-out may have happened since the request. The
            // list is then withheld, as it belongs to the user who left.
            if (isLoggedInGameServices()) {
                listCallback(getGameLib().getUserInfo(), list);
            } else {
                listCallback(std::nullopt, std::nullopt);
                cancelGetAchievementsImages();
            }
        }),
        std::move(imageCallback));
}

void BaseCore::cancelGetAchievementsImages() {
    if (isLoggedInGameServices()) {
        getGameLib().cancelGetAchievementsImages();
    }
}

void BaseCore::submitScore(const std::string& leaderboardId, std::int32_t score) {
    if (isLoggedInGameServices()) {
        getGameLib().setScore(leaderboardId, score);
    }
    // Sent whether or not the user is signed in to game services.
    getMisc().fbSetScore(score);
}

bool BaseCore::reportAchievement(const std::string& achievementId, const Text& fbAchievementId,
                                 std::int32_t progress, bool useLegacyAPI, BoolCB callback) {
    // Facebook hears of completed achievements only, and before the game-services test, so a
    // player without a sign-in still gets them there.
    if (fbAchievementId && progress >= 100) {
        getMisc().fbReportAchievement(fbAchievementId);
    }
    if (!isLoggedInGameServices()) {
        return false;
    }
    if (!achievements) {
        return true;
    }
    // Unchanged progress is not sent again. With 40 cached, a report of 40 returns here, while 50
    // goes out and becomes the cached value when it succeeds. The callback belongs to a sent
    // report and is not run on the early returns.
    if (const auto cached = achievements->find(achievementId);
        cached != achievements->end() && cached->second.getProgress() == progress) {
        return true;
    }
    // The prefix goes into the id that is sent, while the cache keeps the plain id, so the lookup
    // above finds it next time.
    const std::string sentId = useLegacyAPI && platform == NComm::Platform::WSA
                                   ? getWSAAchievementsEventPrefix() + achievementId
                                   : achievementId;
    getGameLib().reportAchievement(
        sentId, progress, useLegacyAPI, whileAlive([this, achievementId, progress, callback](bool ok) {
            if (ok) {
                if (!achievements) {
                    achievements.emplace();
                }
                // An existing entry is left as it is by try_emplace, so its other data, such as
                // the image address, survives; the line below then sets the progress for old and
                // new entries alike.
                auto [entry, added] =
                    achievements->try_emplace(achievementId, Achievement(achievementId, progress));
                entry->second.setProgress(progress);
                if (progress == 100) {
                    onReportAchievement(entry->second);
                }
            }
            if (callback) {
                callback(ok);
            }
        }));
    return true;
}

// The achievement is taken by value, so attaching the bridge changes this copy and not the cached
// entry. Those without an image address are not announced.
void BaseCore::onReportAchievement(Achievement achievement) {
    if (achievement.imgUrl && reportAchievementCB) {
        achievement.setNComm(nComm != nullptr ? nComm : NComm::getInstance());
        reportAchievementCB(achievement);
    }
}

std::string BaseCore::getWSAAchievementsEventPrefix() const {
    // Reached for legacy reports on WSA; without a prefix from the game such a report cannot be
    // named, so the call fails loudly.
    throw std::logic_error("BaseCore::getWSAAchievementsEventPrefix() not implemented");
}

bool BaseCore::gamesServicesSingleLeaderboardsAndAchievementsButton() const {
    return platform == NComm::Platform::iOS && isPlatformTV();
}

// Buttons are shown for Play on Android and for WSA, and not at all unless the game has asked for
// game services.
bool BaseCore::mustShowGamesServicesLoginLogoutButtons() const {
    return hasGameServices() &&
           ((platform == NComm::Platform::Android && gamesVariant == Misc::PLATFORM_VARIANT_PLAY) ||
            platform == NComm::Platform::WSA);
}

// The answer follows the availability reply and the variants, so before the start-up has fetched
// them it can be None. Android is split by the games variant, ThirdParty by the store variant, and
// Other is reported as Play.
BaseCore::GameService BaseCore::getGamesServiceType() const {
    if (!hasGameServices()) {
        return GameService::None;
    }
    switch (platform) {
        case NComm::Platform::iOS:
        case NComm::Platform::OSX:
            return GameService::GameCenter;
        case NComm::Platform::Android:
            if (gamesVariant == Misc::PLATFORM_VARIANT_PLAY) {
                return GameService::Play;
            }
            return gamesVariant == Misc::PLATFORM_VARIANT_AMAZON ? GameService::GameCircle
                                                                 : GameService::None;
        case NComm::Platform::WSA:
            return GameService::XBox;
        case NComm::Platform::ThirdParty:
            if (storeVariant == Misc::PLATFORM_VARIANT_FACEBOOK) {
                return GameService::Facebook;
            }
            return storeVariant == Misc::PLATFORM_VARIANT_SAMSUNG ? GameService::Samsung : GameService::None;
        case NComm::Platform::Tizen:
            return GameService::None;
        case NComm::Platform::Other:
            return GameService::Play;
    }
    return GameService::None;
}

}  // namespace services
