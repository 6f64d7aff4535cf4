// SDL2 backend of the draw lists. Supports: textured and untextured triangles with per-vertex colour
// and alpha blending, clip rectangles, linear texture filtering, a window (accelerated or software)
// and an offscreen software surface, rendering a list into a texture and reading pixels back.
// Does not support: other blend modes, high-DPI output scaling (one canvas scale per Draw), vsync
// control, or sharing textures between two renderers.
//
// On a software renderer, quads that stand upright (no rotation; mirrored or flipped is fine) with
// one colour are drawn as rectangle copies instead of triangles, also when a transform left their
// corners a rounding error apart (SDL's triangles would then shear them): SDL's software path would
// turn them into scaled copies anyway, and pays for a bilinear stretch into a scratch surface on
// every draw.
// Here the stretched (and flipped) picture is kept as a texture of its own for as long as it is drawn
// at that size, a picture without transparency drawn at full alpha is copied instead of blended (the
// same pixels), and surfaces use SDL's native 32-bit layout, which has its fast blitters. Rotated
// quads and free triangles stay on SDL_RenderGeometry. Accelerated renderers draw everything as
// triangles.
#include "Platform/Render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace Platform::Render {

namespace {

// Textures and the offscreen target use SDL's native 32-bit layout; bitmaps are converted on upload.
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ARGB8888;
// A quad's texture region must lie on whole texels (within this many) to be copied as a rectangle.
constexpr float kTexelTolerance = 1e-3f;
// Corners of an upright quad may be this many target pixels apart, as a transform leaves a whole
// number (53.999992 beside 54). Drawn as triangles, such a quad comes out sheared: SDL puts one
// half of it a pixel beside the other.
constexpr float kPixelTolerance = 1e-3f;
// Stretched copies larger than this many times the target are not kept; such quads stay triangles.
constexpr long long kMaxStretchedTargetMultiple = 4;
// Textures of released bitmaps kept for a new bitmap of the same size (a story shows one background
// after another), and for how many EndFrame() calls. Reusing one spares the driver a fresh
// allocation of the same size per picture, which leaves the heap full of holes a little too small.
constexpr std::size_t kMaxSpareTextures = 2;
constexpr int kSpareTextureFrames = 120;

Uint8 ToByte(float channel) { return static_cast<Uint8>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f)); }

bool SameColor(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

bool Near(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }

// A rectangle edge within the tolerance of a pixel edge is taken as that edge: SDL truncates the
// rectangle it copies to, which would move 53.999992 a whole pixel to the left.
float OnPixelEdge(float coordinate)
{
    const float whole = std::round(coordinate);
    return Near(coordinate, whole, kPixelTolerance) ? whole : coordinate;
}

// Where a texture region lands, stretched and flipped as it is drawn.
struct Stretch {
    int sourceX = 0;
    int sourceY = 0;
    int sourceWidth = 0;
    int sourceHeight = 0;
    int width = 0;  // target pixels, as SDL truncates the destination rectangle
    int height = 0;
    bool flipX = false;
    bool flipY = false;

    friend bool operator==(const Stretch&, const Stretch&) = default;
    [[nodiscard]] bool Identity() const
    {
        return width == sourceWidth && height == sourceHeight && !flipX && !flipY;
    }
};

struct StretchedCopy {
    Stretch stretch;
    SDL_Texture* texture = nullptr;
    bool usedThisFrame = true;
};

struct CachedTexture {
    SDL_Texture* texture = nullptr;  // the whole bitmap; made when first needed
    std::uint64_t version = 0;       // of the bitmap the textures below were made from
    std::weak_ptr<const Image::Bitmap> owner;
    bool opaque = false;  // every pixel has alpha 255
    std::vector<StretchedCopy> stretched;

    void DestroyStretched()
    {
        for (StretchedCopy& copy : stretched) {
            SDL_DestroyTexture(copy.texture);
        }
        stretched.clear();
    }
    void Destroy()
    {
        DestroyStretched();
        if (texture != nullptr) {
            SDL_DestroyTexture(texture);
            texture = nullptr;
        }
    }
};

struct SpareTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    int framesLeft = kSpareTextureFrames;
};

