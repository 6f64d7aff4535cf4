/*
 * Turns the URLs of the game data into pictures, sprite frames, audio clips, skeleton files and
 * video clips. A sprite URL is first tried as inline Base64; after that a load reads either a
 * loaded archive or, for sprites, sheets and audio, a cache file and then the network, and
 * successful downloads of these cached loads are written to the cache folder. The callback forms
 * of sheets and audio hold the logic and the task forms wrap them, while the direct forms return a
 * result only when the task is finished at once. Shared state is the HTTP client, the cache
 * folder, the pending file writes and the decoded archive pictures. The client has to be set
 * before the first download, and WaitForFileWrites has to run before anything relies on background
 * saves being on disk.
 */
#include "Render/Request.h"

#include "Platform/Audio/DecodeAudio.h"
#include "Platform/Core/Console.h"
#include "Platform/Image/ImageCodec.h"
#include "Render/Database/LocalDb.h"
#include "Render/LogLog.h"
#include "Render/Models/Game.h"
#include "Render/Utils/Is.h"

#include "Platform/Crypto/Base64.h"
#include "Platform/Crypto/Digest.h"
#include "Platform/Storage/AtomicFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <future>
#include <mutex>
#include <optional>
#include <system_error>

namespace Render {

using Platform::Archive::Archive;
using Platform::Archive::VideoClipAsset;

namespace {

// Sections: state; text helpers; files; pictures; downloads; audio.

// --- state ---

std::shared_ptr<Platform::Net::HttpClient> g_client;
// While unset, CacheFolder falls back to the persistent data path of the local database.
std::optional<std::filesystem::path> g_cacheFolder;
std::mutex g_writesLock;
// The futures must be kept: the destructor of a future from std::async waits for its work, so
// dropping one at once would make the save block its caller.
std::vector<std::future<void>> g_writes;

constexpr std::string_view EmptySpriteBase64 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=";

// --- text helpers ---

bool IsBlank(std::string_view text) {
    // An empty text is blank too, since all_of over nothing is true. The unsigned char matters
    // because isspace is undefined for negative values.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

// Compares the start only, in lower case.
bool IsWebAddress(std::string_view url) { return url.starts_with("http:") || url.starts_with("https:"); }

// Any single one of the three characters is enough; they need not form a whole ${path}.
bool HasTemplateMarks(std::string_view url) { return url.find_first_of("${}") != std::string_view::npos; }

// "//img/a.png" gives "img/a.png", and a text of slashes alone gives "".
std::string WithoutLeadingSlashes(std::string_view url) {
    size_t start = url.find_first_not_of('/');
    return start == std::string_view::npos ? std::string() : std::string(url.substr(start));
}

// An absolute web address as it is; anything else below the resource server.
std::string RemoteAddress(std::string_view url) {
    // No slash is put between the two parts, so the base or the URL has to bring it.
    return IsWebAddress(url) ? std::string(url) : Request::resourceBaseUrl + std::string(url);
}

// The extension of the URL's last path segment (query and fragment left out), when it is a short
// run of letters and digits; with its dot.
std::string UrlExtension(std::string_view url) {
    // The query goes first because it may hold slashes and dots of its own: "img/b.png?v=1.2/x"
    // becomes "img/b.png" and gives ".png".
    url = url.substr(0, url.find_first_of("?#"));
    url = url.substr(url.find_last_of('/') == std::string_view::npos ? 0 : url.find_last_of('/') + 1);
    size_t dot = url.find_last_of('.');
    if (dot == std::string_view::npos)
        return {};
    std::string_view extension = url.substr(dot + 1);
    // The result becomes part of a cache file name, hence the limit on length and characters.
    if (extension.empty() || extension.size() > 10 ||
        !std::all_of(extension.begin(), extension.end(), [](unsigned char c) { return std::isalnum(c); }))
        return {};
    return "." + std::string(extension);
}

// --- files ---

Platform::Result<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path) {
    // Binary mode keeps the platform from translating line ends inside the data.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Platform::Failure(fmt::format("cannot read {}", path.string()));
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return Platform::Failure(fmt::format("cannot read {}", path.string()));
    return bytes;
}

// The bytes of a cache file that is there; one that cannot be read is an error line (the asset is
// then fetched again).
Platform::Result<std::vector<uint8_t>> ReadCacheFile(const std::filesystem::path& cache) {
    auto bytes = ReadFileBytes(cache);
    if (!bytes)
        LogLog::Error(bytes.Error() + "; it is fetched again");
    return bytes;
}

// A cache file: replaced whole (temporary file, then rename), without the syncs progress needs.
Platform::Status WriteCacheFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    return Platform::Storage::WriteFileAtomically(path, bytes, Platform::Storage::Durability::Cache);
}

// Writes on the calling thread, so the file is in place (or the error logged) on return.
// LoadAudioCallback needs this, as it streams from the file right afterwards.
void WriteCacheNow(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    if (Platform::Status written = WriteCacheFile(path, bytes); !written)
        LogLog::Error(written.Error());
}

// --- pictures ---

SpritePtr WholeTexture(Platform::Image::ConstBitmapPtr texture) {
    // `texture` must not be null, and its size is read before the pointer is moved into the
    // sprite.
    auto sprite = std::make_shared<Sprite>();
    sprite->width = texture->Width();
    sprite->height = texture->Height();
    sprite->texture = std::move(texture);
    return sprite;
}

Platform::Image::ConstBitmapPtr BlankTexture() { return Platform::Image::MakeBitmap(1, 1); }

// The texture of a picture asset, or null: when the archive or the asset is missing, and when it
// does not decode (then with an error line, and `undecodable` set when given).
// Decoded pictures of the archives while something shows them. The archive keeps what it loaded
// (the file's bytes) until it is unloaded; the decoded pixels, many times larger, live only as
// long as an element holds them, so a long story does not keep every background it has shown.
struct DecodedPictures {
    struct Held {
        std::weak_ptr<Platform::Archive::PictureAsset> asset; // a new asset at the same address is another picture
        // Weak, so that this table never keeps pixels alive by itself.
        std::weak_ptr<const Platform::Image::Bitmap> bitmap;
    };
    // Decodes started ahead of their load (Request::DecodeSpritesAhead), taken by the first load
    // of their asset.
    struct Ahead {
        std::weak_ptr<Platform::Archive::PictureAsset> asset;
        // A shared future can be copied out under the lock and waited for after the lock is
        // released.
        std::shared_future<Platform::Result<Platform::Image::BitmapPtr>> decoded;
    };
    // Guards both maps. It is not held while a picture decodes.
    std::mutex lock;
    // Keyed by the asset's address, which may be reused after the asset is gone. An entry
    // therefore counts only if its weak `asset` still locks to the very picture asked for.
    std::map<const Platform::Archive::PictureAsset*, Held> held;
    std::map<const Platform::Archive::PictureAsset*, Ahead> ahead;
};

DecodedPictures& Decoded() {
    static DecodedPictures pictures;
    return pictures;
}

Platform::Image::ConstBitmapPtr TextureFromArchive(std::string_view url, bool* undecodable = nullptr) {
    auto archive = Request::GetAssetBundleByUrl(url);
    if (!archive)
        return nullptr;
    auto name = Request::AssetName(url);
    auto picture = archive->LoadPicture(name);
    if (!picture)
        return nullptr;
    // Three sources are tried in order: a bitmap that is still held somewhere, a decode started
    // ahead, and a decode on this thread.
    DecodedPictures& pictures = Decoded();
    {
        std::lock_guard guard(pictures.lock);
        // Entries whose bitmap is gone are swept on each archive load, so the map does not grow
        // with every picture ever shown.
        std::erase_if(pictures.held, [](const auto& entry) { return entry.second.bitmap.expired(); });
        // The last holder may let go of the bitmap after the sweep, so lock() is tested again
        // before the bitmap is returned.
        if (auto found = pictures.held.find(picture.get());
            found != pictures.held.end() && found->second.asset.lock() == picture)
            if (auto bitmap = found->second.bitmap.lock())
                return bitmap;
    }
    // Only the future is taken under the lock. Waiting for it happens below without the lock, so
    // other users of the maps are not held up by a slow decode.
    std::optional<std::shared_future<Platform::Result<Platform::Image::BitmapPtr>>> early;
    {
        std::lock_guard guard(pictures.lock);
        if (auto found = pictures.ahead.find(picture.get()); found != pictures.ahead.end()) {
            if (found->second.asset.lock() == picture)
                early = found->second.decoded;
            // Removed in either case: a matching decode is used once and from then on found
            // through `held`, and one for an earlier asset at this address is useless.
            pictures.ahead.erase(found);
        }
    }
    // A decode started ahead is waited for only as long as it still runs.
    Platform::Result<Platform::Image::BitmapPtr> decoded =
        early ? early->get() : Platform::Image::Decode(picture->Data());
    // `undecodable` lets SpriteFromArchive tell a broken picture, which becomes the placeholder,
    // from a missing one, which becomes null.
    if (!decoded) {
        LogLog::Error(fmt::format("Picture {} does not decode: {}", name, decoded.Error()));
        if (undecodable)
            *undecodable = true;
        return nullptr;
    }
    // `decoded` is a copy of the shared future's result, so moving out of it leaves the shared
    // state as it was.
    Platform::Image::ConstBitmapPtr bitmap = std::move(*decoded);
    std::lock_guard guard(pictures.lock);
    pictures.held[picture.get()] = {picture, bitmap};
    return bitmap;
}

// The archive picture a load of `url` would decode, or null: only relative URLs with archives in
// use come from an archive, and a URL with template marks is resolved before it is loaded.
std::shared_ptr<Platform::Archive::PictureAsset> ArchivePictureAhead(std::string_view url) {
    // Text that looks like Base64 is left out because the load tries it as inline data first. If
    // it is a path after all, the load still works and merely decodes then.
    if (!Request::useBundle || IsBlank(url) || IsWebAddress(url) || HasTemplateMarks(url) ||
        Utils::Is::IsBase64String(url, false))
        return nullptr;
    auto archive = Request::GetAssetBundleByUrl(url);
    return archive ? archive->LoadPicture(Request::AssetName(url)) : nullptr;
}

// The picture asset of a URL: none when missing, the placeholder when it does not decode.
SpritePtr SpriteFromArchive(std::string_view url) {
    bool undecodable = false;
    auto texture = TextureFromArchive(url, &undecodable);
    if (texture)
        return WholeTexture(std::move(texture));
    return undecodable ? Request::GetEmptySprite() : nullptr;
}

// A picture given inline as Base64, or null when the text is no Base64 picture (then the load
// goes on as a URL; a short relative path can look like Base64, so that is a debug line only).
SpritePtr SpriteFromBase64Url(std::string_view url) {
    if (!Utils::Is::IsBase64String(url, false))
        return nullptr;
    auto bytes = Platform::Crypto::DecodeBase64(url);
    if (!bytes) {
        LogLog::Debug(fmt::format("The URL {} looks like Base64 but is not: {}; it is loaded as a URL", url,
                                  bytes.Error()));
        return nullptr;
    }
    auto sprite = Request::SpriteFromBytes(*bytes);
    if (!sprite) {
        LogLog::Debug(fmt::format("The Base64 data of the URL {} is no picture: {}; it is loaded as a URL", url,
                                  sprite.Error()));
        return nullptr;
    }
    return *sprite;
}

// The picture of a valid cache file, or null (a cache file that does not decode counts as missing,
// with an error line, and is fetched again).
SpritePtr SpriteFromCache(const std::filesystem::path& cache) {
    // Age and existence are checked before reading, so an expired or absent file gives null
    // without an error line.
    if (!Request::IsCacheFileValid(cache))
        return nullptr;
    auto bytes = ReadCacheFile(cache);
    if (!bytes)
        return nullptr;
    auto sprite = Request::SpriteFromBytes(*bytes);
    if (!sprite) {
        LogLog::Error(fmt::format("The cache file {} does not decode: {}; it is fetched again", cache.string(),
                                  sprite.Error()));
        return nullptr;
    }
    return *sprite;
}

// --- downloads ---

void Download(std::string address, std::function<void(Platform::Net::HttpResponse&)> done) {
    // The local copy keeps the client alive through Get even if SetHttpClient replaces it
    // meanwhile.
    std::shared_ptr<Platform::Net::HttpClient> client = g_client;
    if (!client) {
        // Without a client `done` runs before Download returns, with a response that holds only
        // the error text. Callers therefore must be ready for the answer to come during the call.
        Platform::Net::HttpResponse response;
        response.error = "no HTTP client";
        done(response);
        return;
    }
    client->Get(std::move(address),
                [done = std::move(done)](Platform::Net::HttpTransfer& transfer) { done(transfer.Response()); });
}

void LogDownloadError(const Platform::Net::HttpResponse& response, const std::string& address) {
    LogLog::Error(response.ErrorText() + ", URL:" + address);
}

// Downloads a picture; `done` gets the picture and whether the download and decoding succeeded.
void DownloadSprite(std::string_view url, std::function<void(SpritePtr, bool)> done) {
    // The address is copied into the handler because the text behind `url` may be gone when the
    // response arrives.
    std::string address = RemoteAddress(url);
    Download(address, [address, done = std::move(done)](Platform::Net::HttpResponse& response) {
        if (!response.Succeeded()) {
            LogDownloadError(response, address);
            // The placeholder can be shown as it is; the false tells the caller not to cache it
            // under this address.
            done(Request::GetEmptySprite(), false);
            return;
        }
        auto sprite = Request::SpriteFromBytes(response.body);
        if (!sprite) {
            LogLog::Error(fmt::format("Load from remote failed : {}", sprite.Error() + ", URL:" + address));
            done(Request::GetEmptySprite(), false);
            return;
        }
        done(std::move(*sprite), true);
    });
}

// --- audio ---

// A cached or downloaded audio file by its container: MP3 streamed from the file, WAV and OGG
// decoded, no container read as raw PCM. A container that fails is an error line and no clip.
// An MP3 that cannot be streamed from its file (a cache file that could not be written) is streamed
// from the bytes in memory instead.
Request::AudioClipPtr ClipFromFile(const std::filesystem::path& path, std::vector<uint8_t> bytes) {
    using Platform::Audio::AudioContainer;
    // The starting value only fills the variable; each case below replaces it or returns.
    Platform::Result<Request::AudioClipPtr> result = Platform::Failure("no container");
    switch (Platform::Audio::DetectContainer(bytes)) {
    case AudioContainer::None:
        return Request::ConvertBytesToClip(path.string(), bytes);
    case AudioContainer::Mp3:
        // The file has to be written before this call, as the clip is streamed from it rather than
        // from `bytes`.
        result = Platform::Audio::StreamMp3File(path);
        if (!result) {
            // The bytes are moved into shared ownership, so nothing below may read them. The path
            // serves only as the clip's name here.
            auto fromMemory = Platform::Audio::StreamMp3Bytes(
                path.string(), std::make_shared<const std::vector<uint8_t>>(std::move(bytes)));
            if (fromMemory)
                return *fromMemory;
            // Logs why streaming from the file failed, not why the attempt from memory did.
            LogLog::Error("loadMp3AsAudioClip fail:" + result.Error());
            return nullptr;
        }
        return *result;
    case AudioContainer::Wav:
        result = Platform::Audio::DecodeWav(path.string(), bytes);
        break;
    case AudioContainer::Ogg:
        result = Platform::Audio::DecodeOgg(path.string(), bytes);
        break;
    }
    if (!result) {
        LogLog::Error(fmt::format("Audio {} does not decode: {}", path.string(), result.Error()));
        return nullptr;
    }
    return *result;
}

} // namespace

