// The storyplayer program in a window, as a player runs it: a generated story of 200 scenes, each a
// 1920 x 1080 background and a line of text, with one music track that plays across the scenes,
// packed into the main archive by the abpack tool. Run it under a virtual display:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/<variant>/bench_window_story
//
// Measured (the player's debug lines say when a scene is shown and how long its start-up steps took):
//   - start to the first shown scene, from starting the process (the shell's 0.3 s wait included),
//     against starting the program alone (it prints its usage and ends);
//   - click to the next scene shown, from the release of the button (a script event at a time on
//     the player's clock, taken by the first frame at or after it, as a real click would be) to the
//     frame that shows the next scene, for every click of a walk through the story: mean, median
//     and worst, against decoding one background;
//   - peak memory of the process over the whole walk;
//   - CPU use while the last scene is shown for 10 s with the music playing;
//   - the start-up steps that the shell records.
// Sound goes to SDL's silent dummy device, so the mixer runs as it would on a sound card.
#include "Platform/Image/Bitmap.h"
#include "Platform/Image/ImageCodec.h"

#include "BenchFiles.h"
#include "BenchRatio.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int SceneCount = 200;
constexpr double FirstClickMs = 2000;
constexpr double ClickEveryMs = 300;
constexpr double ButtonHeldMs = 50;
constexpr double IdleSeconds = 10;

// A background: a gradient with a band whose place and colour change with the index.
Platform::Image::Bitmap Background(int index)
{
    Platform::Image::Bitmap bitmap(1920, 1080);
    const int band = (index * 37) % 1000;
    for (int y = 0; y < 1080; ++y) {
        const auto shade = static_cast<std::uint8_t>(40 + y * 120 / 1080);
        const bool inBand = y >= band && y < band + 80;
        for (int x = 0; x < 1920; ++x)
            bitmap.Set(x, y,
                       inBand ? Platform::Image::Pixel{static_cast<std::uint8_t>(index), 200, 120, 255}
                              : Platform::Image::Pixel{shade, static_cast<std::uint8_t>(30 + index % 90),
                                                       static_cast<std::uint8_t>(90 + x * 60 / 1920), 255});
    }
    bitmap.MarkChanged();
    return bitmap;
}

void WriteFile(const fs::path& file, const void* data, std::size_t size)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string GameJson()
{
    nlohmann::ordered_json scenes = nlohmann::ordered_json::array();
    for (int index = 0; index < SceneCount; ++index) {
        nlohmann::ordered_json elements = nlohmann::ordered_json::array();
        elements.push_back({{"_cid", "bg"},
                            {"type", "bg"},
                            {"mode", "background"},
                            {"url", "img/bg" + std::to_string(index) + ".png"},
                            {"style", {{"left", "0"}, {"top", "0"}, {"width", "1920"}, {"height", "1080"}}}});
        elements.push_back({{"_cid", "line"},
                            {"type", "text"},
                            {"text", "Scene " + std::to_string(index + 1) + ": the road goes on, one step at a time."},
                            {"style",
                             {{"left", "160"},
                              {"top", "760"},
                              {"width", "1600"},
                              {"color", "#fff1e8"},
                              {"fontSize", "48px"},
                              {"textAlign", "left"}}}});
        if (index == 0)
            elements.push_back({{"_cid", "theme"},
                                {"type", "music"},
                                {"url", "audio/theme.wav"},
                                {"autoplay", "true"},
                                {"repeat", "-1"},
                                {"volume", "0.6"}});
        scenes.push_back({{"uuid", "scene-" + std::to_string(index)},
                          {"name", "Scene " + std::to_string(index)},
                          {"type", "default"},
                          {"seq", index},
                          {"elements", elements}});
    }
    nlohmann::ordered_json game = {{"app", {{"uuid", "bench-window-story"}, {"default_lang", "en"}}},
                                   {"scenes", scenes}};
    return game.dump(1);
}

