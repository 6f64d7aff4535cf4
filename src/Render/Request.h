#pragma once
// The player's asset loader: pictures, sprite-sheet frames, audio clips, skeleton files, video
// clips and fonts by the URL the description gives (relative, an absolute web address, or inline
// Base64 picture data), handed to a callback.
//
// With archives in use (`useBundle`) a relative URL's asset comes from the loaded archives and the
// callback runs before the load call returns. With archives off, assets come from the file cache
// in the persistent data folder (valid `expireDay` days) or are downloaded from `resourceBaseUrl`;
// absolute web addresses are fetched as they are, in both modes. A download completes later on the
// main thread (through the HTTP client's poster) and the callback follows then. Main thread only,
// except the picture cache writes, which run on worker threads and touch only their own files.
//
// Sections: records; archive state; platform wiring; loads; building blocks.
#include "Platform/Archive/Archive.h"
#include "Platform/Audio/AudioClip.h"
#include "Platform/Core/Result.h"
#include "Platform/Core/Task.h"
#include "Platform/Image/Bitmap.h"
#include "Platform/Net/HttpClient.h"
#include "Platform/Skeleton/Atlas.h"
#include "Platform/Text/FontLibrary.h"
#include "Render/Structs/Game/Animation.h"
#include "Render/Structs/Game/Build.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Render {

// A picture: a rectangle of a shared texture with a pivot inside it (0..1 of the rectangle).
// Rectangles count from the texture's bottom left, as the engine's do; texture rows run from the
// top (Bitmap), so the pixel row of y is texture height - 1 - y.
struct Sprite {
    Platform::Image::ConstBitmapPtr texture;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    float pivotX = 0.5f;
    float pivotY = 0.5f;
};
using SpritePtr = std::shared_ptr<const Sprite>;

// The material skeleton atlases are drawn with, by the name the skeleton runtime knows it under.
// The director sets the default one once (Request::spineDefaultMaterial); the runtime draws with it.
struct SkeletonMaterial {
    std::string name;
};
using SkeletonMaterialPtr = std::shared_ptr<const SkeletonMaterial>;

// What skeleton data is built from: the skeleton file (the JSON export; binary data is not read),
// the atlas text, the atlas pages by their file paths and the material they are drawn with, at
// `scale`. Loading the same material again gives the same skeleton and page objects.
struct SkeletonFiles {
    std::shared_ptr<Platform::Archive::TextAsset> skeleton;
    std::string atlasText;
    std::vector<Platform::Skeleton::AtlasTexture> textures;
    SkeletonMaterialPtr material; // Request::spineDefaultMaterial when the files were read (none if unset)
    float scale = 0.01f;
};

class Request {
public:
    using AudioClipPtr = std::shared_ptr<Platform::Audio::AudioClip>;
    using ErrorCallback = std::function<void(const std::string& error)>;

    // Default material of skeleton atlases; none until the director sets it.
    static inline SkeletonMaterialPtr spineDefaultMaterial;

    // --- Archive state (filled by the start routine) ---
    static inline std::map<std::string, std::shared_ptr<Platform::Archive::Archive>> assetBundles;
    // The archive-list entries of the loaded further archives, by key, in loading order.
    static inline Structs::Game::OrderedMap<Structs::Game::Build::BuildAbListObj> assetBundlesConfig;
    static inline bool useBundle = false;
    // The development asset server that relative URLs are fetched from with archives off (a
    // setting; a server on this machine, port 9500, unless changed).
    static inline std::string resourceBaseUrl = "http://127.0.0.1:9500/";
    static inline const std::string assetBundlePath = "Assets/AssetBundleResources";
    static inline int expireDay = 7;
    static inline bool AppQuit = false;
    static inline const std::string CallbackNullException = "Callback is null.";

    // --- Platform wiring ---
    // The client downloads go through, shared with the caller (none: every download fails with an
    // error line). Make it with the main queue's weak poster, so that a transfer finishing after
    // the queue is gone is dropped instead of posted to nowhere.
    static void SetHttpClient(std::shared_ptr<Platform::Net::HttpClient> client);
    // The file cache's folder; the persistent data folder unless set.
    static void SetCacheFolder(std::filesystem::path folder);
    [[nodiscard]] static std::filesystem::path CacheFolder();

    // --- Loads ---
    // Blank URL: the placeholder. Base64 data: decoded (on failure the load goes on as a URL). An
    // absolute web address, or any URL with archives off: a valid cache file, else a download
    // (never for a URL holding "$", "{" or "}": placeholder) whose picture is cached once it
    // succeeded. Otherwise the archive asset (none when missing, placeholder when it does not
    // decode). Without a callback only the download runs (filling the cache).
    static void LoadSpriteCallback(std::string_view url, std::function<void(SpritePtr)> callback);
    // Starts decoding the archive pictures of these URLs on workers, so that their loads soon after
    // find the pixels ready (or wait only for the rest of a decode); loads stay synchronous and give
    // the same pictures. URLs that do not name an archive picture are passed over. Decodes of an
    // earlier call that no load has taken and that are not asked again are dropped.
    static void DecodeSpritesAhead(const std::vector<std::string>& urls);
    // The frames of a sheet: the material of that URL gives the sheet when there is one.
    static void LoadAnimationSpritesheetCallback(std::string_view url, const Structs::Game::Animation& sheet,
                                                 std::function<void(std::vector<SpritePtr>)> callback,
                                                 ErrorCallback fault = {});
    static void LoadAudioCallback(std::string_view url, std::function<void(AudioClipPtr)> callback,
                                  ErrorCallback fault = {});
    static void LoadSpineCallback(std::string_view url, std::function<void(std::shared_ptr<SkeletonFiles>)> callback);
    static void LoadVideoCallback(std::string_view url,
                                  std::function<void(std::shared_ptr<Platform::Archive::VideoClipAsset>)> callback);
    // The font resource of that name that comes with the app (none when unknown), also handed to
    // the callback when one is given.
    static std::optional<Platform::Text::FontLibrary::Resource>
    LoadFont(std::string_view name,
             const std::function<void(std::optional<Platform::Text::FontLibrary::Resource>)>& callback = {});
    // One fully transparent pixel, made once and shared; callers must not change it.
    [[nodiscard]] static SpritePtr GetEmptySprite();
    // No video clip and no skeleton data: both none.
    [[nodiscard]] static std::shared_ptr<Platform::Archive::VideoClipAsset> GetEmptyVideo() { return nullptr; }
    [[nodiscard]] static std::shared_ptr<SkeletonFiles> GetEmptySkeletonDataAsset() { return nullptr; }