// A new client serves downloads started from now on, since Download picks the client up at its
// start.
void Request::SetHttpClient(std::shared_ptr<Platform::Net::HttpClient> client) { g_client = std::move(client); }

void Request::SetCacheFolder(std::filesystem::path folder) { g_cacheFolder = std::move(folder); }

std::filesystem::path Request::CacheFolder() {
    return g_cacheFolder ? *g_cacheFolder : Database::LocalDb::PersistentDataPath();
}

std::shared_ptr<Archive> Request::GetAssetBundleByUrl(std::string_view url) {
    // The archive used when no configured extension matches the end of the URL. If an entry
    // "video" lists ".mp4", then "a/b.mp4" goes to "video" and "a/b.png" stays with "main".
    std::string key = "main";
    for (const auto& [entryKey, entry] : assetBundlesConfig) {
        if (!entry.includeFileExtensions)
            continue;
        for (const auto& extension : *entry.includeFileExtensions)
            if (url.ends_with(extension)) {
                key = entryKey;
                // Leaves the inner loop only, so when several entries match, the last one in the
                // configuration's order decides.
                break;
            }
    }
    auto found = assetBundles.find(key);
    // An entry that holds a null archive counts as not loaded.
    if (found == assetBundles.end() || !found->second) {
        LogLog::Error(fmt::format("Archive \"{}\" is not loaded; asked for {}", key, url));
        return nullptr;
    }
    return found->second;
}