bool IsOpaque(const Image::Bitmap& bitmap)
{
    const auto pixels = bitmap.Pixels();
    for (std::size_t offset = 3; offset < pixels.size(); offset += 4) {
        if (pixels[offset] != 255) {
            return false;
        }
    }
    return true;
}

// Reverses the rows and / or columns of a 32-bit surface in place.
void FlipSurface(SDL_Surface& surface, bool flipX, bool flipY)
{
    auto* bytes = static_cast<std::uint8_t*>(surface.pixels);
    const auto rowBytes = static_cast<std::size_t>(surface.w) * 4;
    if (flipY) {
        std::vector<std::uint8_t> row(rowBytes);
        for (int top = 0, bottom = surface.h - 1; top < bottom; ++top, --bottom) {
            std::uint8_t* a = bytes + static_cast<std::ptrdiff_t>(top) * surface.pitch;
            std::uint8_t* b = bytes + static_cast<std::ptrdiff_t>(bottom) * surface.pitch;
            std::memcpy(row.data(), a, rowBytes);
            std::memcpy(a, b, rowBytes);
            std::memcpy(b, row.data(), rowBytes);
        }
    }
    if (flipX) {
        for (int y = 0; y < surface.h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(bytes + static_cast<std::ptrdiff_t>(y) * surface.pitch);
            std::reverse(row, row + surface.w);
        }
    }
}

}  // namespace

struct Renderer::State {
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;  // offscreen target
    SDL_Renderer* renderer = nullptr;
    bool videoInitialised = false;
    std::unordered_map<std::uint64_t, CachedTexture> textures;
    std::vector<SpareTexture> spares;  // whole-bitmap textures whose bitmaps are gone
    std::vector<SDL_Vertex> vertices;  // reused per batch
    std::vector<int> pendingIndices;   // triangles of the batch not yet handed to SDL
    std::vector<std::uint8_t> converted;  // upload scratch in kTextureFormat
    int surfaceArea = 0;                  // of the target being drawn, in pixels
    std::uint64_t uploads = 0;            // pixel uploads into textures, stretched copies included
    std::uint64_t presents = 0;
    bool drawnSinceEndFrame = false;      // a frame that draws nothing still shows the last one

    ~State()
    {
        for (auto& [id, cached] : textures) {
            cached.Destroy();
        }
        for (const SpareTexture& spare : spares) {
            SDL_DestroyTexture(spare.texture);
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

    [[nodiscard]] bool IsSoftware() const
    {
        SDL_RendererInfo info{};
        return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }

    // A texture of kTextureFormat holding `rgba` (width x height, rows `pitch` bytes apart).
    SDL_Texture* MakeTexture(const void* rgba, int width, int height, int pitch, SDL_ScaleMode scaleMode)
    {
        SDL_Texture* texture = SDL_CreateTexture(renderer, kTextureFormat, SDL_TEXTUREACCESS_STATIC, width, height);
        if (texture == nullptr) {
            return nullptr;
        }
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, scaleMode);
        if (!Upload(texture, rgba, width, height, pitch)) {
            SDL_DestroyTexture(texture);
            return nullptr;
        }
        return texture;
    }

    bool Upload(SDL_Texture* texture, const void* rgba, int width, int height, int pitch)
    {
        ++uploads;
        converted.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        return SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba, pitch, kTextureFormat, converted.data(),
                                 width * 4) == 0 &&
               SDL_UpdateTexture(texture, nullptr, converted.data(), width * 4) == 0;
    }

    // The cache entry of a bitmap, brought up to its version; null for an empty bitmap.
    CachedTexture* EntryFor(const Image::ConstBitmapPtr& bitmap)
    {
        if (!bitmap || bitmap->Empty()) {
            return nullptr;
        }
        CachedTexture& cached = textures[bitmap->Id()];
        if (cached.version != bitmap->Version()) {
            cached.DestroyStretched();
            if (cached.texture != nullptr &&
                !Upload(cached.texture, bitmap->Pixels().data(), bitmap->Width(), bitmap->Height(), bitmap->Width() * 4)) {
                cached.Destroy();
            }
            cached.version = bitmap->Version();
            cached.owner = bitmap;
            cached.opaque = IsOpaque(*bitmap);
        }
        return &cached;
    }

