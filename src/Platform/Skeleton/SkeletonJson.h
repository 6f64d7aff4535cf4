#pragma once
// Reads the editor's JSON skeleton export, version 3.8, into SkeletonData.
//
// Read: the header (version, hash, bounds, fps), bones (parent, length, x, y, rotation, scale,
// shear, transform mode), slots (bone, colour, setup attachment), skins with region attachments,
// and animations with bone timelines (rotate, translate, scale, shear), slot timelines (attachment,
// colour) and draw order keys, with linear, stepped and bezier curves.
//
// Not read (each skipped, with one warning per skeleton that names what was skipped): meshes,
// linked meshes, paths, bounding boxes, points and clipping attachments; ik, transform and path
// constraints; events; deform and two-colour timelines; dark slot colours; blend modes other than
// normal (drawn as normal); skin-specific bones. Binary skeleton data is not read at all.
//
// Failures (no data): JSON that does not parse, an export of another version (the error names
// it), a bone or slot that names a parent or bone that does not exist, a missing atlas. Problems
// inside one part (an unknown attachment kind, an attachment whose region the atlas lacks, an
// animation naming an unknown bone or slot, a bad colour) leave that part out with an error line.
#include "Platform/Core/Result.h"
#include "Platform/Skeleton/SkeletonData.h"

#include <string_view>

namespace Platform::Skeleton {

// The version of the export this reader understands: "3.8" or "3.8.<anything>".
inline constexpr std::string_view SupportedVersion = "3.8";
// The scale the player reads skeletons at: 100 editor pixels become one skeleton unit.
inline constexpr float PlayerScale = 0.01f;

// `name` names the data in messages (the file it came from). Lengths are multiplied by `scale`.
[[nodiscard]] Result<SkeletonDataPtr> ReadSkeletonJson(std::string_view json, std::shared_ptr<const Atlas> atlas,
                                                       float scale, std::string_view name);

// A skeleton file by its asset name: JSON is read; a binary file (".skel") is refused.
[[nodiscard]] Result<SkeletonDataPtr> ReadSkeletonFile(std::string_view assetName, std::string_view contents,
                                                       std::shared_ptr<const Atlas> atlas, float scale);

}  // namespace Platform::Skeleton