// The leading slashes are dropped so that exactly one slash joins the parts: path "root" and URL
// "/img/a.png" give "root/img/a.png".
std::string Request::AssetName(std::string_view url) { return assetBundlePath + "/" + WithoutLeadingSlashes(url); }

std::filesystem::path Request::CacheFilePath(std::string_view url) {
    // Readable names are kept where possible: "img/bg/a.png" becomes "img_bg_a.png". A URL with a
    // query, such as "img/a.png?v=1", fails the test below and becomes "u-", a hash in hex and
    // ".png".
    std::string name(url);
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), ':', '-');
    // "." and ".." would name folders instead of files, and the length limit leaves room below the
    // usual file name limit of 255.
    bool plain = !name.empty() && name.size() <= 200 && name != "." && name != ".." &&
                 std::all_of(name.begin(), name.end(), [](unsigned char c) {
                     return std::isalnum(c) || c == '.' || c == '_' || c == '-';
                 });
    // The hash is taken over the URL itself, not over the name with its characters replaced.
    if (!plain)
        name = "u-" + Platform::Crypto::ToHex(Platform::Crypto::Sha256(url)) + UrlExtension(url);
    return CacheFolder() / name;
}

bool Request::IsCacheFileValid(const std::filesystem::path& path) {
    std::error_code error;
    // The error code form does not throw; a missing file simply counts as not valid.
    auto written = std::filesystem::last_write_time(path, error);
    if (error || !std::filesystem::is_regular_file(path, error))
        return false;
    auto age = std::filesystem::file_time_type::clock::now() - written;
    // The age is in days with a fraction: 36 hours are 1.5, which is valid with expireDay 2 and
    // expired with 1. An age of exactly expireDay is expired.
    return std::chrono::duration<double, std::ratio<86400>>(age).count() < expireDay;
}

