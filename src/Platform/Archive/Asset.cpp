/*
 * Decides from an entry's extension which asset types may load it, and implements the asset
 * classes' access to their data and its release. Both the typed-load check and the
 * stored-or-deflated choice rest on the same extension tables. Byte-backed assets share ownership
 * of a buffer and hand out views of it; Release drops the asset's share and then clears the loaded
 * flag in the base class.
 */
#include "Platform/Archive/Asset.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Platform::Archive {

namespace {

// The tables are lower case without dots, since In compares exactly and ExtensionOf returns that
// form.
constexpr std::array PictureExtensions = {std::string_view("png"), std::string_view("jpg"), std::string_view("jpeg")};
constexpr std::array AudioExtensions = {std::string_view("mp3"), std::string_view("wav"), std::string_view("ogg")};
constexpr std::array VideoExtensions = {std::string_view("mp4"), std::string_view("webm"), std::string_view("mov"),
                                        std::string_view("m4v"), std::string_view("mkv"), std::string_view("ogv")};
constexpr std::array SkeletonExtensions = {std::string_view("json"), std::string_view("skel"),
                                           std::string_view("bytes"), std::string_view("txt"),
                                           std::string_view("atlas")};

template <size_t N>
bool In(const std::array<std::string_view, N>& list, std::string_view extension) {
    return std::find(list.begin(), list.end(), extension) != list.end();
}

// A released asset has a null buffer and yields an empty span. The span owns nothing, so it must
// not outlive the buffer.
std::span<const uint8_t> View(const Bytes& bytes) {
    return bytes ? std::span<const uint8_t>(*bytes) : std::span<const uint8_t>();
}

} // namespace

std::string_view AssetTypeName(AssetType type) {
    switch (type) {
    case AssetType::Text:
        return "text";
    case AssetType::Skeleton:
        return "a skeleton file";
    case AssetType::Picture:
        return "a picture";
    case AssetType::AudioClip:
        return "an audio clip";
    case AssetType::VideoClip:
        return "a video clip";
    }
    // Reached only by a value outside the enum.
    return "an asset";
}

std::string ExtensionOf(std::string_view name) {
    size_t slash = name.find_last_of('/');
    size_t dot = name.find_last_of('.');
    // A dot before the last slash belongs to a folder: "v1.2/readme" has no extension, while
    // "v1.2/A.PNG" gives "png".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    std::string extension(name.substr(dot + 1));
    // Changes ASCII letters only, whatever the locale: 'P' is 80, and 80 + 32 is 'p'.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return extension;
}

bool IsMediaExtension(std::string_view extension) {
    return In(PictureExtensions, extension) || In(AudioExtensions, extension) || In(VideoExtensions, extension);
}

bool Accepts(AssetType type, std::string_view extension) {
    switch (type) {
    case AssetType::Text:
        // Text takes whatever is not media, including unknown and empty extensions, so each
        // skeleton extension also loads as text.
        return !IsMediaExtension(extension);
    case AssetType::Skeleton:
        return In(SkeletonExtensions, extension);
    case AssetType::Picture:
        return In(PictureExtensions, extension);
    case AssetType::AudioClip:
        return In(AudioExtensions, extension);
    case AssetType::VideoClip:
        return In(VideoExtensions, extension);
    }
    return false;
}

std::string_view TextAsset::Text() const {
    auto data = Data();
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

std::span<const uint8_t> TextAsset::Data() const { return View(m_bytes); }

// Frees the bytes only if no one else shares the buffer; views taken earlier may dangle
// afterwards.
void TextAsset::Release() {
    m_bytes.reset();
    Asset::Release();
}

PictureAsset::PictureAsset(std::string name, Bytes bytes)
    : Asset(std::move(name), AssetType::Picture), m_bytes(std::move(bytes)), m_format(PictureFormat::Unknown) {
    // Reads the member, because the parameter has already been moved from.
    auto data = View(m_bytes);
    if (Image::IsPng(data))
        m_format = PictureFormat::Png;
    else if (Image::IsJpeg(data))
        m_format = PictureFormat::Jpeg;
}

std::span<const uint8_t> PictureAsset::Data() const { return View(m_bytes); }

// Marked as tried before decoding, so a failure is kept as well and bad data is not decoded again.
// The reference is to a member, so a later Release changes what it shows.
const Result<Image::BitmapPtr>& PictureAsset::Decoded() {
    if (!IsLoaded())
        m_decoded = Failure("the picture was unloaded");
    else if (!m_decodeTried) {
        m_decodeTried = true;
        m_decoded = Image::Decode(Data());
    }
    return m_decoded;
}

void PictureAsset::Release() {
    m_bytes.reset();
    // Replaces a kept bitmap, so the picture does not hold on to decoded pixels after its bytes
    // are gone.
    m_decoded = Failure("the picture was unloaded");
    Asset::Release();
}

// Whoever copied the clip pointer keeps the clip alive; this asset just gives up its share.
void AudioClipAsset::Release() {
    m_clip.reset();
    Asset::Release();
}

std::span<const uint8_t> VideoClipAsset::Data() const { return View(m_bytes); }

// Holders of SharedData keep the container bytes, while Data is empty from here on.
void VideoClipAsset::Release() {
    m_bytes.reset();
    Asset::Release();
}

} // namespace Platform::Archive
