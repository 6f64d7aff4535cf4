#pragma once
#include "Render/Structs/Game/Element.h"

namespace Render::Structs::Game {

struct AppPlugin {
    Text id;
};

// One language of the game.
struct AppMetaLangConfig {
    Text code;
    Text desc;
    Text shortName; // key "short"
    Text title;
    Text status;
};

// Volumes written into a new settings row; "0.6" when the key is missing, empty when null.
struct AppMetaRenderInitSysVolume {
    Text music = std::string("0.6");
    Text sound = std::string("0.6");
    Text voice = std::string("0.6");
    Text video = std::string("0.6");
};

struct AppMetaRenderTextOffset {
    int left = 0;
    int top = 0;
};

struct AppMetaTextFontFamily {
    Text lang;  // a locale word
    Text value; // a font family name
};

struct PreCgPlayback {
    List<Job> jobs;
};

struct PostCgPlayback {
    List<Job> jobs;
};

struct CgPlayback {
    PreCgPlayback preCgPlayback;
    PostCgPlayback postCgPlayback;
};

struct AppMetaRender {
    AppMetaRenderInitSysVolume initSysVolume;
    Map<AppMetaRenderTextOffset> textOffset; // by font family
    List<AppMetaTextFontFamily> textFontFamily;
    CgPlayback cgPlayback;
};

struct AppMeta {
    List<std::string> languages;
    List<AppMetaLangConfig> langConfigList;
    Text logo;
    AppMetaRender render;
    List<I18nConfig> t; // the global translation table
};

// Declared records that nothing uses.
struct AppMetaVersion {
    Text created;
    Text updated;
};
struct AppMetaEditorConfigPack {};
struct AppMetaEditorConfig {
    AppMetaEditorConfigPack pack;
};

// Identity, plugins, packs and meta data of the game (key `app` of `Root`).
struct App {
    Text uuid;
    Text name;
    Text default_lang;
    Text theme;
    Text template_; // key "template"
    List<AppPlugin> plugins;
    List<AppPack> packs;
    AppMeta meta;
    Text created_at;
    Text updated_at;
};

} // namespace Render::Structs::Game
