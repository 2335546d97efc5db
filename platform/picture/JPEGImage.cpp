#include "platform/picture/JPEGImage.h"

#include "platform/EventPump.h"
#include "platform/Exceptions.h"
#include "platform/LastError.h"
#include "platform/MemoryStream.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace platform {

namespace {

// A progressive picture is decoded scan by scan; a hostile one can hold
// hundreds of scans that cost time without adding anything. Real pictures
// use about ten; the limit leaves room for unusual encoders.
constexpr int kMaxScans = 100;

// While a large picture decodes, the windows are kept alive as during a
// transfer: pending events are processed at least this often.
constexpr std::int64_t kPumpIntervalNs = 100'000'000;

// Raised to cancel every decode under way (see CancelPictureDecoding).
std::atomic<unsigned> g_cancelGeneration{0};

std::atomic<bool> g_eventsEveryStep{false};

// The tests' look at the decodes under way.
std::mutex g_progressHookMutex;
std::shared_ptr<const std::function<void()>> g_progressHook;

void CallProgressHook() {
    std::shared_ptr<const std::function<void()>> hook;
    {
        const std::lock_guard<std::mutex> lock(g_progressHookMutex);
        hook = g_progressHook;
    }
    if (hook && *hook)
        (*hook)();
}

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The error manager: errors jump back to the stage that started the work.
// The stages below hold no C++ objects, so the jump skips no destructor.
struct Context {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX + 64];
    bool created;
    unsigned generation; // of g_cancelGeneration when the decode began
    bool cancelled;
    std::int64_t lastPumpNs;
};

void FailWith(j_common_ptr cinfo, const char *text) {
    auto *ctx = reinterpret_cast<Context *>(cinfo->client_data);
    std::snprintf(ctx->message, sizeof ctx->message, "%s", text);
    std::longjmp(ctx->jump, 1);
}

void ErrorExit(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
    FailWith(cinfo, text);
}

// Warnings that mean the data is damaged: libjpeg would go on and draw grey
// or garbled blocks in place of the missing data.
bool IsCorruptData(int code) {
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION: return true;
    default: return false;
    }
}

void EmitMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && IsCorruptData(cinfo->err->msg_code))
        ErrorExit(cinfo);
}

void ProgressMonitor(j_common_ptr cinfo) {
    auto *d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans)
        FailWith(cinfo, "Too many scans in a progressive JPEG picture");
    CallProgressHook();
    auto *ctx = reinterpret_cast<Context *>(cinfo->client_data);
    const std::int64_t now = NowNs();
    if (now - ctx->lastPumpNs >= kPumpIntervalNs || g_eventsEveryStep.load()) {
        ctx->lastPumpNs = now;
        ProcessPendingEvents();
    }
    if (g_cancelGeneration.load() != ctx->generation) {
        ctx->cancelled = true;
        FailWith(cinfo, "Decoding cancelled");
    }
}

// Stage 1: read the header and choose the output colours and the scale: the
// full size when cover is 0 x 0, else the smallest of libjpeg's scales (1/8
// to 8/8, which it reaches by leaving out coefficients of each block rather
// than by decoding and shrinking) at which the picture still covers it.
bool ReadHeader(Context &ctx, const std::uint8_t *data, std::size_t size, int coverWidth, int coverHeight) {
    if (setjmp(ctx.jump))
        return false;
    ctx.cinfo.err = jpeg_std_error(&ctx.err);
    ctx.err.error_exit = ErrorExit;
    ctx.err.emit_message = EmitMessage;
    ctx.cinfo.client_data = &ctx;
    jpeg_create_decompress(&ctx.cinfo);
    ctx.created = true;
    ctx.progress.progress_monitor = ProgressMonitor;
    ctx.cinfo.progress = &ctx.progress;
    jpeg_mem_src(&ctx.cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&ctx.cinfo, TRUE);
    switch (ctx.cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB: ctx.cinfo.out_color_space = JCS_EXT_BGR; break;
    case JCS_CMYK:
    case JCS_YCCK: ctx.cinfo.out_color_space = JCS_CMYK; break;
    default: FailWith(reinterpret_cast<j_common_ptr>(&ctx.cinfo), "Unsupported JPEG colour space");
    }
    if (coverWidth > 0 || coverHeight > 0) {
        ctx.cinfo.scale_denom = 8;
        for (unsigned num = 1; num <= 8; ++num) {
            ctx.cinfo.scale_num = num;
            jpeg_calc_output_dimensions(&ctx.cinfo);
            if (ctx.cinfo.output_width >= static_cast<JDIMENSION>(coverWidth) &&
                ctx.cinfo.output_height >= static_cast<JDIMENSION>(coverHeight))
                break;
        }
    }
    jpeg_calc_output_dimensions(&ctx.cinfo);
    return true;
}

// Four-channel rows come as CMYK; Adobe's files store the inks inverted.
void CmykToBgr(const std::uint8_t *cmyk, std::uint8_t *bgr, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        bgr[0] = static_cast<std::uint8_t>(y * k / 255);
        bgr[1] = static_cast<std::uint8_t>(m * k / 255);
        bgr[2] = static_cast<std::uint8_t>(c * k / 255);
    }
}

