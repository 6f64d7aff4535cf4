// Reading a game description of about 50 MB into its records, against parsing the same text into a
// plain JSON document. Prints the time ratio and the peak memory of each, as a multiple of the
// text's size, both measured in the same run (memory through a counting allocator).
#include "Render/Structs/RecordJson.h"

#include <atomic>
#include "BenchRatio.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <map>
#include <new>
#include <string>

// ---- counting allocator ----------------------------------------------------------------------------

namespace {

// Bytes now held through operator new, counted as the callers asked for them, without the headers.
// Both counters are atomic because any thread may allocate.
std::atomic<long long> g_current{0};
std::atomic<long long> g_peak{0};
constexpr size_t kHeader = 16; // keeps the block's size; 16 keeps the default alignment

// Puts the size in front of the block and returns the address behind it: a request for 100 bytes
// takes 116 from malloc, counts as 100 and returns the block's start plus 16. Release depends on
// exactly this layout.
void* Allocate(size_t size)
{
    void* block = std::malloc(size + kHeader);
    if (!block)
        throw std::bad_alloc();
    *static_cast<size_t*>(block) = size;
    // fetch_add returns the value before the addition, so the size is added again to get the total
    // that includes this block.
    const long long now = g_current.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    long long peak = g_peak.load();
    // Raises the peak without a lock. When another thread changed it first, the failed exchange
    // loads the new value into peak, and the loop ends as soon as that value is no lower than this
    // thread's total.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(block) + kHeader;
}

void Release(void* pointer)
{
    // Deleting null is legal and has no header to read, so it has to return before stepping back.
    if (!pointer)
        return;
    // Steps back to the address malloc returned; the size stored there is taken off before the
    // block is freed.
    void* block = static_cast<char*>(pointer) - kHeader;
    g_current.fetch_sub(static_cast<long long>(*static_cast<size_t*>(block)));
    std::free(block);
}

} // namespace

// These operators replace the default ones for the whole program and have to stay a matched set: a
// block from Allocate given to the default delete would be freed at an address 16 bytes into it.
// The sized forms ignore their size and use the stored one.
void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
void operator delete(void* pointer, size_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, size_t) noexcept { Release(pointer); }

