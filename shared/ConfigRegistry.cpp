/*
 * Connects the registry's configuration value names to TConfig fields in three tables keyed by the
 * same names. Fields holds one reader per name that converts a TVariant into its field, Writers
 * holds one writer per name that calls the typed registry method, and kConfigValues holds the
 * designed line for each name. ReadConfigLine picks the reader by the name on line n and leaves
 * the tolerant reading to ReadRegistryLine. WriteConfigValues walks the given designed lines in
 * order. A name missing from Fields makes its line fail to read; a name missing from Writers is
 * skipped without notice.
 */
#include "shared/ConfigRegistry.h"

#include "platform/Convert.h"
#include "platform/DateTime.h"

#include <functional>
#include <map>
#include <string>

using platform::TRegistry;
using platform::TVariant;

namespace {

using Field = std::function<void(TConfig &, const TVariant &)>;

// Built once on first use as a function-local static. Lookup is by exact, case-sensitive name.
const std::map<std::string, Field> &Fields() {
    // The priority cast keeps the low 16 bits of the integer: 70000 becomes 4464 and -1 becomes
    // 65535.
    static const std::map<std::string, Field> fields = {
        {"cfg_Action", [](TConfig &c, const TVariant &v) { c.Action = v.AsInteger(); }},
        {"cfg_TimeLenght", [](TConfig &c, const TVariant &v) { c.TimeLenght = v.AsInteger(); }},
        {"cfg_Order", [](TConfig &c, const TVariant &v) { c.Order = v.AsInteger(); }},
        {"cfg_ProxyIP", [](TConfig &c, const TVariant &v) { c.ProxyIP = v.AsString(); }},
        {"cfg_ProxyPort", [](TConfig &c, const TVariant &v) { c.ProxyPort = v.AsInteger(); }},
        {"cfg_CurrentIMG", [](TConfig &c, const TVariant &v) { c.CurrentIMG = v.AsString(); }},
        {"cfg_CurrentImgPos", [](TConfig &c, const TVariant &v) { c.CurrentImgPos = v.AsInteger(); }},
        {"cfg_LastAplly", [](TConfig &c, const TVariant &v) { c.LastAplly = v.AsDateTime(); }},
        {"cfg_FileInUse", [](TConfig &c, const TVariant &v) { c.FileInUse = v.AsString(); }},
        {"cfg_ConType", [](TConfig &c, const TVariant &v) { c.ConType = v.AsInteger(); }},
        {"cfg_MailUser", [](TConfig &c, const TVariant &v) { c.MailUser = v.AsString(); }},
        {"cfg_Activate", [](TConfig &c, const TVariant &v) { c.Activate = v.AsBoolean(); }},
        {"cfg_UseDefaultImage", [](TConfig &c, const TVariant &v) { c.UseDefaultImage = v.AsBoolean(); }},
        {"cfg_IEProxyAuto", [](TConfig &c, const TVariant &v) { c.IEProxyAuto = v.AsBoolean(); }},
        {"cfg_Silent", [](TConfig &c, const TVariant &v) { c.Silent = v.AsBoolean(); }},
        {"cfg_Priority", [](TConfig &c, const TVariant &v) { c.Priority = static_cast<std::uint16_t>(v.AsInteger()); }},
        {"cfg_LastImageError", [](TConfig &c, const TVariant &v) { c.LastImageError = v.AsInteger(); }},
        {"cfg_theme", [](TConfig &c, const TVariant &v) { c.Theme = v.AsString(); }},
        {"cfg_lang", [](TConfig &c, const TVariant &v) { c.Lang = v.AsString(); }},
    };
    return fields;
}

using Writer = std::function<void(TRegistry &, const std::string &, const TConfig &)>;

// Its keys must match Fields; each writer receives the name it was found under.
const std::map<std::string, Writer> &Writers() {
    static const std::map<std::string, Writer> writers = {
        {"cfg_Action", [](TRegistry &r, const std::string &n, const TConfig &c) { r.WriteInteger(n, c.Action); }},
        {"cfg_TimeLenght",
         [](TRegistry &r, const std::string &n, const TConfig &c) { r.WriteInteger(n, c.TimeLenght); }},
        {"cfg_Order", [](TRegistry &r, const std::string &n, const TConfig &c) { r.WriteInteger(n, c.Order); }},
        {"cfg_ProxyIP", [](TRegistry &r, const std::string &n, const TConfig &c) { r.WriteString(n, c.ProxyIP); }},
        {"cfg_ProxyPort", [](TRegistry &r, const std::string &n, const TConfig &c) { r.WriteInteger(n, c.ProxyPort); }},
        {"cfg_CurrentIMG",
         [](TRegistry &r, const std::string &n, const TConfig &c) { r.WriteString(n, c.CurrentIMG); }},
        {"cfg_CurrentImgPos",
         [](TRegistry &r, const std::string &n, const TConfig &c) { r.WriteInteger(n, c.CurrentImgPos); }},
        {"cfg_LastAplly",
         [](TRegistry &r, const std::string &n, const TConfig &c) {
             // The time goes through its text form and back, so the stored value is exactly what
             // that text holds, dropping fractions of a second.
             r.WriteDateTime(n, platform::StrToDateTime(platform::DateTimeToStr(c.LastAplly)));
         }},
        {"cfg_FileInUse", [](TRegistry &r, const std::string &n, const TConfig &c) { r.WriteString(n, c.FileInUse); }},
        {"cfg_ConType", [](TRegistry &r, const std::string &n, const TConfig &c) { r.WriteInteger(n, c.ConType); }},
        {"cfg_MailUser", [](TRegistry &r, const std::string &n, const TConfig &c) { r.WriteString(n, c.MailUser); }},
        {"cfg_Activate", [](TRegistry &r, const std::string &n, const TConfig &c) { r.WriteBool(n, c.Activate); }},
        {"cfg_UseDefaultImage",
         [](TRegistry &r, const std::string &n, const TConfig &c) { r.WriteBool(n, c.UseDefaultImage); }},
        {"cfg_IEProxyAuto",
         [](TRegistry &r, const std::string &n, const TConfig &c) { r.WriteBool(n, c.IEProxyAuto); }},
        {"cfg_Silent", [](TRegistry &r, const std::string &n, const TConfig &c) { r.WriteBool(n, c.Silent); }},
        {"cfg_Priority", [](TRegistry &r, const std::string &n, const TConfig &c) { r.WriteInteger(n, c.Priority); }},
        {"cfg_LastImageError",
         [](TRegistry &r, const std::string &n, const TConfig &c) { r.WriteInteger(n, c.LastImageError); }},
        {"cfg_theme", [](TRegistry &r, const std::string &n, const TConfig &c) { r.WriteString(n, c.Theme); }},
        {"cfg_lang", [](TRegistry &r, const std::string &n, const TConfig &c) { r.WriteString(n, c.Lang); }},
    };
    return writers;
}

// Each line is name, designed default text and type name, in the order the programs keep them.
// Text defaults are a single space, and readers ignore the middle field.
constexpr TDesignedLine kConfigValues[] = {
    {"cfg_Action", "0", "Integer"},
    {"cfg_TimeLenght", "0", "Integer"},
    {"cfg_Order", "0", "Integer"},
    {"cfg_ProxyIP", " ", "String"},
    {"cfg_ProxyPort", "0", "Integer"},
    {"cfg_CurrentIMG", " ", "String"},
    {"cfg_CurrentImgPos", "0", "Integer"},
    {"cfg_LastAplly", "35065", "DateTime"},
    {"cfg_FileInUse", " ", "String"},
    {"cfg_ConType", "0", "Integer"},
    {"cfg_MailUser", " ", "String"},
    {"cfg_Activate", "False", "Boolean"},
    {"cfg_UseDefaultImage", "False", "Boolean"},
    {"cfg_IEProxyAuto", "False", "Boolean"},
    {"cfg_Silent", "False", "Boolean"},
    {"cfg_Priority", "0", "Integer"},
    {"cfg_LastImageError", "0", "Integer"},
    {"cfg_theme", " ", "String"},
    {"cfg_lang", " ", "String"},
};

} // namespace

