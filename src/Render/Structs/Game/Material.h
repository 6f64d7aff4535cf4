#pragma once
#include "Render/Structs/Game/Animation.h"

namespace Render::Structs::Game {

// Skeleton header of a skeleton material.
struct Skeleton {
    Text hash;
    Text spine;
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

struct AppMaterialUploadMetaFile {
    Text path;
};

struct AppMaterialUploadMetaSubtitleListT {
    Text lang;
    Text key;
    Text value;
};

// One subtitle cue of a video material.
struct AppMaterialUploadMetaSubtitleList {
    Text _cid;
    Text id;
    Text start;
    Text end;
    List<std::string> content;
    List<AppMaterialUploadMetaSubtitleListT> t;
};

struct AppMaterialUploadMeta {
    Text configType;
    Animation config;
    List<std::string> animations;
    List<std::string> skins;
    Skeleton skeleton;
    List<AppMaterialUploadMetaFile> files;
    List<AppMaterialUploadMetaSubtitleList> subtitleList;
};

struct AppMaterialUpload {
    Text path; // the medium's address as elements name it
    AppMaterialUploadMeta meta;
};

// One uploaded medium; it belongs to the element whose `url` equals `upload.path`.
struct AppMaterial {
    AppMaterialUpload upload;
};

} // namespace Render::Structs::Game
