// SDL2 backend of the draw lists. Supports: textured and untextured triangles with per-vertex colour
// and alpha blending, clip rectangles, linear texture filtering, a window (accelerated or software)
// and an offscreen software surface, rendering a list into a texture and reading pixels back.
// Does not support: other blend modes, high-DPI output scaling (one canvas scale per Draw), vsync
// control, or sharing textures between two renderers.
#include "Platform/Render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace Platform::Render {

namespace {

Uint8 ToByte(float channel) { return static_cast<Uint8>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f)); }

struct CachedTexture {
    SDL_Texture* texture = nullptr;
    std::uint64_t version = 0;
    std::weak_ptr<const Image::Bitmap> owner;
};

}  // namespace

struct Renderer::State {
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;  // offscreen target
    SDL_Renderer* renderer = nullptr;
    bool videoInitialised = false;
    std::unordered_map<std::uint64_t, CachedTexture> textures;
    std::vector<SDL_Vertex> vertices;  // reused per batch

    ~State()
    {
        for (auto& [id, cached] : textures) {
            SDL_DestroyTexture(cached.texture);
        }
        if (renderer != nullptr) {
            SDL_DestroyRenderer(renderer);
        }
        if (surface != nullptr) {
            SDL_FreeSurface(surface);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        if (videoInitialised) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }

    SDL_Texture* TextureFor(const Image::ConstBitmapPtr& bitmap)
    {
        if (!bitmap || bitmap->Empty()) {
            return nullptr;
        }
        CachedTexture& cached = textures[bitmap->Id()];
        if (cached.texture != nullptr && cached.version == bitmap->Version()) {
            return cached.texture;
        }
        if (cached.texture == nullptr) {
            cached.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                               bitmap->Width(), bitmap->Height());
            if (cached.texture == nullptr) {
                textures.erase(bitmap->Id());
                return nullptr;
            }
            SDL_SetTextureBlendMode(cached.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(cached.texture, SDL_ScaleModeLinear);
        }
        SDL_UpdateTexture(cached.texture, nullptr, bitmap->Pixels().data(), bitmap->Width() * 4);
        cached.version = bitmap->Version();
        cached.owner = bitmap;
        return cached.texture;
    }

    void FreeReleasedTextures()
    {
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.owner.expired()) {
                SDL_DestroyTexture(it->second.texture);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    void Draw(const DrawList& drawList, const View& view)
    {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        for (const DrawBatch& batch : drawList.Batches()) {
            if (batch.indices.empty()) {
                continue;
            }
            if (batch.clip) {
                if (batch.clip->Empty()) {
                    continue;
                }
                const float left = std::floor(static_cast<float>(batch.clip->x) * view.scale + view.offset.x);
                const float top = std::floor(static_cast<float>(batch.clip->y) * view.scale + view.offset.y);
                const float right =
                    std::ceil(static_cast<float>(batch.clip->x + batch.clip->width) * view.scale + view.offset.x);
                const float bottom =
                    std::ceil(static_cast<float>(batch.clip->y + batch.clip->height) * view.scale + view.offset.y);
                const SDL_Rect clip{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                                    static_cast<int>(bottom - top)};
                SDL_RenderSetClipRect(renderer, &clip);
            } else {
                SDL_RenderSetClipRect(renderer, nullptr);
            }
            SDL_Texture* texture = TextureFor(batch.texture);
            if (batch.texture && texture == nullptr) {
                continue;  // the bitmap could not become a texture; draw nothing rather than a solid block
            }
            vertices.resize(batch.vertices.size());
            for (size_t i = 0; i < batch.vertices.size(); ++i) {
                const Vertex& source = batch.vertices[i];
                vertices[i].position = {source.position.x * view.scale + view.offset.x,
                                        source.position.y * view.scale + view.offset.y};
                vertices[i].color = {ToByte(source.color.r), ToByte(source.color.g), ToByte(source.color.b),
                                     ToByte(source.color.a)};
                vertices[i].tex_coord = {source.uv.x, source.uv.y};
            }
            SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()),
                               batch.indices.data(), static_cast<int>(batch.indices.size()));
        }
        SDL_RenderSetClipRect(renderer, nullptr);
    }

    Image::BitmapPtr Read(int width, int height)
    {
        auto bitmap = std::make_shared<Image::Bitmap>(width, height);
        if (width > 0 && height > 0) {
            SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, bitmap->MutablePixels().data(), width * 4);
        }
        return bitmap;
    }
};

Renderer::Renderer(std::unique_ptr<State> state) : m_state(std::move(state)) {}

Renderer::~Renderer() = default;