    SDL_Texture* TextureFor(const Image::ConstBitmapPtr& bitmap)
    {
        CachedTexture* cached = EntryFor(bitmap);
        if (cached == nullptr) {
            return nullptr;
        }
        if (cached->texture == nullptr) {
            cached->texture = ReuseSpare(*bitmap);
        }
        if (cached->texture == nullptr) {
            cached->texture = MakeTexture(bitmap->Pixels().data(), bitmap->Width(), bitmap->Height(),
                                          bitmap->Width() * 4, SDL_ScaleModeLinear);
        }
        return cached->texture;
    }

    // A spare texture of the bitmap's size holding its pixels, or null when there is none (or the
    // upload failed; the spare is then freed).
    SDL_Texture* ReuseSpare(const Image::Bitmap& bitmap)
    {
        const auto found = std::find_if(spares.begin(), spares.end(), [&bitmap](const SpareTexture& spare) {
            return spare.width == bitmap.Width() && spare.height == bitmap.Height();
        });
        if (found == spares.end()) {
            return nullptr;
        }
        SDL_Texture* texture = found->texture;
        spares.erase(found);
        if (!Upload(texture, bitmap.Pixels().data(), bitmap.Width(), bitmap.Height(), bitmap.Width() * 4)) {
            SDL_DestroyTexture(texture);
            return nullptr;
        }
        return texture;
    }

    // Keeps the texture of a released bitmap as a spare, or frees it when enough are kept.
    void Retire(CachedTexture& cached)
    {
        cached.DestroyStretched();
        int width = 0;
        int height = 0;
        if (cached.texture != nullptr && spares.size() < kMaxSpareTextures &&
            SDL_QueryTexture(cached.texture, nullptr, nullptr, &width, &height) == 0) {
            spares.push_back({cached.texture, width, height});
            cached.texture = nullptr;
        }
        cached.Destroy();
    }

