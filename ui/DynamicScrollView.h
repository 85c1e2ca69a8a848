#pragma once
// DynamicScrollView: a ScrollView filled page by page by a data source; when a page arrives it scrolls to
// the page's first row.
#include "engine/ObjectRef.h"
#include "ui/ScrollView.h"

namespace game {

class IDataFetcher;

class DynamicScrollView : public ScrollView {
public:
    static void registerType(engine::TypeRegistry& types);

    /* CONTENT */
    engine::ObjectRef dataFetcherObject;  // holds the source (a component that is an IDataFetcher)

    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    void OnDataFetched(int initialPageOffset);

    IDataFetcher* dataFetcher_ = nullptr;
    bool listening_ = false;
};

}  // namespace game