Request::AudioClipPtr Request::ConvertBytesToClip(std::string name, std::span<const uint8_t> bytes) {
    // Raw samples carry no header, so their format is fixed here instead of being read from the
    // data.
    return Platform::Audio::ClipFromPcm16(std::move(name), bytes, 1, 44100);
}

Platform::Result<SpritePtr> Request::SpriteFromBytes(std::span<const uint8_t> bytes) {
    auto decoded = Platform::Image::Decode(bytes);
    // Callers put this text into their error lines, so an empty reason is replaced by a readable
    // one.
    if (!decoded)
        return Platform::Failure(decoded.Error().empty() ? "not a picture" : decoded.Error());
    return WholeTexture(std::move(*decoded));
}

SpritePtr Request::GetEmptySprite() {
    // Decoded once and then shared: every caller gets the same object, so nobody may change it.
    static const SpritePtr empty = [] {
        auto bytes = Platform::Crypto::DecodeBase64(EmptySpriteBase64);
        auto sprite = bytes ? SpriteFromBytes(*bytes) : Platform::Result<SpritePtr>(Platform::Failure(bytes.Error()));
        if (sprite)
            return *sprite;
        // The codec always reads this PNG; a blank pixel keeps the contract should it not.
        LogLog::Error("The placeholder picture does not decode: " + sprite.Error());
        return WholeTexture(BlankTexture());
    }();
    return empty;
}