    // The bitmap region stretched bilinearly (as SDL stretches a scaled copy) and flipped, kept while
    // it is drawn; null when SDL cannot make it.
    SDL_Texture* StretchedFor(CachedTexture& cached, const Image::Bitmap& bitmap, const Stretch& stretch)
    {
        for (StretchedCopy& copy : cached.stretched) {
            if (copy.stretch == stretch) {
                copy.usedThisFrame = true;
                return copy.texture;
            }
        }
        SDL_Surface* source =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(bitmap.Pixels().data()), bitmap.Width(),
                                               bitmap.Height(), 32, bitmap.Width() * 4, SDL_PIXELFORMAT_RGBA32);
        SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, stretch.width, stretch.height, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Texture* texture = nullptr;
        if (source != nullptr && target != nullptr) {
            SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
            SDL_Rect region{stretch.sourceX, stretch.sourceY, stretch.sourceWidth, stretch.sourceHeight};
            const bool same = stretch.width == stretch.sourceWidth && stretch.height == stretch.sourceHeight;
            if ((same ? SDL_BlitSurface(source, &region, target, nullptr)
                      : SDL_SoftStretchLinear(source, &region, target, nullptr)) == 0) {
                FlipSurface(*target, stretch.flipX, stretch.flipY);
                texture = MakeTexture(target->pixels, target->w, target->h, target->pitch, SDL_ScaleModeNearest);
            }
        }
        SDL_FreeSurface(target);
        SDL_FreeSurface(source);
        if (texture != nullptr) {
            cached.stretched.push_back({stretch, texture, true});
        }
        return texture;
    }

    // Frees the textures of bitmaps nobody holds any more, and the stretched copies the last drawn
    // frame did not use. A frame with nothing drawn (the window shows the previous picture) keeps
    // them: only a drawn frame can tell that a copy is no longer shown.
    void FreeReleasedTextures()
    {
        const bool drawn = drawnSinceEndFrame;
        drawnSinceEndFrame = false;
        std::erase_if(spares, [](SpareTexture& spare) {
            if (--spare.framesLeft > 0) {
                return false;
            }
            SDL_DestroyTexture(spare.texture);
            return true;
        });
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.owner.expired()) {
                Retire(it->second);
                it = textures.erase(it);
                continue;
            }
            if (!drawn) {
                ++it;
                continue;
            }
            auto& stretched = it->second.stretched;
            for (auto copy = stretched.begin(); copy != stretched.end();) {
                if (!copy->usedThisFrame) {
                    SDL_DestroyTexture(copy->texture);
                    copy = stretched.erase(copy);
                } else {
                    copy->usedThisFrame = false;
                    ++copy;
                }
            }
            ++it;
        }
    }

    // Hands the pending triangles to SDL. Like a copy, triangles at full alpha over opaque texels
    // (or untextured) are drawn without blending: the same pixels, and SDL then rasterises them
    // straight into the target instead of through a scratch surface.
    void FlushTriangles(SDL_Texture* texture, bool opaqueTexture)
    {
        if (pendingIndices.empty()) {
            return;
        }
        const bool translucent = std::any_of(pendingIndices.begin(), pendingIndices.end(), [this](int index) {
            // An index out of range makes SDL refuse the call; it only must not be read here.
            return index < 0 || static_cast<std::size_t>(index) >= vertices.size() ||
                   vertices[static_cast<std::size_t>(index)].color.a != 255;
        });
        const bool copy = !translucent && (texture == nullptr || opaqueTexture);
        if (copy) {
            if (texture != nullptr) {
                SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
            } else {
                SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
            }
        }
        SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()), pendingIndices.data(),
                           static_cast<int>(pendingIndices.size()));
        if (copy) {
            if (texture != nullptr) {
                SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            } else {
                SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            }
        }
        pendingIndices.clear();
    }

    // Draws the quad of vertices [first, first + 4) as a rectangle when it stands upright with one
    // colour and its texture region lies on whole texels; false when it must stay triangles.
    bool DrawUprightQuad(const DrawBatch& batch, SDL_Texture* texture, bool opaqueTexture, int first)
    {
        const SDL_Vertex* v = vertices.data() + first;
        const auto& p0 = v[0].position;
        const auto& p1 = v[1].position;
        const auto& p2 = v[2].position;
        const auto& p3 = v[3].position;
        if (!Near(p0.y, p1.y, kPixelTolerance) || !Near(p2.y, p3.y, kPixelTolerance) ||
            !Near(p0.x, p3.x, kPixelTolerance) || !Near(p1.x, p2.x, kPixelTolerance) || p0.x == p1.x || p0.y == p3.y) {
            return false;
        }
        if (!SameColor(v[0].color, v[1].color) || !SameColor(v[0].color, v[2].color) ||
            !SameColor(v[0].color, v[3].color)) {
            return false;
        }
        const float destinationLeft = OnPixelEdge(std::min(p0.x, p1.x));
        const float destinationTop = OnPixelEdge(std::min(p0.y, p3.y));
        const SDL_FRect destination{destinationLeft, destinationTop,
                                    OnPixelEdge(std::max(p0.x, p1.x)) - destinationLeft,
                                    OnPixelEdge(std::max(p0.y, p3.y)) - destinationTop};
        const SDL_Color color = v[0].color;
        if (texture == nullptr) {
            FlushTriangles(nullptr, opaqueTexture);
            SDL_SetRenderDrawBlendMode(renderer, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
            SDL_RenderFillRectF(renderer, &destination);
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            return true;
        }

        const auto& t0 = v[0].tex_coord;
        const auto& t1 = v[1].tex_coord;
        const auto& t2 = v[2].tex_coord;
        const auto& t3 = v[3].tex_coord;
        const Image::Bitmap& bitmap = *batch.texture;
        const float texelsAcross = static_cast<float>(bitmap.Width());
        const float texelsDown = static_cast<float>(bitmap.Height());
        if (!Near(t0.y * texelsDown, t1.y * texelsDown, kTexelTolerance) ||
            !Near(t2.y * texelsDown, t3.y * texelsDown, kTexelTolerance) ||
            !Near(t0.x * texelsAcross, t3.x * texelsAcross, kTexelTolerance) ||
            !Near(t1.x * texelsAcross, t2.x * texelsAcross, kTexelTolerance)) {
            return false;
        }
        const auto texels = [](float coordinate, int size, int& whole) {
            const float value = coordinate * static_cast<float>(size);
            whole = static_cast<int>(std::lround(value));
            return Near(value, static_cast<float>(whole), kTexelTolerance) && whole >= 0 && whole <= size;
        };
        int left = 0, right = 0, top = 0, bottom = 0;
        if (!texels(std::min(t0.x, t1.x), bitmap.Width(), left) || !texels(std::max(t0.x, t1.x), bitmap.Width(), right) ||
            !texels(std::min(t0.y, t3.y), bitmap.Height(), top) || !texels(std::max(t0.y, t3.y), bitmap.Height(), bottom) ||
            left == right || top == bottom) {
            return false;
        }
        Stretch stretch{left, top, right - left, bottom - top, static_cast<int>(destination.w),
                        static_cast<int>(destination.h), (t0.x > t1.x) != (p0.x > p1.x), (t0.y > t3.y) != (p0.y > p3.y)};
        if (stretch.width <= 0 || stretch.height <= 0) {
            return true;  // thinner than a pixel: SDL's copy draws nothing either
        }
        if (static_cast<long long>(stretch.width) * stretch.height >
            kMaxStretchedTargetMultiple * std::max(1, surfaceArea)) {
            return false;
        }
        CachedTexture& cached = textures[bitmap.Id()];
        SDL_Texture* source = texture;
        SDL_Rect region{stretch.sourceX, stretch.sourceY, stretch.sourceWidth, stretch.sourceHeight};
        if (!stretch.Identity()) {
            source = StretchedFor(cached, bitmap, stretch);
            if (source == nullptr) {
                return false;
            }
            region = {0, 0, stretch.width, stretch.height};
        }
        FlushTriangles(texture, opaqueTexture);
        // Full alpha over opaque texels leaves exactly the texel: a copy draws the same pixels.
        SDL_SetTextureBlendMode(source, opaqueTexture && color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(source, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(source, color.a);
        SDL_RenderCopyF(renderer, source, &region, &destination);
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(source, 255, 255, 255);
        SDL_SetTextureAlphaMod(source, 255);
        return true;
    }

    void Draw(const DrawList& drawList, const View& view)
    {
        drawnSinceEndFrame = true;
        const bool software = IsSoftware();
        int width = 0;
        int height = 0;
        SDL_GetRendererOutputSize(renderer, &width, &height);
        surfaceArea = width * height;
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
            const bool opaqueTexture = texture != nullptr && textures[batch.texture->Id()].opaque;
            vertices.resize(batch.vertices.size());
            for (size_t i = 0; i < batch.vertices.size(); ++i) {
                const Vertex& source = batch.vertices[i];
                vertices[i].position = {source.position.x * view.scale + view.offset.x,
                                        source.position.y * view.scale + view.offset.y};
                vertices[i].color = {ToByte(source.color.r), ToByte(source.color.g), ToByte(source.color.b),
                                     ToByte(source.color.a)};
                vertices[i].tex_coord = {source.uv.x, source.uv.y};
            }
            if (!software) {
                SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()),
                                   batch.indices.data(), static_cast<int>(batch.indices.size()));
                continue;
            }
            // Quads as the Add* calls lay them out: q, q+1, q+2, q, q+2, q+3.
            const std::vector<int>& indices = batch.indices;
            const auto vertexCount = static_cast<int>(vertices.size());
            std::size_t i = 0;
            while (i + 3 <= indices.size()) {
                const int q = indices[i];
                const bool quad = i + 6 <= indices.size() && q >= 0 && q + 3 < vertexCount && indices[i + 1] == q + 1 &&
                                  indices[i + 2] == q + 2 && indices[i + 3] == q && indices[i + 4] == q + 2 &&
                                  indices[i + 5] == q + 3;
                if (quad && DrawUprightQuad(batch, texture, opaqueTexture, q)) {
                    i += 6;
                    continue;
                }
                pendingIndices.insert(pendingIndices.end(), indices.begin() + static_cast<std::ptrdiff_t>(i),
                                      indices.begin() + static_cast<std::ptrdiff_t>(i + (quad ? 6 : 3)));
                i += quad ? 6 : 3;
            }
            FlushTriangles(texture, opaqueTexture);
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

namespace {

std::vector<Renderer*>& LiveRenderers()
{
    static std::vector<Renderer*> live;
    return live;
}

}  // namespace

Renderer::Renderer(std::unique_ptr<State> state) : m_state(std::move(state)) { LiveRenderers().push_back(this); }

Renderer::~Renderer() { std::erase(LiveRenderers(), this); }

Renderer* Renderer::Current() { return LiveRenderers().empty() ? nullptr : LiveRenderers().back(); }

Result<std::unique_ptr<Renderer>> Renderer::CreateOffscreen(int width, int height)
{
    if (width <= 0 || height <= 0) {
        return Failure("offscreen target needs a positive size, got " + std::to_string(width) + " x " +
                       std::to_string(height));
    }
    auto state = std::make_unique<State>();
    state->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kTextureFormat);
    if (state->surface == nullptr) {
        return Failure(SDL_GetError());
    }
    state->renderer = SDL_CreateSoftwareRenderer(state->surface);
    if (state->renderer == nullptr) {
        return Failure(SDL_GetError());
    }
    return std::unique_ptr<Renderer>(new Renderer(std::move(state)));
}

Result<std::unique_ptr<Renderer>> Renderer::OpenWindow(std::string_view title, int width, int height,
                                                       Acceleration acceleration)
{
    auto state = std::make_unique<State>();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return Failure(std::string("cannot open the display: ") + SDL_GetError());
    }
    state->videoInitialised = true;
    const std::string titleText(title);
    state->window = SDL_CreateWindow(titleText.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_SHOWN);
    if (state->window == nullptr) {
        return Failure(std::string("cannot open a window: ") + SDL_GetError());
    }
    if (acceleration == Acceleration::Preferred) {
        state->renderer = SDL_CreateRenderer(state->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    }
    if (state->renderer == nullptr) {
        state->renderer = SDL_CreateRenderer(state->window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (state->renderer == nullptr) {
        return Failure(std::string("cannot create a renderer for the window: ") + SDL_GetError());
    }
    return std::unique_ptr<Renderer>(new Renderer(std::move(state)));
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
    if (m_state->window != nullptr && m_state->drawnSinceEndFrame) {
        SDL_RenderPresent(m_state->renderer);
        ++m_state->presents;
    }
    m_state->FreeReleasedTextures();
}

Image::BitmapPtr Renderer::RenderToBitmap(const DrawList& drawList, int width, int height, const Color& clear,
                                          const View& view)
{
    width = std::max(1, width);
    height = std::max(1, height);
    SDL_Texture* target =
        SDL_CreateTexture(m_state->renderer, kTextureFormat, SDL_TEXTUREACCESS_TARGET, width, height);
    if (target == nullptr) {
        return std::make_shared<Image::Bitmap>(width, height);
    }
    SDL_Texture* previous = SDL_GetRenderTarget(m_state->renderer);
    SDL_SetRenderTarget(m_state->renderer, target);
    BeginFrame(clear);
    // A layer drawn for a snapshot is no frame of the screen: what the screen shows stays kept.
    const bool screenDrawn = m_state->drawnSinceEndFrame;
    m_state->Draw(drawList, view);
    m_state->drawnSinceEndFrame = screenDrawn;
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

std::uint64_t Renderer::TextureUploadCount() const { return m_state->uploads; }

std::uint64_t Renderer::PresentCount() const { return m_state->presents; }

}  // namespace Platform::Render
