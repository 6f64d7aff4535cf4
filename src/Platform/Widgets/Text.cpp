/*
 * Measures and draws a string through a layout engine that is looked up on each call, the text's
 * own before the shared default. Setters that affect the layout go through Invalidate, which drops
 * the cached result and reports a change; CurrentLayout rebuilds it on the next request. Draw
 * turns that layout into triangles in box pixels, then maps them to the screen. The outline
 * setters only report a change, since Draw reads the effect from the node each time.
 */
#include "Platform/Widgets/Text.h"

#include "Platform/Scene/Node.h"

#include <cmath>

namespace Platform::Widgets {

using Scene::Node;
namespace TextNs = Platform::Text;

namespace {
std::shared_ptr<Text::Layout>& DefaultSlot()
{
    // A function-local static is constructed on first use, so the default can be set or read
    // during the start-up of other statics too.
    static std::shared_ptr<Text::Layout> layout;
    return layout;
}
}  // namespace

void Text::SetDefaultLayout(std::shared_ptr<Layout> layout) { DefaultSlot() = std::move(layout); }
const std::shared_ptr<Text::Layout>& Text::DefaultLayout() { return DefaultSlot(); }

void Text::SetLayout(std::shared_ptr<Layout> layout)
{
    m_layout = std::move(layout);
    Invalidate();
}

Text::Layout* Text::LayoutEngine() const { return m_layout ? m_layout.get() : DefaultSlot().get(); }

void Text::Invalidate()
{
    m_cacheValid = false;
    Node::MarkChanged();
}

void Text::SetText(std::string text)
{
    if (text == m_text) return;
    m_text = std::move(text);
    Invalidate();
}

void Text::SetStyle(const TextNs::TextStyle& style)
{
    m_style = style;
    Invalidate();
}

// Writes one style member through a member pointer, so that each single-field setter also
// invalidates. Values are not compared, so setting the same value again still drops the cached
// layout.
template <class Field>
void Text::SetStyleField(Field TextNs::TextStyle::*field, Field value)
{
    m_style.*field = std::move(value);
    Invalidate();
}

void Text::SetFont(std::string font) { SetStyleField(&TextNs::TextStyle::font, std::move(font)); }
void Text::SetFontSize(int size) { SetStyleField(&TextNs::TextStyle::size, size); }
void Text::SetFontStyle(TextNs::FontStyle style) { SetStyleField(&TextNs::TextStyle::fontStyle, style); }
void Text::SetAlignment(TextNs::TextAnchor alignment) { SetStyleField(&TextNs::TextStyle::alignment, alignment); }
void Text::SetLineSpacing(float spacing) { SetStyleField(&TextNs::TextStyle::lineSpacing, spacing); }
void Text::SetWrap(TextNs::Wrap wrap) { SetStyleField(&TextNs::TextStyle::wrap, wrap); }
void Text::SetVerticalOverflow(TextNs::VerticalOverflow overflow)
{
    SetStyleField(&TextNs::TextStyle::verticalOverflow, overflow);
}

void Text::SetRevealCount(int count)
{
    // All negative counts become -1, so going from -1 to -5 is no change. The cached layout stays
    // valid because the count only limits what Draw emits.
    if (count < 0) count = -1;
    if (count == m_reveal) return;
    m_reveal = count;
    Node::MarkChanged();
}

int Text::GraphemeCount() const { return TextNs::GraphemeCount(m_text); }

float Text::PreferredWidth() const
{
    Layout* engine = LayoutEngine();
    return engine ? engine->PreferredWidth(m_text, m_style) : 0.0f;
}

float Text::HeightAt(float width) const
{
    Layout* engine = LayoutEngine();
    return engine ? engine->HeightAt(m_text, m_style, width) : 0.0f;
}

float Text::PreferredHeight() const
{
    // Without wrapping the height does not depend on the node's width, so the transform is not
    // consulted.
    if (m_style.wrap == TextNs::Wrap::Off) return PreferredSize().height;
    return HeightAt(GetNode().Transform().Size().x);
}

int Text::LineCount() const
{
    Layout* engine = LayoutEngine();
    if (!engine) return 0;
    // The huge width stands for an unlimited line when wrapping is off.
    const float width = m_style.wrap == TextNs::Wrap::Off ? 1e9f : GetNode().Transform().Size().x;
    return engine->LineCount(m_text, m_style, width);
}

TextNs::Size Text::PreferredSize() const
{
    Layout* engine = LayoutEngine();
    return engine ? engine->PreferredSize(m_text, m_style) : TextNs::Size{};
}

const TextNs::TextLayoutResult& Text::CurrentLayout() const
{
    Layout* engine = LayoutEngine();
    const Scene::Vec2 size = GetNode().Transform().Size();
    const TextNs::Size box{size.x, size.y};
    // The engine is part of the key because SetDefaultLayout can replace the shared one without
    // invalidating the texts that use it. The box is compared here since a resize of the node does
    // not call Invalidate. The returned reference is to the cache, so a later rebuild changes what
    // it shows.
    if (!m_cacheValid || !(m_cacheBox == box) || m_cacheEngine != engine) {
        m_cache = engine ? engine->Layout(m_text, m_style, box) : TextNs::TextLayoutResult{};
        m_cacheBox = box;
        m_cacheEngine = engine;
        m_cacheValid = true;
    }
    return m_cache;
}

void Text::Draw(DrawContext& context) const
{
    if (m_text.empty() || m_reveal == 0) return;
    const Color tint = TintFor(context);
    if (tint.a <= 0.0f) return;
    const auto& layout = CurrentLayout();
    if (layout.glyphs.empty()) return;

    std::optional<TextNs::Outline> outline;
    if (const auto* effect = GetNode().GetComponent<Outline>(); effect && effect->Enabled()) {
        Color color = effect->EffectColor();
        color.a *= context.alpha;
        const Scene::Vec2 d = effect->EffectDistance();
        // The larger component sets one width for both axes, and signs are dropped: the default
        // distance (1, -1) gives 1. A zero distance draws no outline.
        const float width = std::fmax(std::fabs(d.x), std::fabs(d.y));
        if (width > 0.0f) outline = TextNs::Outline{color, width};
    }

    // Lay out in box pixels, then carry every vertex through the node's transform, so rotation,
    // scale and mirroring apply to text as to pictures.
    Render::DrawList local;
    TextNs::AppendText(layout, {0.0f, 0.0f}, tint, local, m_reveal, outline);
    const auto& transform = GetNode().Transform();
    const Scene::Affine world = transform.LocalToWorld();
    const Scene::Rect rect = transform.LocalRect();
    // Pixel-perfect: the whole text moves by the sub-pixel offset of its box's corner.
    Render::Point snap{0.0f, 0.0f};
    // Only without rotation or shear, where the box's edges stay parallel to the axes. A corner at
    // 10.3 gives a snap of -0.3; adding the same offset to every vertex keeps the glyph spacing.
    if (context.pixelPerfect && world.b == 0.0f && world.c == 0.0f) {
        const Render::Point corner = context.ToScreen(world.Apply({rect.x, rect.YMax()}));
        snap = {std::round(corner.x) - corner.x, std::round(corner.y) - corner.y};
    }
    for (const auto& batch : local.Batches()) {
        std::vector<Render::Vertex> vertices = batch.vertices;
        for (auto& v : vertices) {
            // Layout y runs down from the top, node y runs up, hence the subtraction: with YMax
            // 20, a vertex at y 5 lands at 15.
            const Render::Point p = context.ToScreen(world.Apply({rect.x + v.position.x, rect.YMax() - v.position.y}));
            v.position = {p.x + snap.x, p.y + snap.y};
        }
        context.list.AddTriangles(batch.texture, vertices, batch.indices, context.clip);
    }
}

void Outline::SetEffectColor(const Color& color)
{
    m_color = color;
    Node::MarkChanged();
}

void Outline::SetEffectDistance(Scene::Vec2 distance)
{
    m_distance = distance;
    Node::MarkChanged();
}

void Outline::OnEnabledChanged() { Node::MarkChanged(); }

}  // namespace Platform::Widgets
