// Props of a scene and the re-render of its element objects.
#include "Render/Components/GameObjects/ZoGameObject.h"
#include "Render/Models/TypeString.h"
#include "Render/Scenes/Helpers/ZoSceneHelper.h"
#include "Render/Scenes/ZoScene/ZoScene.h"

#include <algorithm>

namespace Render::Scenes {

using Helpers::ZoSceneHelper;

void ZoScene::SetProps(const Structs::Game::Map<Structs::Game::Prop>& propsConfig, const JsonMap* parameters,
                       const Structs::Game::List<Structs::Game::I18nConfig>& tConfig)
{
    // The helper writes through a reference, so a map must exist first. One that is already there
    // is not emptied here, while propsT takes whatever the call returns.
    if (!props)
        props.emplace();
    propsT = ZoSceneHelper::SetProps(*props, propsConfig, parameters, tConfig);
}

void ZoScene::SetProps()
{
    // Copies: a prop template may reach the director, which may change the model meanwhile.
    const Structs::Game::Map<Structs::Game::Prop> definitions = model->Props();
    const JsonMap parameters = model->Parameters;
    const Structs::Game::List<Structs::Game::I18nConfig> entries = model->Job.t;
    SetProps(definitions, &parameters, entries);
}

// The flag is cleared only after the work is done. If an element throws while it renders, the
// re-render stays due and the next call starts over.
void ZoScene::RerenderAll(bool needTranslate)
{
    if (isDestroyed || !needRenderAll)
        return;
    if (needTranslate) {
        RenderAllForTranslate();
    } else {
        for (const ElementPtr& element : Elements.Snapshot()) {
            element->SetConfig();
            element->Render(std::nullopt, false, false);
        }
    }
    needRenderAll = false;
}

// Builds one patch per live element in layers: the record's own url and text first, then the
// matching jobs in list order, so a later job wins. With record text A and jobs carrying B and
// then C, the patch ends with C.
void ZoScene::RenderAllForTranslate()
{
    const std::vector<Job> elementJobs = GetCurrElementJobs();
    // The model's own records, untranslated: each language change translates them afresh.
    const Structs::Game::List<Element>& records = model->Elements();
    if (!records)
        return;
    for (const ElementPtr& element : Elements.Snapshot()) {
        const std::string id = element->GetId();
        // Objects are paired with records by id; one without a record in the model is not patched.
        const auto record = std::find_if(records->begin(), records->end(),
                                         [&](const Element& each) { return each._cid && *each._cid == id; });
        if (record == records->end())
            continue;
        Element patch;
        patch.t = record->t;
        if (record->url)
            patch.url = Models::TypeString::Stringlize(*record->url, propsT ? &*propsT : nullptr, false, false);
        if (record->text)
            patch.text = record->text;
        ZoSceneHelper::TranslateElement(patch);
        // A record with neither url nor text takes nothing from jobs. Each field is also checked
        // on its own below, so a job's url is ignored when the record has only text.
        if (record->url || record->text) {
            for (const Job& job : elementJobs) {
                if (job.element.value_or("") != id)
                    continue;
                // Translation changes a job in place, so it works on a copy.
                Job translated = job;
                ZoSceneHelper::TranslateJob(translated);
                const Element& payload = *translated.payload;
                if (record->text && payload.text)
                    patch.text = payload.text;
                if (record->url && payload.url) {
                    patch.url = payload.url;
                    patch.texture = payload.url;
                }
            }
        }
        element->PatchConfig(patch);
        element->Render(std::nullopt, true, false);
    }
}

} // namespace Render::Scenes
