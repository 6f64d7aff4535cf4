// Layout of a 300-character paragraph (shaping, line breaking, alignment, glyph placement) against
// HarfBuzz shaping the same text alone with the same font. Prints the ratio; the target is at most 2.
#include "Platform/Text/FontLibrary.h"
#include "Platform/Text/TextLayout.h"

#include "BenchRatio.h"

#include <benchmark/benchmark.h>
#include <hb.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// The first 300 characters (all ASCII, so bytes) of a short story passage.
const std::string kParagraph = std::string(
    "The lantern swung in the wind as Mira climbed the last steps of the tower. Below her the town "
    "slept under a blanket of fog, and somewhere a bell counted the hours she had left. She opened the "
    "letter again, read the three lines she already knew by heart, and wondered whether the old "
    "keeper would still be waiting for her at dawn.").substr(0, 300);

constexpr int kFontSize = 28;
constexpr const char* kFontFile = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

void ShapeOnly(benchmark::State& state)
{
    hb_blob_t* blob = hb_blob_create_from_file(kFontFile);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    hb_font_set_scale(font, kFontSize * 64, kFontSize * 64);
    hb_buffer_t* buffer = hb_buffer_create();
    for (auto _ : state) {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf8(buffer, kParagraph.data(), static_cast<int>(kParagraph.size()), 0,
                           static_cast<int>(kParagraph.size()));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        benchmark::DoNotOptimize(hb_buffer_get_glyph_positions(buffer, nullptr));
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}

// state.range(0): the layout cache's capacity; 0 lays the paragraph out afresh every time.
void LayoutParagraph(benchmark::State& state)
{
    Platform::Text::TextLayout layout(std::make_shared<Platform::Text::FontLibrary>(),
                                      static_cast<std::size_t>(state.range(0)));
    Platform::Text::TextStyle style;
    style.font = "NotoSans-Medium";
    style.size = kFontSize;
    style.alignment = Platform::Text::TextAnchor::UpperCenter;
    style.verticalOverflow = Platform::Text::VerticalOverflow::Overflow;
    const Platform::Text::Size box{800.0f, 600.0f};
    benchmark::DoNotOptimize(layout.Layout(kParagraph, style, box));  // glyph images are cached once
    for (auto _ : state) {
        benchmark::DoNotOptimize(layout.Layout(kParagraph, style, box));
    }
}

BENCHMARK(ShapeOnly);
BENCHMARK(LayoutParagraph)->Arg(0)->Arg(256);


}  // namespace

int main(int argc, char** argv)
{
    Bench::RatioReporter reporter;
    if (!Bench::RunBenchmarks(argc, argv, reporter))
        return 1;
    reporter.PrintRatio("layout / shaping alone", "LayoutParagraph/0", "ShapeOnly", 2);
    if (auto ratio = reporter.Ratio("LayoutParagraph/256", "ShapeOnly"))
        std::printf("repeated layout from the cache / shaping alone: %.2f x\n", *ratio);
    return 0;
}
