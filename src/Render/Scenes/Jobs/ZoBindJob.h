#pragma once
// A "bind" job (also every record without a type): attaches the record's sub-jobs to a pointer,
// click or media event of one element of the scene; pointer bindings may also be triggered from the
// keyboard and repeated while held. A triggered binding queues its sub-jobs on the scene, which
// runs one queued event per frame.
//
// Running the same binding again (a list run again, a timer, a pack) replaces what its earlier run
// attached, under the binding's identity: the scene, the element, the event and the record's `_cid`
// (its content when it has none). Different bindings of one event all act.
#include "Render/Scenes/Jobs/ZoJob.h"
#include "Render/Scenes/ZoScene/ZoScene.h"

#include <memory>
#include <string>

namespace Render::Scenes::Jobs {

class ZoBindJob : public ZoJob {
public:
    using LongPressDevice = ZoScene::LongPressDevice;

    void Execute(ZoScene& scene) override;

    // Queues the record's sub-jobs on the scene (nothing once the scene stopped its events, except
    // for the menu element "scene_el_menu"). A click's queued run re-renders the scene afterwards
    // when its sub-jobs asked for it and the scene has not stopped its events meanwhile.
    static void DefaultEventHandler(ZoScene& scene, const Job& record);
    // Registers the keyboard trigger of the record (nothing without keys or a known type).
    static void BindKeyboardEvent(ZoScene& scene, const std::shared_ptr<const Job>& record, bool isKeyUp);
    // Makes the record's repeat trigger for the device once, then activates it.
    static void BuildLongPressHandler(ZoScene& scene, const std::shared_ptr<const Job>& record, LongPressDevice device);
    // The identity the binding's listeners and keyboard callback are kept under.
    [[nodiscard]] static std::string BindingKey(const ZoScene& scene, const Job& record);
};

} // namespace Render::Scenes::Jobs
