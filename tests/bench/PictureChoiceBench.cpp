// The next-picture choice on a large image set (never run by ctest):
//
//   picture_choice_bench [ENTRIES]   (default 199000, about the largest set)
//
// prints the seconds of an offline choice that walks past ENTRIES web entries
// to the one local entry at the end, and of a chain of retries after missing
// files that tries every one of ENTRIES entries once:
//   "entries=N offline_walk_s=S missing_chain_s=S"

#include "agent/PictureChoice.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double SecondsOf(const std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv) {
    const int entries = argc > 1 ? std::atoi(argv[1]) : 199000;
    if (entries < 2) {
        std::fprintf(stderr, "usage: picture_choice_bench [ENTRIES >= 2]\n");
        return 2;
    }
    std::vector<std::string> images;
    for (int i = 0; i < entries - 1; ++i)
        images.push_back("http://www.site.example/fotos/p" + std::to_string(i) + ".jpg");
    images.push_back("/home/u/Imagens/local.jpg");

    TConfig cfg;
    cfg.CurrentIMG = images[0];
    bool themeTried = true;
    auto start = std::chrono::steady_clock::now();
    TPictureChoice(images, cfg).Choose(false, "", themeTried);
    const double walk = SecondsOf(start);
    if (cfg.CurrentIMG != images.back())
        return 1;

    cfg.CurrentIMG = images[0];
    TUntriedEntries untried(entries);
    int failed = 0;
    int tries = 0;
    start = std::chrono::steady_clock::now();
    TPictureChoice chain(images, cfg);
    while (chain.ChooseAfterFailure(failed, true, untried)) {
        failed = cfg.CurrentImgPos;
        ++tries;
    }
    const double missing = SecondsOf(start);
    if (tries != entries - 1)
        return 1;
    std::printf("entries=%d offline_walk_s=%.4f missing_chain_s=%.4f\n", entries, walk, missing);
    return 0;
}
