/*
 * Converts between a configuration record and what the settings dialog's controls hold. EntryOf
 * maps stored values onto valid list indexes and texts. ClampedHours normalises the hours while
 * they are typed. CheckCfgEntry returns the first built-in message for a value that cannot be
 * stored, and StoreCfgEntry writes an accepted entry back. The Enabled flags of the entry decide
 * which fields the check and the store skip.
 */
#include "console/CfgEntry.h"

#include "console/NumEdit.h"

#include "shared/MailAddress.h"

#include <algorithm>

namespace {

constexpr std::int32_t kMaxPort = 65535;
constexpr std::int32_t kMinHours = 1;
constexpr std::int32_t kMaxHours = 12;

// Proxy connection types: local network and proxy.
bool IsProxyType(std::int32_t conType) { return conType == 2 || conType == 3; }

// An index shown by a list of count items: the last one above, none below.
std::int32_t ItemOf(std::int32_t value, std::int32_t count) {
    // Example: ItemOf(7, 5) gives 4 and ItemOf(-3, 5) gives -1.
    if (value < 0)
        return -1;
    return std::min(value, count - 1);
}

// The problems the dialog names, built-in texts.
const char *const kBadMail = "O endereço de e-mail deve ser um único endereço no formato nome@dominio, sem espaços.";
const char *const kNonAsciiMail = "O endereço de e-mail não pode conter letras acentuadas, \"ç\" nem outros caracteres "
                                  "especiais: os servidores de e-mail não aceitam esse endereço.";
const char *const kBadHours = "Informe o número de horas entre as atualizações (de 1 a 12).";
const char *const kBadProxyPort = "A porta do proxy deve ser um número de 1 a 65535.";
const char *const kBadPort = "A porta deve ser um número de 0 a 65535.";
const char *const kBadProxyHost = "O endereço do proxy não pode conter caracteres de controle nem \"|\".";
const char *const kBadTheme = "O nome do tema não pode conter caracteres de controle nem \"|\".";
const char *const kBadLang = "O nome do arquivo de idioma não pode conter caracteres de controle nem \"|\".";

} // namespace

bool IsRegistryText(const std::string &text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // Empty text passes; bytes from 0x80 up, as in UTF-8 letters, pass as well.
        return u < 0x20 || u == 0x7f || c == '|';
    });
}

TCfgEntry EntryOf(const TConfig &cfg) {
    TCfgEntry e;
    e.MailUser = cfg.MailUser;
    // The schedule list has 5 items and the order list has 2.
    e.Action = ItemOf(cfg.Action, 5);
    e.Hours = std::to_string(cfg.TimeLenght);
    e.Order = ItemOf(cfg.Order, 2);
    e.ConType = cfg.ConType >= 0 && cfg.ConType <= 4 ? cfg.ConType : -1;
    e.ProxyIP = cfg.ProxyIP;
    e.ProxyPort = std::to_string(cfg.ProxyPort >= 0 && cfg.ProxyPort <= kMaxPort ? cfg.ProxyPort : 0);
    e.Activate = cfg.Activate;
    e.UseDefaultImage = cfg.UseDefaultImage;
    e.IEProxyAuto = cfg.IEProxyAuto;
    e.Silent = cfg.Silent;
    // Values above 3 show as 3.
    e.Priority = std::min<std::int32_t>(cfg.Priority, 3);
    e.Theme = cfg.Theme;
    e.Lang = cfg.Lang;
    return e;
}

std::optional<std::string> ClampedHours(const std::string &text) {
    // Digits beyond what a 32-bit number holds are still "above 12".
    std::string digits = text;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        digits.erase(0, 1);
    }
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Leading zeros are skipped, so "+05" reads as 5 and returns none, and "000" counts as zero.
    const auto firstDigit = digits.find_first_not_of('0');
    const bool zero = firstDigit == std::string::npos;
    if (negative || zero)
        return std::to_string(kMinHours);
    // More than two significant digits always exceed 12, so "123" or an eleven-digit text becomes
    // "12" without reaching stoi.
    if (digits.size() - firstDigit > 2)
        return std::to_string(kMaxHours);
    const int value = std::stoi(digits.substr(firstDigit));
    if (value < kMinHours)
        return std::to_string(kMinHours);
    if (value > kMaxHours)
        return std::to_string(kMaxHours);
    return std::nullopt;
}

std::optional<std::string> CheckCfgEntry(const TCfgEntry &e) {
    if (!IsAsciiMailAddress(e.MailUser))
        return kNonAsciiMail;
    if (!e.MailUser.empty() && !IsPlainMailAddress(e.MailUser))
        return kBadMail;
    // Only a whole number is required; the 1..12 range is kept by ClampedHours while the user
    // types.
    if (e.HoursEnabled && !TIntEdit::IntegerOf(e.Hours))
        return kBadHours;
    if (e.ProxyEnabled) {
        if (!IsRegistryText(e.ProxyIP))
            return kBadProxyHost;
        const auto port = TIntEdit::IntegerOf(e.ProxyPort);
        // A proxy connection needs a port from 1 up; any other type also accepts 0.
        if (IsProxyType(e.ConType)) {
            if (!port || *port < 1 || *port > kMaxPort)
                return kBadProxyPort;
        } else if (!port || *port < 0 || *port > kMaxPort) {
            return kBadPort;
        }
    }
    // The theme and language name are checked even though they have no Enabled flag.
    if (!IsRegistryText(e.Theme))
        return kBadTheme;
    if (!IsRegistryText(e.Lang))
        return kBadLang;
    return std::nullopt;
}

void StoreCfgEntry(const TCfgEntry &e, TConfig &cfg) {
    cfg.MailUser = e.MailUser;
    cfg.Action = e.Action;
    if (e.HoursEnabled)
        cfg.TimeLenght = TIntEdit::IntegerOf(e.Hours).value_or(cfg.TimeLenght);
    cfg.Order = e.Order;
    cfg.ConType = e.ConType;
    if (e.ProxyEnabled) {
        cfg.ProxyIP = e.ProxyIP;
        cfg.ProxyPort = TIntEdit::IntegerOf(e.ProxyPort).value_or(0);
    }
    cfg.Activate = e.Activate;
    cfg.UseDefaultImage = e.UseDefaultImage;
    cfg.IEProxyAuto = e.IEProxyAuto;
    cfg.Silent = e.Silent;
    // The clamp keeps the value in 0..3 before the narrowing cast.
    cfg.Priority = static_cast<std::uint16_t>(std::clamp(e.Priority, 0, 3));
    cfg.Theme = e.Theme;
    cfg.Lang = e.Lang;
}
