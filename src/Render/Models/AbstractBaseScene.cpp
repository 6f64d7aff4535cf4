#include "Render/Models/AbstractBaseScene.h"

namespace Render::Models {

const std::vector<std::string> AbstractBaseScene::lifecycle = {
    "watch", "before_create", "created", "before_mount", "mounted", "before_update", "updated", "before_destroy",
    "destroyed"};

AbstractBaseScene::AbstractBaseScene(const SceneRecord& record) : data(record) { Init(); }

AbstractBaseScene::List<AbstractBaseScene::JobRecord>* AbstractBaseScene::LifecycleList(std::string_view name)
{
    if (name == "watch")
        return &data.watch;
    if (name == "before_create")
        return &data.before_create;
    if (name == "created")
        return &data.created;
    if (name == "created_bind")
        return &data.created_bind;
    if (name == "before_mount")
        return &data.before_mount;
    if (name == "mounted")
        return &data.mounted;
    if (name == "before_update")
        return &data.before_update;
    if (name == "updated")
        return &data.updated;
    if (name == "before_destroy")
        return &data.before_destroy;
    if (name == "destroyed")
        return &data.destroyed;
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
