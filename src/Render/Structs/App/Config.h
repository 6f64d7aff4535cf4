#pragma once
#include <string>

namespace Render::Structs::App {

// The design size of a director; the start routine builds (1920, 1080, "").
struct Config {
    int width = 0;
    int height = 0;
    std::string resourceBaseUrl;

    Config() = default;
    Config(int width, int height, std::string resourceBaseUrl)
        : width(width), height(height), resourceBaseUrl(std::move(resourceBaseUrl))
    {
    }
};

} // namespace Render::Structs::App
