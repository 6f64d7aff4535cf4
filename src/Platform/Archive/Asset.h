#pragma once
// Objects loaded from an asset archive. The asked type decides the class:
//   Text, Skeleton -> TextAsset   (Skeleton: the skeleton runtime's files .json .skel .bytes .txt .atlas)
//   Picture        -> PictureAsset (.png .jpg .jpeg: the encoded bytes, decoded on demand by the picture codec)
//   AudioClip      -> AudioClipAsset (.mp3 streamed from memory, .wav and .ogg decoded)
//   VideoClip      -> VideoClipAsset (.mp4 .webm .mov .m4v .mkv .ogv: the container bytes)
// An asset stays valid after its archive is unloaded without its objects; unloading with the
// objects releases them (IsLoaded false, data empty), wherever they are held.
#include "Platform/Audio/AudioClip.h"
#include "Platform/Image/ImageCodec.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Archive {

enum class AssetType { Text, Skeleton, Picture, AudioClip, VideoClip };

// For messages: "text", "a picture", "an audio clip", ...
[[nodiscard]] std::string_view AssetTypeName(AssetType type);
// The lower-case extension of an entry name, without the dot ("" when none).
[[nodiscard]] std::string ExtensionOf(std::string_view name);
// Whether a typed load of `type` accepts an entry with `extension`.
[[nodiscard]] bool Accepts(AssetType type, std::string_view extension);
// Pictures, audio and video: stored uncompressed in archives so they can be streamed.
[[nodiscard]] bool IsMediaExtension(std::string_view extension);

using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

class Asset {
public:
    virtual ~Asset() = default;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    // The entry name it was loaded from, unless renamed (the skeleton loader names binary
    // skeleton files "... .skel").
    [[nodiscard]] const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    [[nodiscard]] AssetType Type() const { return m_type; }
    [[nodiscard]] bool IsLoaded() const { return m_loaded; }

    // Frees the data; called when the archive is unloaded with its objects.
    virtual void Release() { m_loaded = false; }

protected:
    Asset(std::string name, AssetType type) : m_name(std::move(name)), m_type(type) {}

private:
    std::string m_name;
    AssetType m_type;
    bool m_loaded = true;
};

class TextAsset final : public Asset {
public:
    TextAsset(std::string name, AssetType type, Bytes bytes) : Asset(std::move(name), type), m_bytes(std::move(bytes)) {}
    // The bytes as text (UTF-8; a leading byte-order mark is kept, as stored).
    [[nodiscard]] std::string_view Text() const;
    [[nodiscard]] std::span<const uint8_t> Data() const;
    void Release() override;

private:
    Bytes m_bytes;
};

enum class PictureFormat { Png, Jpeg, Unknown };

class PictureAsset final : public Asset {
public:
    PictureAsset(std::string name, Bytes bytes);
    [[nodiscard]] std::span<const uint8_t> Data() const;
    [[nodiscard]] const Bytes& SharedData() const { return m_bytes; }
    // By the file's signature, not its extension.
    [[nodiscard]] PictureFormat Format() const { return m_format; }
    // The picture decoded by the picture codec, on the first call, then kept: a bitmap, or null
    // with the codec's reason (also after Release).
    [[nodiscard]] const Result<Image::BitmapPtr>& Decoded();
    void Release() override;

private:
    Bytes m_bytes;
    PictureFormat m_format;
    bool m_decodeTried = false;
    Result<Image::BitmapPtr> m_decoded = Failure("not decoded yet");
};

class AudioClipAsset final : public Asset {
public:
    AudioClipAsset(std::string name, std::shared_ptr<Audio::AudioClip> clip)
        : Asset(std::move(name), AssetType::AudioClip), m_clip(std::move(clip)) {}
    [[nodiscard]] const std::shared_ptr<Audio::AudioClip>& Clip() const { return m_clip; }
    void Release() override;

private:
    std::shared_ptr<Audio::AudioClip> m_clip;
};

class VideoClipAsset final : public Asset {
public:
    VideoClipAsset(std::string name, Bytes bytes) : Asset(std::move(name), AssetType::VideoClip), m_bytes(std::move(bytes)) {}
    [[nodiscard]] std::span<const uint8_t> Data() const;
    [[nodiscard]] const Bytes& SharedData() const { return m_bytes; }
    void Release() override;

private:
    Bytes m_bytes;
};

} // namespace Platform::Archive