// Copies every line except the one whose name equals without exactly; an empty or unknown name
// removes nothing.
std::vector<TDesignedLine> ConfigDesigns(std::string_view without) {
    std::vector<TDesignedLine> lines;
    for (const TDesignedLine &line : kConfigValues)
        if (line.name != without)
            lines.push_back(line);
    return lines;
}

TLineRead ReadConfigLine(TWinRegistry &registry, std::size_t n, TConfig &cfg) {
    // An index past the end fails without touching cfg.
    if (n >= registry.RegistryLines().size())
        return TLineRead::Failed;
    // The first part of the split line is the value name used for the lookup.
    const std::vector<std::string> parts = TWinRegistry::SplitLine(registry.RegistryLines()[n]);
    if (parts.empty())
        return TLineRead::Failed;
    const auto field = Fields().find(parts[0]);
    if (field == Fields().end())
        return TLineRead::Failed;
    // The lambda captures the map iterator and cfg by reference; the iterator stays valid because
    // the static map is never modified. The result of ReadRegistryLine is passed through.
    return ReadRegistryLine(registry, n, [&](const TVariant &v) { field->second(cfg, v); });
}

void WriteConfigValues(TRegistry &registry, std::span<const TDesignedLine> lines, const TConfig &cfg) {
    // Visited in the order given; a name without a writer is skipped.
    for (const TDesignedLine &line : lines)
        if (const auto writer = Writers().find(line.name); writer != Writers().end())
            writer->second(registry, line.name, cfg);
}
