#pragma once
// BaseStorageProvider: a second copy of a cloud storage's document kept outside the platform's saved games
// (for example on the maker's web service). The storage initialises it, hands it every committed change
// encrypted with the provider user's password, and merges what it delivers like any conflicting version.
//
// Every operation is called on the main thread.

#include "services/bridge/GameLib.h"

#include <functional>
#include <optional>
#include <string>

namespace services {

class BaseCore;

class BaseStorageProvider {
public:
    // (the provider's copy, or none; the user whose password decrypts it)
    using DataCallback =
        std::function<void(std::optional<std::string> data, std::optional<UserInfo> cryptUser)>;

    virtual ~BaseStorageProvider() = default;

    // Keeps the storage's entry for provider data and the storage's name.
    virtual void init(BaseCore& core, DataCallback onDataUpdated, std::string storageName) {
        static_cast<void>(core);
        onDataUpdatedCB = std::move(onDataUpdated);
        name = std::move(storageName);
    }
    // The provider's current copy.
    [[nodiscard]] virtual std::optional<std::string> getData() const = 0;
    // The provider can take copies now.
    [[nodiscard]] virtual bool isAvailable() const = 0;
    // The user whose password encrypts the provider's copies.
    [[nodiscard]] virtual std::optional<UserInfo> getCryptUser() const = 0;
    // Stores a new copy.
    virtual void setNewData(const std::optional<UserInfo>& uInfo, std::string data) = 0;
    // The storage's current user changed (hasDataChange: its document was reloaded).
    virtual void setMainUser(std::optional<UserInfo> user, bool hasDataChange) {
        static_cast<void>(hasDataChange);
        mainUserWasSet = true;
        mainUser = std::move(user);
    }

    [[nodiscard]] const std::string& getName() const { return name; }
    // Hands a copy to the storage. A provider without data stays silent once the storage has a user.
    void sendNewData(std::optional<std::string> data) {
        if ((data || !mainUserWasSet) && onDataUpdatedCB) {
            onDataUpdatedCB(std::move(data), getCryptUser());
        }
    }

protected:
    DataCallback onDataUpdatedCB;
    std::optional<UserInfo> mainUser;
    bool mainUserWasSet = false;
    std::string name;
};

}  // namespace services