Renderer::OpenResult Renderer::CreateOffscreen(int width, int height)
{
    if (width <= 0 || height <= 0) {
        return {nullptr, "offscreen target needs a positive size, got " + std::to_string(width) + " x " +
                             std::to_string(height)};
    }
    auto state = std::make_unique<State>();
    state->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (state->surface == nullptr) {
        return {nullptr, SDL_GetError()};
    }
    state->renderer = SDL_CreateSoftwareRenderer(state->surface);
    if (state->renderer == nullptr) {
        return {nullptr, SDL_GetError()};
    }
    return {std::unique_ptr<Renderer>(new Renderer(std::move(state))), {}};
}

Renderer::OpenResult Renderer::OpenWindow(std::string_view title, int width, int height, Acceleration acceleration)
{
    auto state = std::make_unique<State>();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return {nullptr, std::string("cannot open the display: ") + SDL_GetError()};
    }
    state->videoInitialised = true;
    const std::string titleText(title);
    state->window = SDL_CreateWindow(titleText.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_SHOWN);
    if (state->window == nullptr) {
        return {nullptr, std::string("cannot open a window: ") + SDL_GetError()};
    }
    if (acceleration == Acceleration::Preferred) {
        state->renderer = SDL_CreateRenderer(state->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    }
    if (state->renderer == nullptr) {
        state->renderer = SDL_CreateRenderer(state->window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (state->renderer == nullptr) {
        return {nullptr, std::string("cannot create a renderer for the window: ") + SDL_GetError()};
    }
    return {std::unique_ptr<Renderer>(new Renderer(std::move(state))), {}};
}

int Renderer::Width() const
{
    int width = 0;
    SDL_GetRendererOutputSize(m_state->renderer, &width, nullptr);
    return width;
}

int Renderer::Height() const
{
    int height = 0;
    SDL_GetRendererOutputSize(m_state->renderer, nullptr, &height);
    return height;
}

bool Renderer::IsWindow() const { return m_state->window != nullptr; }

bool Renderer::IsAccelerated() const
{
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(m_state->renderer, &info);
    return (info.flags & SDL_RENDERER_ACCELERATED) != 0;
}

std::string Renderer::BackendName() const
{
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(m_state->renderer, &info);
    return info.name != nullptr ? info.name : "";
}

std::uint32_t Renderer::WindowId() const
{
    return m_state->window != nullptr ? SDL_GetWindowID(m_state->window) : 0;
}

void Renderer::BeginFrame(const Color& clear)
{
    SDL_SetRenderDrawBlendMode(m_state->renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_state->renderer, ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), ToByte(clear.a));
    SDL_RenderClear(m_state->renderer);
}

void Renderer::Draw(const DrawList& drawList, const View& view) { m_state->Draw(drawList, view); }

Image::BitmapPtr Renderer::ReadPixels() { return m_state->Read(Width(), Height()); }

void Renderer::EndFrame()
{
    if (m_state->window != nullptr) {
        SDL_RenderPresent(m_state->renderer);
    }
    m_state->FreeReleasedTextures();
}

Image::BitmapPtr Renderer::RenderToBitmap(const DrawList& drawList, int width, int height, const Color& clear,
                                          const View& view)
{
    width = std::max(1, width);
    height = std::max(1, height);
    SDL_Texture* target =
        SDL_CreateTexture(m_state->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
    if (target == nullptr) {
        return std::make_shared<Image::Bitmap>(width, height);
    }
    SDL_Texture* previous = SDL_GetRenderTarget(m_state->renderer);
    SDL_SetRenderTarget(m_state->renderer, target);
    BeginFrame(clear);
    m_state->Draw(drawList, view);
    Image::BitmapPtr bitmap = m_state->Read(width, height);
    SDL_SetRenderTarget(m_state->renderer, previous);
    SDL_DestroyTexture(target);

    // Blending onto a transparent layer leaves colour weighted by alpha; give back straight alpha.
    auto pixels = bitmap->MutablePixels();
    for (size_t offset = 0; offset < pixels.size(); offset += 4) {
        const unsigned alpha = pixels[offset + 3];
        if (alpha > 0 && alpha < 255) {
            for (size_t c = 0; c < 3; ++c) {
                pixels[offset + c] = static_cast<std::uint8_t>(std::min(255u, (pixels[offset + c] * 255u + alpha / 2) / alpha));
            }
        }
    }
    bitmap->MarkChanged();
    return bitmap;
}

std::size_t Renderer::CachedTextureCount() const { return m_state->textures.size(); }

}  // namespace Platform::Render