int Run(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Story {
    fs::path folder;
    fs::path game;     // the game folder the player is given
    fs::path picture;  // one background, for the baseline
    bool ready = false;

    Story()
    {
        folder = fs::temp_directory_path() / ("storyplayer-bench-window-" + std::to_string(::getpid()));
        const fs::path source = folder / "source";
        game = folder / "game";
        const std::string text = GameJson();
        WriteFile(source / "game.json", text.data(), text.size());
        // Twenty pictures, each under ten names: every scene asks for a file of its own.
        for (int index = 0; index < 20; ++index) {
            auto png = Platform::Image::EncodePng(Background(index));
            if (!png) {
                std::fprintf(stderr, "bench_window_story: %s\n", png.Error().c_str());
                return;
            }
            for (int scene = index; scene < SceneCount; scene += 20)
                WriteFile(source / "img" / ("bg" + std::to_string(scene) + ".png"), png->data(), png->size());
        }
        picture = source / "img" / "bg0.png";
        const std::vector<std::uint8_t> music = Bench::ToneWave(12);
        WriteFile(source / "audio" / "theme.wav", music.data(), music.size());
        fs::create_directories(game);
        ready = Run({STORYPLAYER_ABPACK, source.string(), (game / "android.ab").string()}) == 0;
        if (!ready)
            std::fprintf(stderr, "bench_window_story: abpack could not pack %s\n", source.c_str());
    }
    ~Story()
    {
        std::error_code error;
        if (!std::getenv("STORYPLAYER_BENCH_KEEP"))
            fs::remove_all(folder, error);
    }
};

Story& TheStory()
{
    static Story story;
    return story;
}

// One run of the player in a window, its standard error read as it comes, each line with the time
// it arrived.
class PlayerRun {
public:
    struct Line {
        Clock::time_point at;
        std::string text;
    };

    PlayerRun(const std::string& script, const std::string& name)
    {
        const Story& story = TheStory();
        const fs::path work = story.folder / name;
        fs::remove_all(work);
        fs::create_directories(work);
        const fs::path scriptFile = work / "input.txt";
        WriteFile(scriptFile, script.data(), script.size());
        std::vector<std::string> arguments = {STORYPLAYER_PROGRAM, "--debug",          "--input",
                                              scriptFile.string(), "--data",           (work / "data").string(),
                                              story.game.string()};
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        // The silent SDL device, so the mixer runs; no leak report of the display's libraries.
        std::vector<std::string> environment = {"SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"};
        for (char** each = environ; *each; ++each)
            if (std::strncmp(*each, "SDL_AUDIODRIVER=", 16) != 0 && std::strncmp(*each, "ASAN_OPTIONS=", 13) != 0)
                environment.emplace_back(*each);
        std::vector<char*> envp;
        for (std::string& each : environment)
            envp.push_back(each.data());
        envp.push_back(nullptr);

        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        started = Clock::now();
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        m_reader = std::thread([this, fd = pipeEnds[0]] { Read(fd); });
    }

    ~PlayerRun()
    {
        if (m_pid > 0 && !m_ended)
            kill(m_pid, SIGTERM);
        Wait();
        if (m_reader.joinable())
            m_reader.join();
    }

    [[nodiscard]] bool Started() const { return m_pid > 0; }
    [[nodiscard]] pid_t Pid() const { return m_pid; }

    // The first line from `from` on that matches, waiting for it at most `timeout`.
    std::optional<std::pair<std::size_t, Line>> WaitFor(const std::regex& pattern, std::size_t from,
                                                        std::chrono::seconds timeout)
    {
        std::unique_lock lock(m_mutex);
        const auto limit = Clock::now() + timeout;
        for (std::size_t index = from;; ++index) {
            if (!m_arrived.wait_until(lock, limit, [&] { return index < m_lines.size() || m_closed; }))
                return std::nullopt;
            if (index >= m_lines.size())
                return std::nullopt;
            if (std::regex_search(m_lines[index].text, pattern))
                return std::pair{index, m_lines[index]};
        }
    }

    void Quit() { kill(m_pid, SIGTERM); }

    // Waits for the process; its resource use then.
    rusage Wait()
    {
        if (m_pid > 0 && !m_ended) {
            int status = 0;
            wait4(m_pid, &status, 0, &m_usage);
            m_ended = true;
        }
        return m_usage;
    }

    // Processor seconds (user and system) used so far.
    [[nodiscard]] double CpuSeconds() const
    {
        std::ifstream file("/proc/" + std::to_string(m_pid) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const auto close = stat.rfind(')');
        if (close == std::string::npos)
            return 0;
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        double ticks = 0;
        for (int number = 3; fields >> field; ++number)
            if (number == 14 || number == 15)
                ticks += std::stod(field);
        return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

    [[nodiscard]] std::vector<Line> Lines()
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

    Clock::time_point started;

private:
    void Read(int fd)
    {
        std::string pending;
        char buffer[4096];
        for (;;) {
            const ssize_t count = read(fd, buffer, sizeof buffer);
            if (count <= 0)
                break;
            const auto at = Clock::now();
            pending.append(buffer, static_cast<std::size_t>(count));
            std::size_t end;
            while ((end = pending.find('\n')) != std::string::npos) {
                std::lock_guard lock(m_mutex);
                m_lines.push_back({at, pending.substr(0, end)});
                pending.erase(0, end + 1);
                m_arrived.notify_all();
            }
        }
        close(fd);
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_arrived.notify_all();
    }

    pid_t m_pid = 0;
    bool m_ended = false;
    rusage m_usage {};
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<Line> m_lines;
    bool m_closed = false;
};

const std::regex FirstShown("storyplayer: scene scene-0 shown at");


std::string g_steps;
std::vector<double> g_clicks;
double g_peakMiB = 0;
double g_idlePercent = -1;
int g_clicksMissed = 0;

void BM_ProgramStartAlone(benchmark::State& state)
{
    for (auto _ : state) {
        const auto started = Clock::now();
        const int status = Run({STORYPLAYER_PROGRAM, "--help"});
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
        if (status != 0)
            state.SkipWithError("storyplayer --help failed");
    }
}
BENCHMARK(BM_ProgramStartAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DecodeBackground(benchmark::State& state)
{
    std::ifstream file(TheStory().picture, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::Image::Decode(bytes));
}
BENCHMARK(BM_DecodeBackground)->Unit(benchmark::kMillisecond);

void BM_StartToFirstShownScene(benchmark::State& state)
{
    int run = 0;
    for (auto _ : state) {
        PlayerRun player("60000 quit\n", "start-" + std::to_string(run++));
        const auto shown = player.WaitFor(FirstShown, 0, std::chrono::seconds(60));
        if (!shown) {
            state.SkipWithError("the first scene was not shown");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(shown->second.at - player.started).count());
        const std::regex steps("storyplayer: start-up steps: (.*)");
        if (const auto found = player.WaitFor(steps, shown->first, std::chrono::seconds(10))) {
            std::smatch match;
            std::regex_search(found->second.text, match, steps);
            g_steps = match[1];
        }
        player.Quit();
        player.Wait();
    }
}
BENCHMARK(BM_StartToFirstShownScene)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The walk: a click on every scene but the last, then the last scene shown for a while.
void BM_ClickToNextSceneShown(benchmark::State& state)
{
    std::string script;
    std::vector<double> releases;
    for (int click = 0; click < SceneCount - 1; ++click) {
        const double down = FirstClickMs + click * ClickEveryMs;
        script += std::to_string(static_cast<long>(down)) + " down 960 540\n";
        script += std::to_string(static_cast<long>(down + ButtonHeldMs)) + " up 960 540\n";
        releases.push_back(down + ButtonHeldMs);
    }
    script += std::to_string(static_cast<long>(releases.back() + (IdleSeconds + 8) * 1000)) + " quit\n";

    for (auto _ : state) {
        PlayerRun player(script, "walk");
        if (!player.WaitFor(FirstShown, 0, std::chrono::seconds(60))) {
            state.SkipWithError("the first scene was not shown");
            break;
        }
        const std::regex last("storyplayer: scene scene-" + std::to_string(SceneCount - 1) + " shown at");
        const auto end = player.WaitFor(last, 0, std::chrono::seconds(static_cast<long>(FirstClickMs / 1000 + SceneCount)));
        if (!end) {
            state.SkipWithError("the walk did not reach the last scene");
            break;
        }
        // Idle on the last scene with the music playing, after a second to settle.
        std::this_thread::sleep_until(end->second.at + std::chrono::seconds(1));
        const double before = player.CpuSeconds();
        const auto from = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(IdleSeconds));
        const double used = player.CpuSeconds() - before;
        g_idlePercent = 100.0 * used / std::chrono::duration<double>(Clock::now() - from).count();
        player.Quit();
        const rusage usage = player.Wait();
        g_peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;

        // Scene n + 1 is shown after the n-th release.
        const std::regex shown(R"(storyplayer: scene scene-(\d+) shown at ([0-9.]+) ms)");
        std::vector<std::optional<double>> shownAt(SceneCount);
        for (const PlayerRun::Line& line : player.Lines()) {
            std::smatch match;
            if (std::regex_search(line.text, match, shown)) {
                const int index = std::stoi(match[1]);
                if (index >= 0 && index < SceneCount && !shownAt[index])
                    shownAt[index] = std::stod(match[2]);
            }
        }
        g_clicks.clear();
        for (int click = 0; click < SceneCount - 1; ++click) {
            if (shownAt[click + 1] && *shownAt[click + 1] >= releases[click])
                g_clicks.push_back(*shownAt[click + 1] - releases[click]);
            else
                ++g_clicksMissed;
        }
        double total = 0;
        for (const double ms : g_clicks)
            total += ms;
        state.SetIterationTime(g_clicks.empty() ? 0 : total / static_cast<double>(g_clicks.size()) / 1000.0);
    }
}
BENCHMARK(BM_ClickToNextSceneShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "bench_window_story plays in a window: run it under xvfb-run -a -s \"-screen 0 "
                             "1920x1080x24\"\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!TheStory().ready)
        return 1;
    Bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatio("start to first shown scene against the program starting alone", "BM_StartToFirstShownScene",
                        "BM_ProgramStartAlone", 20);
    reporter.PrintRatio("click to next scene shown against decoding one background", "BM_ClickToNextSceneShown",
                        "BM_DecodeBackground", 2);
    if (auto start = reporter.Seconds("BM_StartToFirstShownScene"))
        std::printf("start to first shown scene: %.0f ms, the 300 ms wait included (target: at most 400 ms)\n",
                    *start * 1000.0);
    std::printf("start-up steps (the best run's are not kept apart; the last run's): %s\n", g_steps.c_str());
    if (!g_clicks.empty()) {
        std::vector<double> sorted = g_clicks;
        std::sort(sorted.begin(), sorted.end());
        double total = 0;
        for (const double ms : sorted)
            total += ms;
        const std::size_t n = sorted.size();
        const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
        std::printf("click to next scene shown over %zu clicks: mean %.1f ms, median %.1f ms, worst %.1f ms "
                    "(target: mean and median at most 25 ms)%s\n",
                    n, total / static_cast<double>(n), median, sorted.back(),
                    g_clicksMissed ? " (some clicks showed no next scene)" : "");
    }
    std::printf("peak memory: %.1f MiB (target: at most 100 MiB)\n", g_peakMiB);
    std::printf("idle for %.0f s on one scene with the music playing: %.2f%% of a core (target: at most 3%%)\n",
                IdleSeconds, g_idlePercent);
    return 0;
}
