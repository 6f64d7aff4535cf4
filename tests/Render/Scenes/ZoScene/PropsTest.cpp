// Props of a live scene, what its elements show, and the re-render after a change of language.
#include "Render/Scenes/LabelElement.h"

#include "Render/Models/I18n.h"

#include <gtest/gtest.h>

namespace StoryTesting {
namespace {

// Checks the text and url that labels show for a scene's props, translations and parameters, and
// how a re-render brings them up to date. Each label writes its result into static maps under its
// id when it renders, so the tests step frames until the scene is mounted, change the language or
// the model, re-render, and read the maps. SwitchLanguage keeps the order this needs: language
// first, then the props, then the flag and the re-render.
class ScenePropsTest : public LabelStoryTest {
protected:
    // What the director does when the player picks another language.
    void SwitchLanguage(const std::string& language)
    {
        // The language has to be set before SetProps and RerenderAll, because both translate for
        // the language that is current when they run.
        Render::Models::Db::SetLanguage(language, "");
        const auto scene = app->currentZoScene;
        scene->SetProps();
        scene->needRenderAll = true;
        scene->RerenderAll(true);
    }
};

// Shows two ways to key a translation. A record's own entries name a field by its path, such as
// "text", "list.1" or "payload.text", while the app's table uses the original value itself, here
// "img/en.png". The default "1" of mood is a zero-based index into its list, so it shows "angry".
constexpr const char* Story = R"json({"app": {"uuid": "props", "default_lang": "en",
    "meta": {"t": [{"key": "img/en.png", "value": "img/fr.png", "lang": "fr"}]}},
  "scenes": [{"uuid": "s", "type": "stay", "seq": 0,
    "props": {"who": {"default": "Ann"},
              "title": {"default": "Title", "t": [{"key": "default", "value": "Titre", "lang": "fr"}]},
              "mood": {"type": "options", "list": ["calm", "angry"], "default": "1",
                       "t": [{"key": "list.1", "value": "fâché", "lang": "fr"}]}},
    "elements": [
      {"_cid": "greet", "type": "label", "text": "Hello ${who}", "url": "img/en.png",
       "t": [{"key": "text", "value": "Bonjour ${who}", "lang": "fr"}]},
      {"_cid": "head", "type": "label", "text": "${title} (${mood})"},
      {"_cid": "said", "type": "label", "text": "first"},
      {"_cid": "plain", "type": "label"}],
    "mounted": [{"type": "element", "element": "said", "payload": {"text": "Job text"},
                 "t": [{"key": "payload.text", "value": "Texte du job", "lang": "fr"}]}]}]})json";

TEST_F(ScenePropsTest, PropsTranslationsAndALanguageSwitchChangeWhatIsShown)
{
    Start(Story);
    // Gives the mounted step time to run its element job, which replaces "first" with "Job text".
    Frames(3);
    ASSERT_TRUE(app->currentZoScene->IsMounted());
    EXPECT_EQ(Label::shown["greet"], "Hello Ann");
    EXPECT_EQ(Label::shown["head"], "Title (angry)");
    EXPECT_EQ(Label::shown["said"], "Job text");
    EXPECT_EQ(Label::urls["greet"], "img/en.png");

    SwitchLanguage("fr");
    EXPECT_EQ(Label::shown["greet"], "Bonjour Ann");
    EXPECT_EQ(Label::urls["greet"], "img/fr.png") << "the url is translated by the global table";
    EXPECT_EQ(Label::shown["head"], "Titre (fâché)");
    EXPECT_EQ(Label::shown["said"], "Texte du job") << "the element job's text wins over the record's";
    EXPECT_FALSE(app->currentZoScene->needRenderAll);

    // Back again: the re-render starts from the scene model's own records, not from what the
    // French pass left in the objects.
    SwitchLanguage("en");
    EXPECT_EQ(Label::shown["greet"], "Hello Ann");
    EXPECT_EQ(Label::urls["greet"], "img/en.png");
    EXPECT_EQ(Label::shown["head"], "Title (angry)");
    EXPECT_EQ(Label::shown["said"], "Job text");
}

TEST_F(ScenePropsTest, AReRenderHappensOnlyWhenOneIsDue)
{
    Start(Story);
    Frames(3);
    const auto scene = app->currentZoScene;
    // Cleared by hand, so that the first call below has nothing due whatever mounting left in the
    // flag.
    scene->needRenderAll = false;
    // The counter is shared by all labels and already holds the renders from mounting, so only the
    // difference counts.
    const int before = Label::renders;
    scene->RerenderAll(false);
    EXPECT_EQ(Label::renders, before);
    scene->needRenderAll = true;
    scene->RerenderAll(false);
    // The story has four labels, greet, head, said and plain, and each adds one.
    EXPECT_EQ(Label::renders, before + 4) << "every element object renders once";
    EXPECT_FALSE(scene->needRenderAll);
}

TEST_F(ScenePropsTest, AnElementWhoseRecordLeftTheModelIsSkippedByTheTranslation)
{
    Start(Story);
    Frames(3);
    const auto scene = app->currentZoScene;
    // A reference to the model's own list, so the erase removes the record of "greet" while its
    // live object stays in the scene.
    auto& records = *scene->Model().Elements();
    records.erase(records.begin());
    SwitchLanguage("fr");
    // With no record left to translate from, the object keeps its English text, and the missing
    // record must not stop the labels after it.
    EXPECT_EQ(Label::shown["greet"], "Hello Ann");
    EXPECT_EQ(Label::shown["head"], "Titre (fâché)");
}

TEST_F(ScenePropsTest, PropsOpenedAnewAreTranslatedByTheEntriesOfTheOpeningJob)
{
    Start(R"({"app": {"uuid": "props", "default_lang": "en"},
      "scenes": [{"uuid": "s", "type": "stay", "seq": 0, "props": {"title": {}, "info": {}},
        "elements": [{"_cid": "l", "type": "label", "text": "${title}: ${info.name}"}]}]})");
    Frames(3);
    // Sets the language directly instead of through SwitchLanguage, which would re-render before
    // the parameters and entries below are in place.
    Render::Models::Db::SetLanguage("fr", "");
    // What the director does for a plugin opened again with new parameters.
    const auto scene = app->currentZoScene;
    scene->Model().Parameters["title"] = "Title";
    scene->Model().Parameters["info"] = Json{{"name", "Ann"}};
    // The entries of the opening job address parameters as "params." plus their path, so
    // "params.info.name" reaches into the nested object.
    scene->Model().Job.t = std::vector<Render::Structs::Game::I18nConfig>{
        Render::Structs::RecordFromJson<Render::Structs::Game::I18nConfig>(
            Json::parse(R"({"key": "params.title", "value": "Titre", "lang": "fr"})")),
        Render::Structs::RecordFromJson<Render::Structs::Game::I18nConfig>(
            Json::parse(R"({"key": "params.info.name", "value": "Anne", "lang": "fr"})"))};
    scene->SetProps();
    scene->needRenderAll = true;
    scene->RerenderAll(false);
    EXPECT_EQ(Label::shown["l"], "Titre: Anne");
    // GetProps gives the raw values, while the labels render from GetPropsT, the translated ones.
    EXPECT_EQ(scene->GetProps()->at("title"), "Title") << "the raw props are not translated";
}

} // namespace
} // namespace StoryTesting
