#pragma once
#include "Render/Structs/Game/Element.h"

namespace Render::Structs::Game {

// A scene or folder of the story; the same record serves for CG entries and plugins.
struct Scene {
    Text id;
    Text uuid;
    Text name;
    Text type; // "default", "folder", "options", "if", anything else an ordinary scene
    int seq = 0;
    Text parent_uuid; // missing or blank for a top-level node
    Text parent_type;
    Text template_; // key "template"
    Text layout;
    Text theme;
    List<Element> elements;
    List<Job> watch;
    List<Job> before_create;
    List<Job> created;
    List<Job> created_bind;
    List<Job> before_mount;
    List<Job> mounted;
    List<Job> before_update;
    List<Job> updated;
    List<Job> before_destroy;
    List<Job> destroyed;
    List<std::string> tags;
    List<Effect> effects;
    Text thumbUrl;
    Map<Prop> props;
};

} // namespace Render::Structs::Game
