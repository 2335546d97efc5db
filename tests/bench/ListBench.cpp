// Long lists in both programs, for the benchmark script beside it: each mode
// builds a list of N items and times what a program does with it.
//
//   list_bench read N       every item of an N-item document list, the count
//                           asked again before each item
//   list_bench language N   the console's language step on a message list of
//                           N items (the table keeps 88 lines)
//   list_bench themes N     the theme names of N empty theme lines and a name
//   list_bench sorted N     N image-set entries, in a shuffled order, into the
//                           sorted image list
//
// Each prints "seconds=S items=N".

#include "console/LanguageTargets.h"
#include "console/ThemePages.h"
#include "platform/XMLDoc.h"
#include "platform/gui/CheckListBox.h"
#include "shared/LanguageDocument.h"
#include "shared/xml_def.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A document whose list at `path` (opening tags, outermost first) holds n
// items made by `item`.
std::string ListDocument(const std::vector<std::string> &path, int n, const std::function<std::string(int)> &item) {
    std::string xml;
    for (const std::string &tag : path)
        xml += "<" + tag + ">";
    for (int i = 0; i < n; ++i)
        xml += item(i);
    for (auto tag = path.rbegin(); tag != path.rend(); ++tag)
        xml += "</" + *tag + ">";
    return xml;
}

double Seconds(const std::function<void()> &work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3)
        return 2;
    const std::string mode = argv[1];
    const int n = std::atoi(argv[2]);
    const auto line = [](int i) { return "<line>T" + std::to_string(i) + "</line>"; };
    double seconds = 0;
    std::size_t checked = 0;
    if (mode == "read") {
        auto root = platform::TXMLDocument::LoadFromXML(ListDocument({"muralto", "themes", "lines"}, n, line))
                        ->GetDocBinding<TXMLMuraltoType>("muralto");
        seconds = Seconds([&] {
            auto lines = root->Get_Themes()->Get_Lines();
            for (int i = 0; i < lines->Count(); ++i)
                checked += lines->Item(i)->Text().size();
        });
    } else if (mode == "language") {
        auto root = platform::TXMLDocument::LoadFromXML(ListDocument({"applang", "main", "textlines"}, n, line))
                        ->GetDocBinding<TXMLApplangType>("applang");
        seconds = Seconds([&] { checked = LanguageMessageLines(*root, 88).size(); });
    } else if (mode == "themes") {
        auto root = platform::TXMLDocument::LoadFromXML(ListDocument({"muralto", "themes", "lines"}, n + 1, [n](int i) {
                        return i < n ? std::string("<line/>") : "<line>Praias</line>";
                    }))->GetDocBinding<TXMLMuraltoType>("muralto");
        seconds = Seconds([&] { checked = ThemeNamesOf(*root->Get_Themes()->Get_Lines()).size(); });
    } else if (mode == "sorted") {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        int qtArgc = 1;
        QApplication app(qtArgc, argv);
        std::vector<std::pair<std::string, bool>> entries;
        for (int k = 0; k < n; ++k) {
            const long long shuffled = static_cast<long long>(k) * 7919 % n;
            entries.emplace_back("/home/u/Imagens/foto " + std::to_string(shuffled) + ".jpg", k % 2 == 0);
        }
        platform::TCheckListBox list;
        list.SetSorted(true);
        seconds = Seconds([&] { list.AddAll(entries); });
        checked = static_cast<std::size_t>(list.Count());
    } else {
        return 2;
    }
    std::printf("seconds=%.3f items=%d checked=%zu\n", seconds, n, checked);
    return 0;
}
