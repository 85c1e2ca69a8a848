/*
 * Keeps a scroll view in step with its data source: each reported page makes the view scroll to
 * the offset sent with it. awake() looks the source up, and it has to run before onEnable(), which
 * otherwise finds nothing to subscribe to. The subscription lasts while the component is enabled.
 */
#include "ui/DynamicScrollView.h"

#include "engine/GameObject.h"
#include "engine/LayoutGroup.h"
#include "engine/TypeRegistry.h"
#include "ui/IDataFetcher.h"

namespace game {

void DynamicScrollView::awake() {
    ScrollView::awake();
    if (const engine::GameObject* object = dataFetcherObject.get()) {
        dataFetcher_ = object->getComponent<IDataFetcher>();
    }
}

void DynamicScrollView::onEnable() {
    ScrollView::onEnable();
    // A second enable with no disable between must not add the handler twice, or one page would
    // scroll twice.
    if (dataFetcher_ != nullptr && !listening_) {
        dataFetcher_->OnDataFetched.add(this, &DynamicScrollView::OnDataFetched);
        listening_ = true;
    }
}

void DynamicScrollView::onDisable() {
    // The source may have gone first (a scene torn down).
    if (dataFetcher_ != nullptr && listening_ && dataFetcherObject.get() != nullptr) {
        dataFetcher_->OnDataFetched.remove(this, &DynamicScrollView::OnDataFetched);
    }
    listening_ = false;
    ScrollView::onDisable();
}

void DynamicScrollView::OnDataFetched(int initialPageOffset) {
    ScrollFocus(initialPageOffset, false, SCROLL_DURATION);
}

void DynamicScrollView::registerType(engine::TypeRegistry& types) {
    // The layout groups are members of ScrollView, so their field type is spelled out to let those
    // member pointers convert to this class.
    types.component<DynamicScrollView>("DynamicScrollView")
        .field<engine::ComponentRef<engine::LayoutGroup>>("horizontalLayoutGroup",
                                                          &ScrollView::horizontalLayoutGroup)
        .field<engine::ComponentRef<engine::LayoutGroup>>("verticalLayoutGroup",
                                                          &ScrollView::verticalLayoutGroup)
        .field("dataFetcherObject", &DynamicScrollView::dataFetcherObject);
}

}  // namespace game