namespace {

// ---- generated description -----------------------------------------------------------------------

std::string Element(int scene, int index)
{
    // The order matters to Jobs: index 3 is the button whose click it binds and index 4 the music
    // it plays. With eight elements to a scene, indices 6 and 7 start the list again as "bg" and
    // "img".
    static const char* types[] = {"bg", "img", "text", "btn", "music", "animation"};
    const char* type = types[index % 6];
    // In the format string doubled braces stand for single ones, so "${{db.vars.name}}" comes out
    // as "${db.vars.name}". The position and height depend on the index: element 3 gets left 130,
    // top 71 and height 23%.
    return fmt::format(
        R"({{"_cid":"el_{0}_{1}","type":"{2}","isActive":"true","mode":null,"groupId":null,)"
        R"("style":{{"left":"{3}","top":"{4}","width":"300","height":"{5}%","opacity":"1","anchor":[0,0.5],)"
        R"("visible":"true","angle":"0","color":"#ffffff","fontSize":"32px","textAlign":"left"}},)"
        R"("url":"images/scene{0}/picture{1}.png","texture":null,"autoplay":true,"delay":0,"repeat":-1,)"
        R"("volume":0.8,"text":"Line {1} of scene {0}: ${{db.vars.name}} walks into the room.",)"
        R"("effects":[{{"_cid":"ef_{0}_{1}","type":"animate","for":"fadeIn","tweenConfig":{{"delay":"0",)"
        R"("duration":"500","repeat":"0","repeatDelay":"0","yoyo":"false","props":{{"alpha":"1","x":"10%"}}}}}}],)"
        R"("t":[{{"key":"text","value":"Zeile {1}","lang":"de-DE"}},{{"key":"text","value":"第{1}行","lang":"zh-TW"}}],)"
        R"("stopTypeList":["music"],"skins":[],"params":{{"speed":1.5,"label":"x"}},"x":"0","y":"0"}})",
        scene, index, type, 100 + index * 10, 50 + index * 7, 20 + index);
}

// One bind job with a nested job, one condition with an else branch and one change to the next
// scene, so that reading goes through nested job lists of several shapes.
std::string Jobs(int scene)
{
    return fmt::format(
        R"([{{"_cid":"j_{0}_1","type":"bind","event":"click","element":"el_{0}_3","jobs":[)"
        R"({{"_cid":"j_{0}_2","type":"element","action":"play","element":"el_{0}_4","delay":"200",)"
        R"("payload":{{"text":"changed","style":{{"left":"10"}}}}}}]}},)"
        R"({{"_cid":"j_{0}_3","type":"if","ifs":[{{"_cid":"b_{0}","type":"oneOf","conds":[)"
        R"({{"a":{{"from":"${{db.vars.score}}"}},"b":{{"from":3}},"op":">="}}],"jobs":[)"
        R"({{"_cid":"j_{0}_4","type":"db","to":"db.vars.score","from":{{"from":"=A1+1"}}}}]}}],)"
        R"("else":{{"jobs":[{{"type":"prop","to":"mood","from":{{"from":"calm"}}}}]}}}},)"
        R"({{"_cid":"j_{0}_5","type":"scene","for":"click","to":"scene-{1}","delay":"500","isActive":"true"}}])",
        scene, scene + 1);
}

std::string Description(size_t targetBytes)
{
    std::string text = R"({"dataVersion":"3","app":{"uuid":"bench","name":"Bench","default_lang":"en-US",)"
                       R"("meta":{"languages":["en-US","zh-TW"],"t":[{"key":"start","value":"Start","lang":"en-US"}]}},)"
                       R"("db":{"vars":{"type":"object","keepAlive":false,"items":{"properties":{"score":)"
                       R"({"type":"integer","minimum":0,"maximum":100.0}}},"default":[{"id":1,"score":0}]}},"scenes":[)";
    // The size is checked before a scene is added, so the text passes the target by at most about
    // one scene and the closing brackets, and the JSON is always complete.
    for (int scene = 0; text.size() < targetBytes; ++scene) {
        if (scene > 0)
            text += ',';
        text += fmt::format(R"({{"id":"s{0}","uuid":"scene-{0}","name":"Scene {0}","type":"default","seq":{0},)"
                            R"("parent_uuid":null,"layout":"main","tags":["chapter1"],"elements":[)",
                            scene);
        for (int index = 0; index < 8; ++index) {
            if (index > 0)
                text += ',';
            text += Element(scene, index);
        }
        text += R"(],"created_bind":)" + Jobs(scene) + R"(,"mounted":[],"before_create":null,)";
        text += R"("effects":[{"_cid":"se","type":"animate","for":"shake","intensity":"0.5"}],)";
        text += R"("props":{"mood":{"name":"mood","type":"string","default":"calm","list":["calm","angry"]}}})";
    }
    text += "]}";
    return text;
}

const std::string& Text()
{
    // Built on the first call and then shared; 50u << 20 is 52,428,800 bytes.
    static const std::string text = Description(50u << 20);
    return text;
}

void BM_OrderedJsonParse(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(Text()));
    // Lets the library print a throughput beside the time.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}

void BM_ReadRoot(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Render::Structs::ReadRoot(Text()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}

// Three fixed iterations: each one reads the whole text, so letting the library choose the count
// could make the run long.
BENCHMARK(BM_OrderedJsonParse)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadRoot)->Unit(benchmark::kMillisecond)->Iterations(3);


// Peak bytes allocated while `read` runs, beyond what was allocated before.
template <class Read> long long PeakOf(Read read)
{
    // The peak is set back to the present level first, so higher peaks from earlier work do not
    // count. With 60 MB held before and 210 MB at the highest point the result is 150 MB.
    // Allocations by other threads during the call would be counted too.
    const long long before = g_current.load();
    g_peak.store(before);
    read();
    return g_peak.load() - before;
}

} // namespace

int main(int argc, char** argv)
{
    // This first call to Text also builds the text, so neither peak below includes its memory.
    const double size = static_cast<double>(Text().size());
    // The document is destroyed inside the lambda, so its memory is returned before the next
    // measurement starts.
    const long long jsonPeak = PeakOf([] { benchmark::DoNotOptimize(nlohmann::ordered_json::parse(Text())); });
    long long rootHeld = 0;
    const long long rootPeak = PeakOf([&] {
        const long long before = g_current.load();
        auto root = Render::Structs::ReadRoot(Text());
        // Taken while root is still alive and ReadRoot has returned: what remains is what the
        // records hold, without the reader's temporary memory.
        rootHeld = g_current.load() - before;
        benchmark::DoNotOptimize(root);
    });

    Bench::RatioReporter reporter;
    if (!Bench::RunBenchmarks(argc, argv, reporter))
        return 1;
    std::printf("\nDescription of %.1f MB:\n", size / (1 << 20));
    if (auto ratio = reporter.Ratio("BM_ReadRoot", "BM_OrderedJsonParse"))
        std::printf("read into Root      %6.2f x the plain parse (target: at most 2)\n", *ratio);
    // The counted peak leaves out the text, which existed before. For 50 MB of text and a peak of
    // 150 MB this prints 3.00 x, and 4.00 x with the text added.
    std::printf("peak memory, Root   %6.2f x the text (%.2f x with the text itself; target: under 4)\n",
                static_cast<double>(rootPeak) / size, (static_cast<double>(rootPeak) + size) / size);
    std::printf("held by Root        %6.2f x the text once read\n", static_cast<double>(rootHeld) / size);
    std::printf("peak memory, parse  %6.2f x the text\n", static_cast<double>(jsonPeak) / size);
    return 0;
}
