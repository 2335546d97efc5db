// The wallpaper paths on one picture, for the benchmark script beside it:
// decodes the JPEG the way the jobs do, writes the bitmap file, hands it to
// the desktop named by MURALTO_DESKTOP, then reports time and memory use.
//
//   wallpaper_bench make OUT.ppm WIDTH HEIGHT   a photo-like test picture
//   wallpaper_bench apply PICTURE.jpg OUT.bmp   the console's Apply: decode,
//       write, hand-over with the decoded picture; prints
//       "seconds=S idle_kb=I peak_kb=P bitmap_bytes=B"
//   wallpaper_bench agent PICTURE.jpg OUT.bmp   the agent's scheduled change:
//       its job chooses the picture from the set, decodes it, writes the
//       bitmap file, hands it to the desktop and records it; prints the same
//   wallpaper_bench agent-again SMALL.jpg PICTURE.jpg OUT.bmp   three changes
//       of one agent: the small picture, then the picture twice; prints the
//       idle size after the small one and after the first large one, and the
//       second large change's time and peak above the idle size before it:
//       "idle_small_kb=A idle_large_kb=B seconds=S idle_kb=I peak_kb=P bitmap_bytes=N"
//   wallpaper_bench answer console|agent PICTURE.jpg OUT.bmp   the same path
//       with an application whose timer ticks every 5 ms; prints the longest
//       time its events waited, and for the console's path the longest once
//       the picture was decoded (-1 for the agent's, whose job is one call):
//       "seconds=S longest_wait_ms=W longest_wait_after_decode_ms=A bitmap_bytes=N"

#include "agent/PictureChoice.h"
#include "agent/WallPaper.h"
#include "platform/net/IdHTTP.h"
#include "shared/WallpaperApply.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

long StatusKb(const char *field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(in, line)) {
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::atol(line.c_str() + n + 1);
    }
    return -1;
}

int Make(const char *out, int width, int height) {
    std::FILE *f = std::fopen(out, "wb");
    if (!f)
        return 1;
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    unsigned seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = static_cast<int>((seed >> 16) % 24) - 12;
            const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
            const int r = static_cast<int>(128 + 100 * std::sin(6.0 * u + 2.0 * v)) + noise;
            const int g = static_cast<int>(128 + 90 * std::cos(4.0 * v - 3.0 * u * v)) + noise;
            const int b = static_cast<int>(110 + 80 * std::sin(9.0 * u * v + 1.0)) + noise;
            unsigned char *p = &row[static_cast<std::size_t>(x) * 3];
            p[0] = static_cast<unsigned char>(r < 0 ? 0 : r > 255 ? 255 : r);
            p[1] = static_cast<unsigned char>(g < 0 ? 0 : g > 255 ? 255 : g);
            p[2] = static_cast<unsigned char>(b < 0 ? 0 : b > 255 ? 255 : b);
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    return std::fclose(f) == 0 ? 0 : 1;
}

// Starts the count of the peak resident size afresh (from the current size).
void ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The console's Apply: the job and the preview decode into the work bitmap,
// write the file and hand the decoded picture to the desktop with it.
// decoded, when given, is called between the decode and the write.
std::size_t ConsoleApply(const char *picture, const char *out, const std::function<void()> &decoded = {}) {
    platform::TBitmap work;
    DecodePictureFile(TPictureKind::pkJPEG, picture, work);
    if (decoded)
        decoded();
    WriteAndApplyWallpaperFile(work, out);
    return work.ByteSize();
}