void Request::SaveBytesToFileAsync(const std::filesystem::path& path, std::vector<uint8_t> bytes) {
    // The worker owns its copy of the path and the moved bytes, so the caller's arguments may be
    // gone before the write starts.
    auto write = std::async(std::launch::async, [path, bytes = std::move(bytes)] {
        if (Platform::Status written = WriteCacheFile(path, bytes); !written)
            Platform::Console::Error(written.Error()); // a worker: the console, not the main-thread logger
    });
    std::lock_guard guard(g_writesLock);
    // Finished writes are dropped whenever a new one is added, which keeps the list short. A wait
    // of zero seconds only asks for the state and does not block.
    std::erase_if(g_writes, [](std::future<void>& pending) {
        return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    g_writes.push_back(std::move(write));
}

// Encoding happens on the calling thread and only the write runs in the background. The whole
// texture is saved, whatever rectangle of it the sprite shows.
void Request::SaveSpriteToFileAsync(const std::filesystem::path& path, const SpritePtr& sprite) {
    if (!sprite || !sprite->texture)
        return;
    auto encoded = Platform::Image::EncodePng(*sprite->texture);
    if (!encoded) {
        LogLog::Error(fmt::format("Cannot encode the picture for {}: {}", path.string(), encoded.Error()));
        return;
    }
    SaveBytesToFileAsync(path, std::move(*encoded));
}

void Request::WaitForFileWrites() {
    std::vector<std::future<void>> writes;
    {
        // The list is swapped out under the lock and waited for without it, so new saves can be
        // added meanwhile. Those later saves are not waited for.
        std::lock_guard guard(g_writesLock);
        writes.swap(g_writes);
    }
    for (auto& write : writes)
        write.wait();
}

// Neither reads nor writes the cache. A blank URL or a failed download gives the placeholder, and
// without a callback the download still runs.
void Request::LoadSpriteFromRemoteCallback(std::string_view url, std::function<void(SpritePtr)> callback) {
    if (IsBlank(url)) {
        if (callback)
            callback(GetEmptySprite());
        return;
    }
    DownloadSprite(url, [callback = std::move(callback)](SpritePtr sprite, bool) {
        if (callback)
            callback(std::move(sprite));
    });
}

void Request::DecodeSpritesAhead(const std::vector<std::string>& urls) {
    DecodedPictures& pictures = Decoded();
    // Becomes the complete new set of decodes ahead. If A and B were started earlier and the URLs
    // now name B and C, B's decode is carried over, C's is started and A's is dropped.
    std::map<const Platform::Archive::PictureAsset*, DecodedPictures::Ahead> kept;
    for (const std::string& url : urls) {
        // Done before taking the lock, so looking up and loading from the archive does not hold up
        // other threads.
        auto picture = ArchivePictureAhead(url);
        if (!picture)
            continue;
        std::lock_guard guard(pictures.lock);
        // A picture whose bitmap is still in use needs no decode, since its load will find that
        // bitmap in `held`.
        if (auto found = pictures.held.find(picture.get());
            found != pictures.held.end() && found->second.asset.lock() == picture && !found->second.bitmap.expired())
            continue;
        if (auto found = pictures.ahead.find(picture.get());
            found != pictures.ahead.end() && found->second.asset.lock() == picture) {
            // Moves the running decode over without starting it again.
            kept.insert(pictures.ahead.extract(found));
            continue;
        }
        // A URL listed twice finds its decode already moved to `kept`, no longer in `ahead`;
        // without this test the picture would be decoded a second time.
        if (!kept.contains(picture.get()))
            kept[picture.get()] = {picture, Platform::Image::DecodeOnWorker(picture->SharedData(), picture->Data())};
    }
    std::lock_guard guard(pictures.lock);
    pictures.ahead = std::move(kept);
}

void Request::LoadSpriteCallback(std::string_view url, std::function<void(SpritePtr)> callback) {
    if (IsBlank(url)) {
        if (callback)
            callback(GetEmptySprite());
        return;
    }
    // Base64 text that is no picture after all is tried as a URL.
    if (auto sprite = SpriteFromBase64Url(url)) {
        if (callback)
            callback(std::move(sprite));
        return;
    }
    // Web addresses use the cache and the network even when archives are in use.
    if (IsWebAddress(url) || !useBundle) {
        // The cache is keyed by the URL as given, not by the full remote address.
        auto cache = CacheFilePath(url);
        if (auto sprite = SpriteFromCache(cache)) {
            if (callback)
                callback(std::move(sprite));
            return;
        }
        // An unresolved template is not a real address, so it gives the placeholder instead of a
        // request.
        if (HasTemplateMarks(url)) {
            if (callback)
                callback(GetEmptySprite());
            return;
        }
        // The callback gets a copy of the pointer because the sprite is still needed for the save.
        // Saving only after success keeps the placeholder from being stored as this URL's picture.
        DownloadSprite(url, [callback = std::move(callback), cache](SpritePtr sprite, bool succeeded) {
            if (callback)
                callback(sprite);
            if (succeeded)
                SaveSpriteToFileAsync(cache, sprite);
        });
        return;
    }
    // Without a callback the archive is not touched at all.
    if (callback)
        callback(SpriteFromArchive(url));
}

namespace {

// Cuts the sheet's frames from the texture (sheet coordinates from the top left, texture
// rectangles from the bottom left); frames reaching outside the texture are clamped.
std::vector<SpritePtr> CutFrames(const Platform::Image::ConstBitmapPtr& texture, const Structs::Game::Animation& sheet,
                                 std::string_view url) {
    // Without frames the whole texture is the single frame.
    if (!sheet.frames || sheet.frames->empty())
        return {WholeTexture(texture)};
    const int width = texture->Width();
    const int height = texture->Height();
    std::vector<SpritePtr> frames;
    for (const auto& [name, frame] : *sheet.frames) {
        // The vertical axis is turned over: in a texture 64 high, a frame with y 0 and h 32 gets y
        // = 64 - 0 - 32 = 32, which is the upper half counted from the bottom.
        const auto& f = frame.frame;
        // In 64 bits: frame values come from game data and may be anything an int holds.
        int64_t x = f.x, y = int64_t(height) - f.y - f.h, w = f.w, h = f.h;
        // In a texture 100 wide, a frame with x 90 and w 32 keeps left 90, gets right 100 and so a
        // width of 10.
        int64_t left = std::clamp<int64_t>(x, 0, width), bottom = std::clamp<int64_t>(y, 0, height);
        // Using left and bottom as lower limits keeps the size from going negative, even for a
        // negative w or h.
        int64_t right = std::clamp<int64_t>(x + w, left, width), top = std::clamp<int64_t>(y + h, bottom, height);
        if (left != x || bottom != y || right - left != w || top - bottom != h)
            LogLog::Error(fmt::format("Sheet {} frame \"{}\" ({}, {}, {}, {}) lies outside the {} x {} texture; clamped",
                                      url, name, f.x, f.y, f.w, f.h, width, height));
        // A frame wholly outside still gives a sprite, of size zero in that direction, so the
        // number and order of the frames stay those of the sheet. The sprites share one texture
        // and copy no pixels.
        auto sprite = std::make_shared<Sprite>();
        sprite->texture = texture;
        sprite->x = int(left);
        sprite->y = int(bottom);
        sprite->width = int(right - left);
        sprite->height = int(top - bottom);
        frames.push_back(std::move(sprite));
    }
    return frames;
}

// The sheet stored with the material of the same path takes precedence over the one passed in, and
// the first such material wins. The result refers to the game data or to `given`, so a caller that
// outlives either has to copy it.
const Structs::Game::Animation& SheetOf(std::string_view url, const Structs::Game::Animation& given) {
    const auto& materials = Models::Game::staticData.appMaterials;
    if (materials)
        for (const auto& material : *materials) {
            const auto& path = material.upload.path;
            if (path && !IsBlank(*path) && *path == url)
                return material.upload.meta.config;
        }
    return given;
}

} // namespace

void Request::LoadAnimationSpritesheetCallback(std::string_view url, const Structs::Game::Animation& sheet,
                                               std::function<void(std::vector<SpritePtr>)> callback,
                                               ErrorCallback fault) {
    // Without a receiver nothing is loaded; the fault handler, if given, is told instead.
    if (!callback) {
        if (fault)
            fault(CallbackNullException);
        return;
    }
    const Structs::Game::Animation& chosen = SheetOf(url, sheet);
    std::string name(url);
    // Everything is captured by value, the sheet included, because this may run after the method
    // has returned. A missing texture is cut as a blank pixel, so the caller still gets as many
    // frames as the sheet has.
    auto finish = [callback, chosen, name](Platform::Image::ConstBitmapPtr texture) {
        callback(CutFrames(texture ? texture : BlankTexture(), chosen, name));
    };
    if (IsBlank(url))
        return finish(BlankTexture());
    if (useBundle)
        return finish(TextureFromArchive(url));
    auto cache = CacheFilePath(url);
    if (IsCacheFileValid(cache)) {
        // A cache file that cannot be read or decoded does not end the load; control falls through
        // to the download.
        if (auto bytes = ReadCacheFile(cache)) {
            auto decoded = Platform::Image::Decode(*bytes);
            if (decoded)
                return finish(*decoded);
            LogLog::Error(fmt::format("Cache file {} does not decode, downloading again: {}", cache.string(),
                                      decoded.Error()));
        }
    }
    // Tested after the cache and before the request, so a URL with template marks is never sent to
    // the network.
    if (HasTemplateMarks(url))
        return finish(BlankTexture());
    std::string address = RemoteAddress(url);
    Download(address, [address, cache, finish, callback](Platform::Net::HttpResponse& response) {
        if (!response.Succeeded()) {
            LogDownloadError(response, address);
            // A failed download hands over an empty list, unlike a missing archive picture or a
            // blank URL, which give blank frames.
            callback({});
            return;
        }
        // Only a picture is cached: anything else would be read back as a broken cache file.
        auto decoded = Platform::Image::Decode(response.body);
        if (!decoded) {
            LogLog::Error(fmt::format("Load from remote failed : {}", decoded.Error() + ", URL:" + address));
            callback({});
            return;
        }
        // Stores the bytes as received, whereas single sprites are encoded anew as PNG for their
        // cache files.
        WriteCacheNow(cache, response.body);
        finish(*decoded);
    });
}

void Request::LoadAudioCallback(std::string_view url, std::function<void(AudioClipPtr)> callback, ErrorCallback fault) {
    if (!callback) {
        if (fault)
            fault(CallbackNullException);
        return;
    }
    // Null stands for no clip throughout this method, for blank URLs as well as for failures.
    if (IsBlank(url))
        return callback(nullptr);
    if (useBundle) {
        auto archive = GetAssetBundleByUrl(url);
        auto clip = archive ? archive->LoadAudioClip(AssetName(url)) : nullptr;
        // The archive hands over an asset that wraps the clip, so a missing asset has to be caught
        // before Clip() is called.
        return callback(clip ? clip->Clip() : nullptr);
    }
    auto cache = CacheFilePath(url);
    if (IsCacheFileValid(cache))
        if (auto bytes = ReadCacheFile(cache))
            return callback(ClipFromFile(cache, std::move(*bytes)));
    // Reached only without a readable valid cache file; such a URL gives no clip and no request.
    if (HasTemplateMarks(url))
        return callback(nullptr);
    std::string address = RemoteAddress(url);
    Download(address, [address, cache, callback](Platform::Net::HttpResponse& response) {
        if (!response.Succeeded()) {
            LogDownloadError(response, address);
            callback(nullptr);
            return;
        }
        // The write has to come first: ClipFromFile streams an MP3 from this path, and the next
        // line moves the body away. If the write fails, an MP3 is streamed from memory instead.
        WriteCacheNow(cache, response.body);
        callback(ClipFromFile(cache, std::move(response.body)));
    });
}

namespace {

// Wraps a value that is already known, so the direct loads can read it without waiting.
template <class T>
Platform::Task<T> Finished(T value) {
    Platform::Promise<T> promise;
    promise.SetResult(std::move(value));
    return promise.GetTask();
}

// A task that finishes when the callback form hands its result over.
template <class T, class Load>
Platform::Task<T> FromCallback(Load load) {
    Platform::Promise<T> promise;
    // The promise is captured by value because the callback may run long after this function has
    // returned. If `load` calls back before it returns, the task is already done here, which
    // LoadSprite, LoadAnimation and LoadAudio depend on. A `load` that never calls back leaves the
    // task unfinished.
    load([promise](T value) mutable { promise.SetResult(std::move(value)); });
    return promise.GetTask();
}

// Failures end here as an error line and the placeholder; `what` is used only in the messages.
SpritePtr SpriteOrPlaceholder(const Platform::Result<std::vector<uint8_t>>& bytes, std::string_view what) {
    if (!bytes) {
        LogLog::Error(fmt::format("Picture {}: {}", what, bytes.Error()));
        return Request::GetEmptySprite();
    }
    auto sprite = Request::SpriteFromBytes(*bytes);
    if (!sprite) {
        LogLog::Error(fmt::format("Picture {} does not decode: {}", what, sprite.Error()));
        return Request::GetEmptySprite();
    }
    return *sprite;
}

std::shared_ptr<SkeletonFiles> LoadSpineFromAssetBundle(std::string_view url) {
    if (IsBlank(url))
        return nullptr;
    // The URL only identifies a material by its exact path; the files to load come from that
    // material's list.
    const Structs::Game::AppMaterial* found = nullptr;
    if (const auto& materials = Models::Game::staticData.appMaterials)
        for (const auto& material : *materials)
            if (material.upload.path && !IsBlank(*material.upload.path) && *material.upload.path == url) {
                found = &material;
                break;
            }
    // An unknown material or one with fewer than three files gives null without an error line.
    if (!found || !found->upload.meta.files || found->upload.meta.files->size() < 3)
        return nullptr;
    auto archive = Request::GetAssetBundleByUrl(url);
    if (!archive)
        return nullptr;
    auto files = std::make_shared<SkeletonFiles>();
    files->material = Request::spineDefaultMaterial;
    // A flag of its own, because an atlas file that is found may still hold an empty text.
    bool atlas = false;
    std::string binary; // binary skeleton data is not read: a JSON file of the material is taken instead
    for (const auto& file : *found->upload.meta.files) {
        if (!file.path || IsBlank(*file.path))
            continue;
        const std::string& path = *file.path;
        // No slash is added here, unlike in AssetName, so the file's path has to begin with one.
        std::string name = Request::assetBundlePath + path;
        if (path.ends_with(".png")) {
            // A page that is missing or does not decode is logged and left out, while the skeleton
            // is still returned with its other pages.
            auto picture = archive->LoadPicture(name);
            if (!picture)
                LogLog::Error(fmt::format("Skeleton {}: atlas page {} is missing", url, name));
            else if (const auto& decoded = picture->Decoded(); !decoded)
                LogLog::Error(fmt::format("Skeleton {}: atlas page {} does not decode: {}", url, name, decoded.Error()));
            else
                files->textures.push_back({path, *decoded});
        } else if (path.ends_with(".txt")) {
            // A later atlas file replaces an earlier one, whereas of several JSON files the first
            // that loads is kept.
            if (auto text = archive->LoadSkeletonFile(name)) {
                files->atlasText = std::string(text->Text());
                atlas = true;
            }
        } else if (path.ends_with(".json")) {
            if (!files->skeleton)
                files->skeleton = archive->LoadSkeletonFile(name);
        } else if (path.ends_with(".bytes")) {
            // Only remembered: a JSON file later in the list can still supply the skeleton, and
            // the name is needed for the message below.
            binary = name;
        }
    }
    if (!files->skeleton && !binary.empty()) {
        LogLog::Error(fmt::format(
            "Skeleton {}: {} is binary skeleton data, which is not read; only JSON exports are shown", url, binary));
        return nullptr;
    }
    // Both parts are required. When both are missing, the message names the skeleton file.
    if (!files->skeleton || !atlas) {
        LogLog::Error(fmt::format("Skeleton {}: {} missing from its archive", url,
                                  !files->skeleton ? "the skeleton file is" : "the atlas is"));
        return nullptr;
    }
    return files;
}

} // namespace

void Request::LoadSpineCallback(std::string_view url, std::function<void(std::shared_ptr<SkeletonFiles>)> callback) {
    if (IsBlank(url)) {
        if (callback)
            callback(nullptr);
        return;
    }
    // Skeletons come from archives only. For a web address, or with archives switched off, the
    // callback is not called.
    if (!IsWebAddress(url) && useBundle && callback)
        callback(LoadSpineFromAssetBundle(url));
}

void Request::LoadVideoCallback(std::string_view url, std::function<void(std::shared_ptr<VideoClipAsset>)> callback) {
    if (IsBlank(url)) {
        if (callback)
            callback(nullptr);
        return;
    }
    // As with skeletons, the callback is called only when the clip can come from an archive; a
    // missing archive or clip then gives null.
    if (!IsWebAddress(url) && useBundle && callback) {
        auto archive = GetAssetBundleByUrl(url);
        callback(archive ? archive->LoadVideoClip(AssetName(url)) : nullptr);
    }
}

Platform::Task<std::vector<SpritePtr>> Request::LoadAnimationSpritesheetAsync(std::string_view url,
                                                                           const Structs::Game::Animation& sheet) {
    // Capturing by reference is enough, because `load` runs inside FromCallback and the callback
    // form copies the URL and sheet it needs later.
    return FromCallback<std::vector<SpritePtr>>(
        [&](auto done) { LoadAnimationSpritesheetCallback(url, sheet, std::move(done)); });
}

Platform::Task<Request::AudioClipPtr> Request::LoadAudioAsync(std::string_view url) {
    return FromCallback<AudioClipPtr>([&](auto done) { LoadAudioCallback(url, std::move(done)); });
}

Platform::Task<SpritePtr> Request::LoadSpriteAsync(std::string_view url) {
    if (IsBlank(url))
        return Finished(GetEmptySprite());
    if (auto sprite = SpriteFromBase64Url(url))
        return Finished(std::move(sprite));
    // With archives in use, everything that is not inline Base64 goes to the archive, web
    // addresses included.
    if (useBundle)
        return LoadSpriteFromAssetBundleAsync(url);
    auto cache = CacheFilePath(url);
    if (auto sprite = SpriteFromCache(cache))
        return Finished(std::move(sprite));
    // A cached picture is used even for a URL with template marks; only the request is ruled out.
    if (HasTemplateMarks(url))
        return Finished(GetEmptySprite());
    return FromCallback<SpritePtr>([&](auto done) {
        DownloadSprite(url, [done = std::move(done), cache](SpritePtr sprite, bool succeeded) mutable {
            // The save comes first because the next line moves the sprite away.
            if (succeeded)
                SaveSpriteToFileAsync(cache, sprite);
            done(std::move(sprite));
        });
    });
}

Platform::Task<SpritePtr> Request::LoadSpriteFromRemoteAsync(std::string_view url) {
    return FromCallback<SpritePtr>([&](auto done) { LoadSpriteFromRemoteCallback(url, std::move(done)); });
}

Platform::Task<SpritePtr> Request::LoadSpriteFromAssetBundleAsync(std::string_view url) {
    if (IsBlank(url))
        return Finished(GetEmptySprite());
    // Archives are read on the spot, so the task is already finished when it is returned.
    return Finished(SpriteFromArchive(url));
}

namespace {

// The result of a finished task; for one that still downloads, `notYet` and an error line.
template <class T>
T ResultOrNotYet(const Platform::Task<T>& task, std::string_view url, T notYet) {
    // A task is done at this point when its load was answered from Base64, an archive or the
    // cache, or failed at once.
    if (task.IsDone())
        return task.Result();
    LogLog::Error(fmt::format("{} must be downloaded first and is not waited for; the download goes on for a later load",
                              url));
    return notYet;
}

} // namespace

SpritePtr Request::LoadSprite(std::string_view url) {
    // The placeholder stands in while a download runs. Once that download has succeeded and its
    // cache file is written, a later call finds the picture there.
    return ResultOrNotYet(LoadSpriteAsync(url), url, GetEmptySprite());
}

std::vector<SpritePtr> Request::LoadAnimation(std::string_view url, const Structs::Game::Animation& sheet) {
    // An empty list means either that the sheet is still being downloaded or that its download
    // failed at once.
    return ResultOrNotYet(LoadAnimationSpritesheetAsync(url, sheet), url, std::vector<SpritePtr>());
}

Request::AudioClipPtr Request::LoadAudio(std::string_view url) {
    // A null clip likewise covers "not there yet", a blank URL and a failed load.
    return ResultOrNotYet(LoadAudioAsync(url), url, AudioClipPtr());
}

Platform::Task<SpritePtr> Request::LoadSpriteFromBase64Async(std::string_view data) {
    if (IsBlank(data))
        return Finished(GetEmptySprite());
    // Here the text is known to be Base64, so a decoding failure is an error line, not a debug
    // line as for URLs.
    return Finished(SpriteOrPlaceholder(Platform::Crypto::DecodeBase64(data), "from Base64"));
}

Platform::Task<SpritePtr> Request::LoadSpriteFromFileAsync(const std::filesystem::path& path) {
    if (IsBlank(path.string()))
        return Finished(GetEmptySprite());
    // Reads the file directly on this thread, without the cache and its expiry.
    return Finished(SpriteOrPlaceholder(ReadFileBytes(path), path.string()));
}

Platform::Task<std::shared_ptr<SkeletonFiles>> Request::LoadSpineFromAssetBundleAsync(std::string_view url) {
    return Finished(LoadSpineFromAssetBundle(url));
}

Platform::Task<std::shared_ptr<VideoClipAsset>> Request::LoadVideoFromAssetBundleAsync(std::string_view url) {
    if (IsBlank(url))
        return Finished(std::shared_ptr<VideoClipAsset>());
    // Does not look at useBundle: the caller has already chosen the archive by calling this
    // method.
    auto archive = GetAssetBundleByUrl(url);
    return Finished(archive ? archive->LoadVideoClip(AssetName(url)) : nullptr);
}

std::optional<Platform::Text::FontLibrary::Resource>
Request::LoadFont(std::string_view name,
                  const std::function<void(std::optional<Platform::Text::FontLibrary::Resource>)>& callback) {
    std::optional<Platform::Text::FontLibrary::Resource> found;
    // The name has to match exactly, and the first entry of the table with that name is taken.
    for (const auto& resource : Platform::Text::FontLibrary::ResourceTable())
        if (resource.name == name) {
            found = resource;
            break;
        }
    // Called before the method returns, also with an empty result, so a caller may use the
    // callback, the return value or both.
    if (callback)
        callback(found);
    return found;
}

} // namespace Render
