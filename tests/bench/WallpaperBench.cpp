// The wallpaper job's decode-and-write path on one picture, for the benchmark
// script beside it: decodes the JPEG the way the job does and writes the
// bitmap file, then reports its time and its memory use.
//
//   wallpaper_bench make OUT.ppm WIDTH HEIGHT   a photo-like test picture
//   wallpaper_bench apply PICTURE.jpg OUT.bmp   the console job's path; prints
//       "seconds=S idle_kb=I peak_kb=P bitmap_bytes=B"
//   wallpaper_bench agent PICTURE.jpg OUT.bmp   the agent's scheduled change:
//       its job chooses the picture from the set, decodes it, writes the
//       bitmap file, hands it to the desktop and records it; prints the same

#include "agent/PictureChoice.h"
#include "agent/WallPaper.h"
#include "platform/net/IdHTTP.h"
#include "shared/WallpaperApply.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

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

int Apply(const char *picture, const char *out) {
    const long idle = StatusKb("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    platform::TBitmap work;
    DecodePictureFile(TPictureKind::pkJPEG, picture, work);
    WriteWallpaperFile(work, out);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("seconds=%.4f idle_kb=%ld peak_kb=%ld bitmap_bytes=%zu\n", seconds, idle, StatusKb("VmHWM"),
                work.ByteSize());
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

private:
    TConfig m_cfg;
    std::vector<std::string> m_images;
    platform::TIdHTTP m_http;
    TMessageTable m_messages{std::vector<std::string>(57, "%s")};
    std::uint8_t m_state = stIdle;
    std::string m_requested;
    bool m_themeTried = false;
};

int Agent(const char *picture, const char *out) {
    BenchHost host(picture);
    TWallPaper job(host);
    WallpaperFile = out;
    const long idle = StatusKb("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    if (!job.Run().applied)
        return 1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("seconds=%.4f idle_kb=%ld peak_kb=%ld bitmap_bytes=%zu\n", seconds, idle, StatusKb("VmHWM"),
                static_cast<std::size_t>(std::ifstream(out, std::ios::binary | std::ios::ate).tellg()) - 54);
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
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: %s make OUT.ppm W H | apply|agent PICTURE.jpg OUT.bmp\n", argv[0]);
    return 2;
}
