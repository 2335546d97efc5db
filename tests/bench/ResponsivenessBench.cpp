// How long the windows wait for their events while a large reply comes in
// and while a large picture is made ready for the preview window, for the
// benchmark script beside it. An application's timer ticks every 5 ms; each
// mode prints the longest time its events waited, the time the work took and
// the peak resident size:
//   "seconds=S longest_wait_ms=W peak_kb=P"
//
//   responsiveness_bench make OUT.jpg WIDTH HEIGHT   a photo-like JPEG picture
//   responsiveness_bench endless           a settings reply that never ends, on
//       the local-network buffer (10 MiB), until the download limit stops it
//   responsiveness_bench picture BYTES     a picture reply of BYTES bytes on the
//       same buffer
//   responsiveness_bench preview PICTURE.jpg WIDTH HEIGHT   the preview's
//       picture for a window area of WIDTH x HEIGHT: read, decoded at the size
//       it shows on a thread of its own, made the window's pixmap
//   responsiveness_bench preview-full PICTURE.jpg   the same picture as the
//       preview made it before: decoded at full size on the window's thread
//       (events every 100 ms), copied into the work bitmap and the whole
//       picture made the window's pixmap

#include "platform/EventPump.h"
#include "platform/Exceptions.h"
#include "platform/MemoryStream.h"
#include "platform/net/IdHTTP.h"
#include "platform/picture/Bitmap.h"
#include "platform/picture/JPEGImage.h"

#include <httplib.h>

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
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
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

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

// Runs work from the event loop while a timer ticks every 5 ms; prints the
// longest wait of the events, the time and the peak resident size.
int Measure(int argc, char **argv, const std::function<void()> &work) {
    QApplication app(argc, argv);
    Clock::time_point last = Clock::now();
    double longest = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double>(now - last).count());
        last = now;
    });
    ticks.start(5);
    double seconds = 0;
    int status = 0;
    QTimer::singleShot(0, [&] {
        last = Clock::now();
        const Clock::time_point start = Clock::now();
        try {
            work();
        } catch (const std::exception &error) {
            std::fprintf(stderr, "%s\n", error.what());
            status = 1;
        }
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        longest = std::max(longest, std::chrono::duration<double>(Clock::now() - last).count());
        app.quit();
    });
    app.exec();
    std::printf("seconds=%.4f longest_wait_ms=%.1f peak_kb=%ld\n", seconds, longest * 1000, StatusKb("VmHWM"));
    return status;
}

// A server on 127.0.0.1 that sends as fast as the connection takes it: size
// bytes with their length, or (size 0) for ever.
class FastServer {
public:
    explicit FastServer(std::size_t size) {
        m_server.Get("/reply", [size](const httplib::Request &, httplib::Response &res) {
            auto piece = std::make_shared<std::string>(1024 * 1024, 'x');
            if (size)
                res.set_content_provider(size, "image/jpeg",
                                         [piece, size](std::size_t offset, std::size_t, httplib::DataSink &sink) {
                                             return sink.write(piece->data(), std::min(piece->size(), size - offset));
                                         });
            else
                res.set_chunked_content_provider("text/xml", [piece](std::size_t, httplib::DataSink &sink) {
                    return sink.write(piece->data(), piece->size());
                });
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FastServer() {
        m_server.stop();
        m_thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/reply"; }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

void Download(const std::string &url, bool endless) {
    platform::TIdHTTP http;
    http.SetRecvBufferSize(10485760);
    platform::TMemoryStream stream;
    try {
        http.Get(url, stream);
    } catch (const platform::EIdDownloadLimit &) {
        if (!endless)
            throw;
    }
}

// A photo-like picture (smooth colours and a little noise), quality 90.
int Make(const char *out, int width, int height) {
    std::FILE *f = std::fopen(out, "wb");
    if (!f)
        return 1;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    unsigned seed = 12345;
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = static_cast<int>((seed >> 16) % 24) - 12;
            const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
            const int rgb[3] = {static_cast<int>(128 + 100 * std::sin(6.0 * u + 2.0 * v)) + noise,
                                static_cast<int>(128 + 90 * std::cos(4.0 * v - 3.0 * u * v)) + noise,
                                static_cast<int>(110 + 80 * std::sin(9.0 * u * v + 1.0)) + noise};
            for (int c = 0; c < 3; ++c)
                row[static_cast<std::size_t>(x) * 3 + c] = static_cast<unsigned char>(std::clamp(rgb[c], 0, 255));
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(f) == 0 ? 0 : 1;
}

QPixmap PixmapOf(const platform::TBitmap &picture) {
    const QImage view(picture.ScanLine(0), picture.Width(), picture.Height(),
                      static_cast<qsizetype>(picture.RowBytes()), QImage::Format_BGR888);
    return QPixmap::fromImage(view);
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 5 && std::strcmp(argv[1], "make") == 0)
        return Make(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc == 2 && std::strcmp(argv[1], "endless") == 0) {
        FastServer server(0);
        return Measure(argc, argv, [&] { Download(server.Url(), true); });
    }
    if (argc == 3 && std::strcmp(argv[1], "picture") == 0) {
        FastServer server(static_cast<std::size_t>(std::atoll(argv[2])));
        return Measure(argc, argv, [&] { Download(server.Url(), false); });
    }
    if (argc == 5 && std::strcmp(argv[1], "preview") == 0) {
        const std::string file = argv[2];
        const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
        return Measure(argc, argv, [&] {
            std::vector<std::uint8_t> bytes;
            platform::RunWhileProcessingEvents(
                [&] { bytes = platform::ReadPictureFile(file, platform::kMaxPictureFileSize); });
            platform::TBitmap shown;
            int fullWidth = 0, fullHeight = 0;
            platform::RunWhileProcessingEvents([&] {
                platform::DecodeJPEGToCover(bytes.data(), bytes.size(), width, height, shown, fullWidth, fullHeight);
            });
            const QPixmap pixmap = PixmapOf(shown);
            std::fprintf(stderr, "picture %dx%d shown from %dx%d\n", fullWidth, fullHeight, pixmap.width(),
                         pixmap.height());
        });
    }
    if (argc == 3 && std::strcmp(argv[1], "preview-full") == 0) {
        const std::string file = argv[2];
        return Measure(argc, argv, [&] {
            platform::TJPEGImage picture;
            picture.LoadFromFile(file);
            platform::TBitmap work = picture.Bitmap();
            const QPixmap pixmap = PixmapOf(picture.Bitmap());
            std::fprintf(stderr, "picture %dx%d shown from %dx%d\n", picture.Width(), picture.Height(), pixmap.width(),
                         pixmap.height());
        });
    }
    std::fprintf(stderr, "usage: see the head of ResponsivenessBench.cpp\n");
    return 2;
}