// Stage 2: decode every row into the bitmap's rows. cmykRow holds one row of
// four-channel samples when the output is CMYK.
bool ReadPixels(Context &ctx, TBitmap &out, std::uint8_t *cmykRow) {
    if (setjmp(ctx.jump))
        return false;
    jpeg_start_decompress(&ctx.cinfo);
    if (ctx.cinfo.output_width != static_cast<JDIMENSION>(out.Width()) ||
        ctx.cinfo.output_height != static_cast<JDIMENSION>(out.Height()))
        FailWith(reinterpret_cast<j_common_ptr>(&ctx.cinfo), "JPEG output size differs from its header");
    const bool cmyk = ctx.cinfo.out_color_space == JCS_CMYK;
    while (ctx.cinfo.output_scanline < ctx.cinfo.output_height) {
        const int y = static_cast<int>(ctx.cinfo.output_scanline);
        if (cmyk) {
            JSAMPROW row = cmykRow;
            jpeg_read_scanlines(&ctx.cinfo, &row, 1);
            CmykToBgr(cmykRow, out.ScanLine(y), ctx.cinfo.output_width, ctx.cinfo.saw_Adobe_marker);
        } else {
            JSAMPROW rows[16];
            int count = 0;
            for (; count < 16 && y + count < out.Height(); ++count)
                rows[count] = out.ScanLine(y + count);
            jpeg_read_scanlines(&ctx.cinfo, rows, static_cast<JDIMENSION>(count));
        }
    }
    jpeg_finish_decompress(&ctx.cinfo);
    return true;
}

struct ContextGuard {
    Context &ctx;
    ~ContextGuard() {
        if (ctx.created)
            jpeg_destroy_decompress(&ctx.cinfo);
    }
};

// A fresh context for size bytes of data; no data at all is refused here.
void Prepare(Context &ctx, std::size_t size) {
    if (size == 0)
        throw EJPEG("JPEG error: the picture is empty");
    std::memset(&ctx, 0, sizeof ctx);
    ctx.generation = g_cancelGeneration.load();
    ctx.lastPumpNs = NowNs();
}

[[noreturn]] void RaiseJPEG(const Context &ctx) {
    if (ctx.cancelled)
        throw EAbort("JPEG decoding cancelled");
    throw EJPEG(std::string("JPEG error: ") + ctx.message);
}

// Decodes at the scale ReadHeader chooses for cover.
void Decode(const std::uint8_t *data, std::size_t size, int coverWidth, int coverHeight, TBitmap &out, int *fullWidth,
            int *fullHeight) {
    Context ctx;
    Prepare(ctx, size);
    ContextGuard guard{ctx};
    if (!ReadHeader(ctx, data, size, coverWidth, coverHeight))
        RaiseJPEG(ctx);
    // The limits hold for the picture, whatever size it is decoded at.
    CheckPictureSize(ctx.cinfo.image_width, ctx.cinfo.image_height);
    TBitmap picture;
    picture.SetSize(static_cast<int>(ctx.cinfo.output_width), static_cast<int>(ctx.cinfo.output_height));
    std::vector<std::uint8_t> cmykRow;
    if (ctx.cinfo.out_color_space == JCS_CMYK)
        cmykRow.resize(static_cast<std::size_t>(ctx.cinfo.output_width) * 4);
    if (!ReadPixels(ctx, picture, cmykRow.data()))
        RaiseJPEG(ctx);
    if (fullWidth)
        *fullWidth = static_cast<int>(ctx.cinfo.image_width);
    if (fullHeight)
        *fullHeight = static_cast<int>(ctx.cinfo.image_height);
    out = std::move(picture);
}

} // namespace

void DecodeJPEG(const std::uint8_t *data, std::size_t size, TBitmap &out) {
    Decode(data, size, 0, 0, out, nullptr, nullptr);
}

void ReadJPEGSize(const std::uint8_t *data, std::size_t size, int &width, int &height) {
    Context ctx;
    Prepare(ctx, size);
    ContextGuard guard{ctx};
    if (!ReadHeader(ctx, data, size, 0, 0))
        RaiseJPEG(ctx);
    width = static_cast<int>(ctx.cinfo.image_width);
    height = static_cast<int>(ctx.cinfo.image_height);
}

void DecodeJPEGToCover(const std::uint8_t *data, std::size_t size, int width, int height, TBitmap &out, int &fullWidth,
                       int &fullHeight) {
    Decode(data, size, std::max(width, 1), std::max(height, 1), out, &fullWidth, &fullHeight);
}

void SetJPEGProgressHookForTesting(std::function<void()> hook) {
    const std::lock_guard<std::mutex> lock(g_progressHookMutex);
    g_progressHook = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
}

void CancelPictureDecoding() noexcept { ++g_cancelGeneration; }

unsigned PictureDecodingCancels() noexcept { return g_cancelGeneration.load(); }

void SetDecodeEventsEveryStepForTesting(bool everyStep) noexcept { g_eventsEveryStep = everyStep; }

void TJPEGImage::LoadFromMemory(const std::uint8_t *data, std::size_t size) { DecodeJPEG(data, size, m_bitmap); }

void TJPEGImage::LoadFromStream(TMemoryStream &stream) {
    const std::size_t from = stream.Position();
    LoadFromMemory(stream.Memory() + from, stream.Size() - from);
    stream.SetPosition(stream.Size());
}

void TJPEGImage::LoadFromFile(const std::string &path) {
    const std::vector<std::uint8_t> bytes = ReadPictureFile(path, kMaxPictureFileSize);
    LoadFromMemory(bytes.data(), bytes.size());
}

TBitmap TJPEGImage::TakeBitmap() {
    TBitmap taken = std::move(m_bitmap);
    m_bitmap.Clear();
    return taken;
}

} // namespace platform