int Apply(const char *picture, const char *out) {
    const long idle = StatusKb("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    const std::size_t bytes = ConsoleApply(picture, out);
    const double seconds = Since(start);
    const long peak = StatusKb("VmHWM");
    std::printf("seconds=%.4f idle_kb=%ld peak_kb=%ld bitmap_bytes=%zu\n", seconds, idle, peak, bytes);
    return 0;
}

// The agent's main window as far as its job needs it for one local picture.
class BenchHost : public TWallPaperHost {
public:
    explicit BenchHost(std::string picture) : m_images{std::move(picture)} { m_cfg.LastImageError = -1; }

    TConfig &Cfg() override { return m_cfg; }
    const std::vector<std::string> &Images() const override { return m_images; }
    platform::TIdHTTP &HTTPc() override { return m_http; }
    const TMessageTable &Messages() const override { return m_messages; }
    std::uint8_t State() const override { return m_state; }
    void SetState(std::uint8_t state) override { m_state = state; }
    std::string &RequestedImage() override { return m_requested; }
    bool &ThemeUrlTried() override { return m_themeTried; }
    bool SetImageAndPos() override {
        return TPictureChoice(m_images, m_cfg).Choose(Connected, "", m_themeTried) != TPictureChoice::Nothing;
    }
    std::vector<std::string> Extensions() override { return {"jpg", "jpeg", "bmp", "php"}; }
    std::string SiteHost() override { return {}; }
    void SetActivity(const std::string &) override {}
    void SetBusyCursor(bool) override {}
    void UpdateDisplay() override {}
    void UpdateWinRegistry() override {}
    bool Starting() const override { return false; }
    bool Ending() const override { return false; }
    void RequestEnd() override {}

    void Request(const std::string &picture) { m_requested = picture; }

private:
    TConfig m_cfg;
    std::vector<std::string> m_images;
    platform::TIdHTTP m_http;
    TMessageTable m_messages{std::vector<std::string>(57, "%s")};
    std::uint8_t m_state = stIdle;
    std::string m_requested;
    bool m_themeTried = false;
};

// The size of the bitmap in a bitmap file just written (its pixels follow a
// header of 54 bytes).
std::size_t BitmapBytes(const char *file) {
    struct stat st {};
    return ::stat(file, &st) == 0 && st.st_size > 54 ? static_cast<std::size_t>(st.st_size) - 54 : 0;
}

int Agent(const char *picture, const char *out) {
    BenchHost host(picture);
    TWallPaper job(host);
    WallpaperFile = out;
    const long idle = StatusKb("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    if (!job.Run().applied)
        return 1;
    const double seconds = Since(start);
    const long peak = StatusKb("VmHWM");
    std::printf("seconds=%.4f idle_kb=%ld peak_kb=%ld bitmap_bytes=%zu\n", seconds, idle, peak, BitmapBytes(out));
    return 0;
}

int AgentAgain(const char *small, const char *picture, const char *out) {
    BenchHost host(picture);
    TWallPaper job(host);
    WallpaperFile = out;
    host.Request(small);
    if (!job.Run().applied)
        return 1;
    const long idleSmall = StatusKb("VmRSS");
    host.Request(picture);
    if (!job.Run().applied)
        return 1;
    const long idleLarge = StatusKb("VmRSS");
    ResetPeak();
    const long idle = StatusKb("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    host.Request(picture);
    if (!job.Run().applied)
        return 1;
    const double seconds = Since(start);
    const long peak = StatusKb("VmHWM");
    std::printf("idle_small_kb=%ld idle_large_kb=%ld seconds=%.4f idle_kb=%ld peak_kb=%ld bitmap_bytes=%zu\n",
                idleSmall, idleLarge, seconds, idle, peak, BitmapBytes(out));
    return 0;
}

// The longest time the application's events waited while the path ran.
int Answer(int argc, char **argv, bool agent, const char *picture, const char *out) {
    QCoreApplication app(argc, argv);
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    double longest = 0;
    QTimer ticks;
    double longestAfterDecode = -1;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        const double wait = std::chrono::duration<double>(now - last).count();
        longest = std::max(longest, wait);
        if (longestAfterDecode >= 0)
            longestAfterDecode = std::max(longestAfterDecode, wait);
        last = now;
    });
    ticks.start(5);
    std::size_t bytes = 0;
    double seconds = 0;
    // From here on the waits are those while the file is written and handed
    // to the desktop (known for the console's path).
    auto decoded = [&] {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double>(now - last).count());
        last = now;
        longestAfterDecode = 0;
    };
    QTimer::singleShot(0, [&] {
        last = Clock::now();
        const Clock::time_point start = Clock::now();
        if (agent) {
            BenchHost host(picture);
            TWallPaper job(host);
            WallpaperFile = out;
            if (!job.Run().applied)
                std::exit(1);
        } else {
            bytes = ConsoleApply(picture, out, decoded);
        }
        seconds = Since(start);
        // The wait of the last events: the time since they were last handled.
        const double wait = std::chrono::duration<double>(Clock::now() - last).count();
        longest = std::max(longest, wait);
        if (longestAfterDecode >= 0)
            longestAfterDecode = std::max(longestAfterDecode, wait);
        app.quit();
    });
    app.exec();
    if (agent)
        bytes = BitmapBytes(out);
    std::printf("seconds=%.4f longest_wait_ms=%.1f longest_wait_after_decode_ms=%.1f bitmap_bytes=%zu\n", seconds,
                longest * 1000, longestAfterDecode * 1000, bytes);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    try {
        if (argc == 5 && std::strcmp(argv[1], "make") == 0)
            return Make(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
        if (argc == 4 && std::strcmp(argv[1], "apply") == 0)
            return Apply(argv[2], argv[3]);
        if (argc == 4 && std::strcmp(argv[1], "agent") == 0)
            return Agent(argv[2], argv[3]);
        if (argc == 5 && std::strcmp(argv[1], "agent-again") == 0)
            return AgentAgain(argv[2], argv[3], argv[4]);
        if (argc == 5 && std::strcmp(argv[1], "answer") == 0)
            return Answer(argc, argv, std::strcmp(argv[2], "agent") == 0, argv[3], argv[4]);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr,
                 "usage: %s make OUT.ppm W H | apply|agent PICTURE.jpg OUT.bmp | agent-again SMALL.jpg PICTURE.jpg "
                 "OUT.bmp | answer console|agent PICTURE.jpg OUT.bmp\n",
                 argv[0]);
    return 2;
}