    // Task forms: finished at once unless they download (then on the main thread, later).
    [[nodiscard]] static Platform::Task<std::vector<SpritePtr>>
    LoadAnimationSpritesheetAsync(std::string_view url, const Structs::Game::Animation& sheet);
    [[nodiscard]] static Platform::Task<AudioClipPtr> LoadAudioAsync(std::string_view url);
    // Blank URL: the placeholder. Base64 data: decoded (on failure the load goes on as a URL).
    // Archives in use: the archive's picture asset of the URL, whatever the URL. Otherwise a valid
    // cache file, else a download (never for a URL holding "$", "{" or "}": the placeholder) whose
    // picture is cached once it succeeded.
    [[nodiscard]] static Platform::Task<SpritePtr> LoadSpriteAsync(std::string_view url);
    // A download of the picture (see LoadSpriteFromRemoteCallback).
    [[nodiscard]] static Platform::Task<SpritePtr> LoadSpriteFromRemoteAsync(std::string_view url);
    // The archive's picture asset (blank URL: the placeholder; missing: none; undecodable: the
    // placeholder and an error line).
    [[nodiscard]] static Platform::Task<SpritePtr> LoadSpriteFromAssetBundleAsync(std::string_view url);
    // Standard Base64 / a file's bytes decoded (blank: the placeholder; undecodable: the
    // placeholder and an error line).
    [[nodiscard]] static Platform::Task<SpritePtr> LoadSpriteFromBase64Async(std::string_view data);
    [[nodiscard]] static Platform::Task<SpritePtr> LoadSpriteFromFileAsync(const std::filesystem::path& path);
    [[nodiscard]] static Platform::Task<std::shared_ptr<SkeletonFiles>> LoadSpineFromAssetBundleAsync(std::string_view url);
    [[nodiscard]] static Platform::Task<std::shared_ptr<Platform::Archive::VideoClipAsset>>
    LoadVideoFromAssetBundleAsync(std::string_view url);

    // Waiting forms: the result of the matching task (LoadSpriteAsync, LoadAnimationSpritesheetAsync,
    // LoadAudioAsync). They never block the main thread: a load that has to download is not waited
    // for; it gives what a failed load gives (the placeholder, no frames, no clip) with an error
    // line, while the download runs on and fills the cache for the next load.
    [[nodiscard]] static SpritePtr LoadSprite(std::string_view url);
    [[nodiscard]] static std::vector<SpritePtr> LoadAnimation(std::string_view url, const Structs::Game::Animation& sheet);
    [[nodiscard]] static AudioClipPtr LoadAudio(std::string_view url);

    // --- Building blocks ---
    // The archive of a URL: "main", unless a loaded further archive lists an extension the URL ends
    // with (the last such entry wins). Null, with an error line, when that archive is not loaded.
    [[nodiscard]] static std::shared_ptr<Platform::Archive::Archive> GetAssetBundleByUrl(std::string_view url);
    // assetBundlePath + "/" + the URL without its leading "/".
    [[nodiscard]] static std::string AssetName(std::string_view url);
    // The cache file of a URL: "/" -> "_" and then ":" -> "-" when that gives a plain file name
    // (letters, digits, ".", "_", "-"; at most 200 bytes; not "." or ".."), else "u-" + the hex
    // SHA-256 of the URL + its extension.
    [[nodiscard]] static std::filesystem::path CacheFilePath(std::string_view url);
    [[nodiscard]] static bool IsCacheFileValid(const std::filesystem::path& path);
    // Raw 16-bit little-endian mono PCM at 44100 Hz.
    [[nodiscard]] static AudioClipPtr ConvertBytesToClip(std::string name, std::span<const uint8_t> bytes);
    // A picture of the whole decoded texture, pivot at the centre; an error when the bytes are no
    // picture.
    [[nodiscard]] static Platform::Result<SpritePtr> SpriteFromBytes(std::span<const uint8_t> bytes);
    // Downloads a picture (the resource base is put before a URL that is not an absolute web
    // address); the callback gets the placeholder after a failure, which is logged.
    static void LoadSpriteFromRemoteCallback(std::string_view url, std::function<void(SpritePtr)> callback);
    // Encodes the picture as PNG here, then writes it on a worker (temporary file with a unique
    // name, then rename; a failure is an error line).
    static void SaveSpriteToFileAsync(const std::filesystem::path& path, const SpritePtr& sprite);
    static void SaveBytesToFileAsync(const std::filesystem::path& path, std::vector<uint8_t> bytes);
    // Waits for the file writes started so far (tests, and the shell before it quits).
    static void WaitForFileWrites();
};

} // namespace Render
