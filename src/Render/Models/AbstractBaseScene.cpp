/*
 * Copies a scene record into the model and makes sure that a scene of type "default" has a default
 * job. The constructor fills `data` and then runs Init, which looks up each life-cycle list by
 * name through LifecycleList. All changes land in `data`, so the record passed in stays as it was.
 */
#include "Render/Models/AbstractBaseScene.h"

namespace Render::Models {

const std::vector<std::string> AbstractBaseScene::lifecycle = {
    "watch", "before_create", "created", "before_mount", "mounted", "before_update", "updated", "before_destroy",
    "destroyed"};

AbstractBaseScene::AbstractBaseScene(const SceneRecord& record) : data(record) { Init(); }

AbstractBaseScene::List<AbstractBaseScene::JobRecord>* AbstractBaseScene::LifecycleList(std::string_view name)
{
    using Lists = List<JobRecord> SceneRecord::*;
    // Pointers to members let one static table serve every instance. The returned address lies
    // inside this model's `data`, and the list behind it may still be null.
    static const std::pair<std::string_view, Lists> lists[] = {
        {"watch", &SceneRecord::watch},
        {"before_create", &SceneRecord::before_create},
        {"created", &SceneRecord::created},
        {"created_bind", &SceneRecord::created_bind},
        {"before_mount", &SceneRecord::before_mount},
        {"mounted", &SceneRecord::mounted},
        {"before_update", &SceneRecord::before_update},
        {"updated", &SceneRecord::updated},
        {"before_destroy", &SceneRecord::before_destroy},
        {"destroyed", &SceneRecord::destroyed},
    };
    for (const auto& [listName, list] : lists) {
        if (listName == name)
            return &(data.*list);
    }
    return nullptr;
}

void AbstractBaseScene::Init()
{
    if (data.type != "default")
        return;
    for (const std::string& name : lifecycle) {
        const List<JobRecord>* jobs = LifecycleList(name);
        if (!jobs || !*jobs)
            continue;
        for (const JobRecord& job : **jobs) {
            // The event name is not looked at, so a default job of any non-blank type keeps the
            // click from being added. The job added below matches too, so a second Init adds
            // nothing.
            if (job.forString == "default" && Structs::Game::IsNotBlank(job.type))
                return;
        }
    }
    // A click on the scene leads to the next scene in story order.
    JobRecord click;
    click.type = "scene";
    click.forString = "default";
    click.eventName = "click";
    if (!data.mounted)
        data.mounted.emplace();
    data.mounted->push_back(std::move(click));
}

} // namespace Render::Models
