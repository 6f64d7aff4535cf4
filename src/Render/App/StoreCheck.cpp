// The store configuration and the check that offers the sign-in popup and the advertisement plugin.
#include "Render/Apis/Request.h"
#include "Render/App/App.h"
#include "Render/App/SigninPopup.h"
#include "Render/LogLog.h"
#include "Render/Models/Db.h"
#include "Render/Utils/Number.h"
#include "Render/View/Popup/PopupBugReport.h"

#include "Platform/Core/Console.h"
#include "Platform/Device/Network.h"

#include <algorithm>

namespace Render {

namespace {

// Empty when the setting is missing, null, an array or an object. Callers take empty as "no
// language chosen yet".
std::string ChosenLanguage()
{
    const std::optional<Models::Json> value = Models::Db::Get("sys.env.selectLanguage.1");
    if (!value || !value->is_primitive() || value->is_null())
        return "";
    return Utils::ScalarText(*value);
}

// Without a protected store the user counts as signed out.
bool SignedIn()
{
    const Platform::Storage::TextStore* store = Apis::Request::ProtectedStore();
    return store && !store->GetString(Apis::Request::UserKey).empty();
}

// True when the entry for the running platform lists exactly this language; the comparison is
// case-sensitive. A platform without an entry offers nothing.
template <class Entry>
bool Offers(const std::map<std::string, Entry>& entries, const std::string& language)
{
    const auto found = entries.find(App::platform);
    return found != entries.end() &&
           std::find(found->second.supportLanguages.begin(), found->second.supportLanguages.end(), language) !=
               found->second.supportLanguages.end();
}

// Only the game's own service, over TLS with its certificate checked, may hand over a scene to run:
// the same trust as the game's downloaded archives.
bool OverTls(const std::string& endpoint)
{
    constexpr std::string_view scheme = "https://";
    return endpoint.size() > scheme.size() &&
           std::equal(scheme.begin(), scheme.end(), endpoint.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// The app may be destroyed while the request is under way. The parameters are taken by value so
// they live in the coroutine, and the alive flag is tested before the app pointer is used.
struct StoreRequest {
    static Platform::Task<void> Run(std::weak_ptr<bool> alive, App* app, int id)
    {
        const Models::Json answer = co_await Apis::Request::GetStoreConfig(id, "render");
        const std::shared_ptr<bool> living = alive.lock();
        if (living && *living)
            app->OnStoreConfig(id, answer, OverTls(Apis::Request::cureentAvailableGraphqlUrl));
    }
};

} // namespace

// A network set on the app takes the place of the system one, which is built once at first use.
// The cast gives both branches the same type.
bool App::HasNetwork()
{
    static const Platform::Device::SystemNetwork system;
    return (network ? *network : static_cast<const Platform::Device::Network&>(system)).IsReachable();
}

// The finder is asked at each call and nothing is cached, so the result is not to be kept across
// scene changes.
ISigninPopup* App::SigninPopup() { return FindSigninPopup ? FindSigninPopup() : nullptr; }

bool App::IsSigninPopupActive()
{
    const ISigninPopup* popup = SigninPopup();
    return popup && popup->IsActive();
}

bool App::IsBugReportActive()
{
    const View::Popup::PopupBugReport* popup = View::Popup::PopupBugReport::Singleton();
    return popup && popup->isActive;
}

// Returns without waiting; the answer arrives later in OnStoreConfig.
void App::RequestStoreConfig(int id) { StoreRequest::Run(m_alive, this, id).Detach(); }

// The order matters: the configuration is stored and the advertisement scene added to the model
// before the check, which reads the first and opens the second by its id.
void App::OnStoreConfig(int id, const Structs::Game::Json& answer, bool trusted)
{
    Structs::Classify::StoreRender& stored = storeConfig[id] =
        Structs::Classify::StoreRender::FromJson(answer, "store configuration " + std::to_string(id));
    const auto advertisement = stored.advertisement.find(platform);
    if (advertisement != stored.advertisement.end() && model) {
        // An answer that is not trusted is still stored. Only its scene is withheld, and
        // RunPluginJob ignores an "advertisement" job when the model has no record of that id.
        if (trusted)
            model->AddPlugin("advertisement", advertisement->second.scene);
        else
            Platform::Console::Warning(
                "store configuration " + std::to_string(id) +
                ": the advertisement is not run, its answer did not come over TLS from the game's service");
    }
    CheckIfPopupSignAd();
}

// Common gate of both offers: a chosen language, a network, a platform and a configuration for the
// current store are all needed. `testUser` also turns away a signed-in user; this applies to the
// sign-in offer and not to the advertisement.
bool App::CanOffer(bool testUser, bool advertisement) const
{
    const std::string language = ChosenLanguage();
    if (language.empty() || !HasNetwork() || (testUser && SignedIn()) || Structs::Game::IsBlank(platform))
        return false;
    const auto config = storeConfig.find(storeId);
    if (config == storeConfig.end())
        return false;
    return advertisement ? Offers(config->second.advertisement, language) : Offers(config->second.sign, language);
}

bool App::IfPopupSigninSignup() const { return CanOffer(true, false); }

bool App::IfPopupAdvertisement() const { return CanOffer(false, true); }

void App::CheckIfPopupSignAd()
{
    // A copy of the pointer, since the jobs raised below may change the current scene while it is
    // still in use here.
    const ScenePtr scene = currentZoScene;
    if (!scene)
        return;
    // Comes before the test for the main scene, so the advertisement is also closed on arriving at
    // another scene.
    RaisePluginJob(scene, "advertisement", "close");
    // The empty test keeps a scene without an id from passing as home when no home scene is set.
    const bool home = !_homeSceneUuid.empty() && scene->GetId() == _homeSceneUuid;
    if (!home && scene->Model().data.layout.value_or("") != "main")
        return;
    const std::string language = ChosenLanguage();
    if (ISigninPopup* popup = SigninPopup()) {
        popup->SetZoScene(scene);
        // Display is also called to hide. With no language chosen CanOffer refuses, so "default"
        // goes with hiding.
        popup->Display(IfPopupSigninSignup(), language.empty() ? "default" : language);
    }
    if (IfPopupAdvertisement())
        RaisePluginJob(scene, "advertisement", "open");
    // With no language the advertisement was refused above, so the language choice does not
    // compete with it.
    if (language.empty())
        RaisePluginJob(scene, "language", "open");
}

} // namespace Render
