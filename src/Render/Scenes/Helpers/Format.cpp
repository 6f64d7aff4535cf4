// Bounds of element records and the formatting of a record for rendering.
#include "Render/Components/ZoElementConfig.h"
#include "Render/Models/TypeString.h"
#include "Render/Scenes/Helpers/ZoSceneHelper.h"
#include "Render/Utils/Number.h"

#include "Numora/Invariant.h"

#include <algorithm>

namespace Render::Scenes::Helpers {

namespace {

using Structs::Game::ElementStyle;
using Structs::Game::Text;
using Structs::Game::TextStyle;

// A missing text and one that ParseDecimal rejects both count as 0, so the bounds need no separate
// case for unset fields.
float NumberOf(const Text& text)
{
    if (!text)
        return 0;
    return Components::ZoElementConfig::ParseDecimal(*text).value_or(0.0f);
}

} // namespace

// ProcessStyleFields visits just the fields listed in these tables: a new style field that may
// hold a template or a percentage needs its entry here.
const ZoSceneHelper::StyleFields<ElementStyle>& ZoSceneHelper::ElementStyleFields()
{
    // The anchor is a list of numbers, never templated, so it has no entry here.
    static const StyleFields<ElementStyle> fields = {
        {"opacity", &ElementStyle::opacity},
        {"left", &ElementStyle::left},
        {"top", &ElementStyle::top},
        {"width", &ElementStyle::width},
        {"height", &ElementStyle::height},
        {"visible", &ElementStyle::visible},
        {"backgroundColor", &ElementStyle::backgroundColor},
        {"angle", &ElementStyle::angle},
        {"flipX", &ElementStyle::flipX},
        {"flipY", &ElementStyle::flipY},
        {"color", &ElementStyle::color},
        {"fontSize", &ElementStyle::fontSize},
        {"textAlign", &ElementStyle::textAlign},
        {"fontFamily", &ElementStyle::fontFamily},
        {"fontStyle", &ElementStyle::fontStyle},
        {"fontWeight", &ElementStyle::fontWeight},
        {"textStrokeColor", &ElementStyle::textStrokeColor},
        {"textStrokeWidth", &ElementStyle::textStrokeWidth},
        {"overflow", &ElementStyle::overflow},
        {"alpha", &ElementStyle::alpha},
        {"align", &ElementStyle::align},
    };
    return fields;
}

const ZoSceneHelper::StyleFields<TextStyle>& ZoSceneHelper::TextStyleFields()
{
    static const StyleFields<TextStyle> fields = {
        {"left", &TextStyle::left},           {"top", &TextStyle::top},
        {"color", &TextStyle::color},         {"fontSize", &TextStyle::fontSize},
        {"textAlign", &TextStyle::textAlign},
    };
    return fields;
}

// Resolves templates, then turns percentages of the parent into plain numbers. With a parent width
// of 1920, a left of "50%" is read as 50, divided to 0.5 and written back as 960; a top would use
// the parent height instead. Fields that are missing stay missing.
template <class Style>
void ZoSceneHelper::ProcessStyleFields(const StyleFields<Style>& fields, Style& style, const JsonMap* parameters,
                                       float parentWidth, float parentHeight)
{
    for (const auto& [name, member] : fields) {
        // Colours are written as they stand (the name test is case-sensitive, as authored games
        // expect: "textStrokeColor" is templated, "color" is not).
        if (name.find("color") != std::string_view::npos || name.find("fill") != std::string_view::npos ||
            name == "backgroundColor" || name == "anchor")
            continue;
        Text& field = style.*member;
        std::string text = field.value_or("");
        // Taken from the authored text, before the template runs. A percent sign that first
        // appears in the template's result is therefore not converted.
        const bool hadPercent = text.find('%') != std::string::npos;
        // The first character alone marks a template; any other text skips Stringlize.
        if (!text.empty() && (text[0] == '=' || text[0] == '$' || text[0] == '/')) {
            text = Models::TypeString::Stringlize(text, parameters, false, false);
            field = text;
        }
        if (!hadPercent)
            continue;
        float value = Utils::Float::FromString(text);
        // The sign is tested again on the resolved text. If a template written with a percent sign
        // yields "0.5", that is already the fraction and is not divided again: 0.5 of 1920 is 960
        // too.
        if (text.find('%') != std::string::npos)
            value /= 100;
        // These four are the fields measured against the parent. A percentage in another field,
        // such as fontSize, keeps its text.
        if (name == "left" || name == "width")
            field = Numora::Invariant::ToString(value * parentWidth);
        else if (name == "top" || name == "height")
            field = Numora::Invariant::ToString(value * parentHeight);
    }
}

// The template body lives in this source file, so each style type used from elsewhere needs its
// explicit instantiation here, or linking fails.
template void ZoSceneHelper::ProcessStyleFields<ElementStyle>(const StyleFields<ElementStyle>&, ElementStyle&,
                                                              const JsonMap*, float, float);
template void ZoSceneHelper::ProcessStyleFields<TextStyle>(const StyleFields<TextStyle>&, TextStyle&, const JsonMap*,
                                                           float, float);

// Grows a box around the records, taking the anchor into account. A record with left 100, width
// 200 and anchor 0.5 spans 0 to 200: left is 100 - 0.5 * 200 and right is 100 + 0.5 * 200. An
// empty list returns the starting values unchanged, so callers must test for it first.
ZoSceneHelper::Bound ZoSceneHelper::CalcBound(const std::vector<Element>& records)
{
    // Left and top can only shrink from here and right and bottom only grow; the resulting left is
    // thus at most 1920 and top at most 1080.
    Bound bound{1920, 1080, -999999, -999999};
    for (const Element& record : records) {
        const float left = NumberOf(record.style.left);
        const float top = NumberOf(record.style.top);
        const float width = NumberOf(record.style.width);
        const float height = NumberOf(record.style.height);
        // An anchor with fewer than two numbers is treated as none, which puts the origin at the
        // top left corner.
        const bool anchored = record.style.anchor && record.style.anchor->size() >= 2;
        const float anchorX = anchored ? (*record.style.anchor)[0] : 0.0f;
        const float anchorY = anchored ? (*record.style.anchor)[1] : 0.0f;
        bound.left = std::min(bound.left, left);
        if (anchorX > 0)
            bound.left = std::min(bound.left, left - anchorX * width);
        bound.bottom = std::max(bound.bottom, top + (1 - anchorY) * height);
        bound.right = std::max(bound.right, left + (1 - anchorX) * width);
        bound.top = std::min(bound.top, top);
        if (anchorY > 0)
            bound.top = std::min(bound.top, top - anchorY * height);
    }
    return bound;
}

// Changes the record in place. The styles have to be processed before the copies below, so that x
// and y receive resolved numbers and not templates or percentages.
void ZoSceneHelper::FormatGameObjData(Element& record, const JsonMap* parameters, float parentWidth, float parentHeight)
{
    if (Structs::Game::IsNotBlank(record.url))
        record.url = Models::TypeString::Stringlize(*record.url, parameters, false, false);
    ProcessStyleFields(ElementStyleFields(), record.style, parameters, parentWidth, parentHeight);
    ProcessStyleFields(TextStyleFields(), record.textStyle, parameters, parentWidth, parentHeight);
    // Copied without a test: a record without a url loses its texture as well.
    record.texture = record.url;
    // Copied only when set, so a partial record, such as a job payload, does not gain positions it
    // never mentioned.
    if (record.style.left)
        record.x = record.style.left;
    if (record.style.top)
        record.y = record.style.top;
    // Opacity wins over an alpha that the record set itself.
    if (record.style.opacity)
        record.style.alpha = record.style.opacity;
    if (record.style.anchor)
        record.anchor = record.style.anchor;
}

// Turns a group into a component record holding its members. For a group at left 100 with one
// unanchored member at left 150 and width 200, the member moves to left 50 and ends at 250. The
// group becomes 250 wide with its centre at 225, so its left edge is still at 100.
Structs::Game::Element ZoSceneHelper::ConvertGroup(const Element& group, const std::vector<Element>& records)
{
    const float groupX = NumberOf(group.style.left);
    const float groupY = NumberOf(group.style.top);
    const bool groupHasEffects = group.effects && !group.effects->empty();
    std::vector<Element> children;
    for (const Element& record : records) {
        // A group without an id collects no members, and neither does a record without a groupId
        // join one.
        if (!record.groupId || !group._cid || *record.groupId != *group._cid)
            continue;
        Element child = record;
        child.style.left = Numora::Invariant::ToString(NumberOf(record.style.left) - groupX);
        child.style.top = Numora::Invariant::ToString(NumberOf(record.style.top) - groupY);
        // Effects on the group replace those of its members; without them the members keep their
        // own.
        if (groupHasEffects)
            child.effects.reset();
        children.push_back(std::move(child));
    }
    // Without children the bounds would be the sentinels; such a group is empty at its own corner.
    float width = 0, height = 0;
    if (!children.empty()) {
        const Bound bound = CalcBound(children);
        // The members are already relative to the group's corner, so right and bottom are the size
        // measured from that corner. A gap before the first member counts as part of the group.
        width = bound.right;
        height = bound.bottom;
    }

    Element converted = group;
    // Starts from an empty style: of the group's own style, just its position, opacity and
    // visibility carry over.
    ElementStyle style;
    style.anchor = std::vector<float>{0.5f, 0.5f};
    style.left = Numora::Invariant::ToString(groupX + width / 2);
    style.top = Numora::Invariant::ToString(groupY + height / 2);
    style.width = Numora::Invariant::ToString(width);
    style.height = Numora::Invariant::ToString(height);
    style.opacity = group.style.opacity;
    style.visible = group.style.visible;
    converted.style = std::move(style);
    Structs::Game::Component component;
    component.id = group._cid;
    component.elements = std::move(children);
    // The component gets the same size as the style above; the two must agree for the members to
    // fill the box.
    component.meta.editorConfig.width = width;
    component.meta.editorConfig.height = height;
    converted.component = std::move(component);
    return converted;
}

} // namespace Render::Scenes::Helpers
